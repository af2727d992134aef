; TPATEST.COM: all memory from the end of the program up to (0006h) is the program's. Filled with a
; pattern, it must survive console output, file functions on A: and B: (open, read, make, write,
; close, search, size) and a BIOS call; the number of bytes changed is printed as bad=n. The program
; keeps its stack in the default buffer (0080h-00FFh), below itself, and ends with a warm boot.
        ORG 0100h

START:  LD SP,0100h
        CALL REGION     ; the pattern: the low byte of the address plus its high byte
FL1:    LD A,L
        ADD A,H
        LD (HL),A
        INC HL
        DEC BC
        LD A,B
        OR C
        JR NZ,FL1
        CALL PRINTI
        DB "tpa $"
        LD DE,BUF
        LD C,26
        CALL 5
        LD DE,RFCB      ; B:DATA.DAT read
        LD C,15
        CALL 5
        LD DE,RFCB
        LD C,20
        CALL 5
        LD DE,WFCB      ; A:NEW.DAT written
        LD C,19
        CALL 5
        LD DE,WFCB
        LD C,22
        CALL 5
        LD DE,WFCB
        LD C,21
        CALL 5
        LD DE,WFCB
        LD C,16
        CALL 5
        LD DE,WFCB
        LD C,35
        CALL 5
        LD DE,SFCB      ; every entry of B:
        LD C,17
        CALL 5
        LD DE,SFCB
        LD C,18
        CALL 5
        LD HL,(0001h)   ; CONOUT, through the BIOS table
        LD DE,9
        ADD HL,DE
        LD C,'+'
        CALL JPHL
        CALL REGION
        LD DE,0
CK1:    LD A,L
        ADD A,H
        CP (HL)
        JR Z,CK2
        INC DE
CK2:    INC HL
        DEC BC
        LD A,B
        OR C
        JR NZ,CK1
        LD (BAD),DE
        CALL PRINTI
        DB " bad=$"
        LD HL,(BAD)
        CALL PDEC
        CALL CRLF
        JP 0

; HL = the first byte after the program, BC = the bytes from there to (0006h).
REGION: LD HL,(0006h)
        LD DE,PEND
        OR A
        SBC HL,DE
        LD B,H
        LD C,L
        EX DE,HL
        RET
JPHL:   JP (HL)

RFCB:   DB 2,"DATA    DAT"
        DS 24
WFCB:   DB 1,"NEW     DAT"
        DS 24
SFCB:   DB 2,"???????????"
        DS 24

        INCLUDE "../resources/cpm.inc"

BAD:    DW 0
BUF:    DS 128
PEND:
