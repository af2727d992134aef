; EMIT.COM: prints bytes the test puts into memory, then waits for the next batch (the screen stays as
; the bytes left it). The test writes at 0180h the flags (bit 0: print through BDOS function 2 instead
; of the BIOS's CONOUT; bit 1: then wait for a key through the BIOS's CONIN, and store it at 0184h),
; at 0181h the count of bytes, the bytes from 0200h, and last 1 at 0183h; the program sets 0183h back
; to 0 when it has done them.
        ORG 0100h

FLAGS   EQU 0180h
COUNT   EQU 0181h
GO      EQU 0183h
KEY     EQU 0184h
TEXT    EQU 0200h

START:  LD SP,STACK
WAIT:   LD A,(GO)
        OR A
        JR Z,WAIT
        LD HL,TEXT
        LD BC,(COUNT)
E1:     LD A,B
        OR C
        JR Z,E3
        PUSH BC
        PUSH HL
        LD E,(HL)
        LD A,(FLAGS)
        AND 1
        JR Z,E2
        LD C,2
        CALL 5
        JR E4
E2:     LD C,E
        LD DE,9         ; CONOUT is 9 bytes on from the warm boot entry at (0001h)
        CALL BIOS
E4:     POP HL
        POP BC
        INC HL
        DEC BC
        JR E1
E3:     LD A,(FLAGS)
        AND 2
        JR Z,E5
        LD DE,6         ; CONIN
        CALL BIOS
        LD (KEY),A
E5:     XOR A
        LD (GO),A
        JR WAIT

; Calls the BIOS entry DE bytes on from the warm boot entry.
BIOS:   LD HL,(0001h)
        ADD HL,DE
        JP (HL)

        DS 32
STACK:
        IF $ > FLAGS
        .ERROR the program runs into its parameters
        ENDIF
