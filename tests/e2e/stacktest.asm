; STACKTEST.COM: the 256 bytes below the SP a program starts with are its own. Filled with a pattern,
; they must survive console output, an open, a read and a search on the current drive, and a BIOS
; call, made on a stack of the program's own; the number of bytes changed is printed as bad=n. Then
; the current drive is set read-only and the program returns through the word at its entry SP: a
; warm boot would make the drive writable again, the CCP's prompt does not.
        ORG 0100h

START:  LD (ENTRY),SP
        LD SP,STACK
        LD B,0          ; the pattern: n mod 256 at ENTRY - n
        CALL REGION
FL1:    LD (HL),B
        INC HL
        DJNZ FL1
        CALL PRINTI
        DB "stack $"
        LD DE,FCB
        LD C,15
        CALL 5
        LD DE,BUF
        LD C,26
        CALL 5
        LD DE,FCB
        LD C,20
        CALL 5
        LD DE,SFCB
        LD C,17
        CALL 5
        LD HL,(0001h)   ; CONOUT, through the BIOS table
        LD DE,9
        ADD HL,DE
        LD C,'+'
        CALL JPHL
        CALL REGION
        LD DE,0
        LD B,0
CK1:    LD A,(HL)
        CP B
        JR Z,CK2
        INC DE
CK2:    INC HL
        DJNZ CK1
        LD (BAD),DE
        CALL PRINTI
        DB " bad=$"
        LD HL,(BAD)
        CALL PDEC
        CALL CRLF
        LD C,28
        CALL 5
        LD SP,(ENTRY)
        RET

; HL = ENTRY - 256.
REGION: LD HL,(ENTRY)
        DEC H
        RET
JPHL:   JP (HL)

FCB:    DB 0,"DATA    DAT"
        DS 24
SFCB:   DB 0,"???????????"
        DS 24

        INCLUDE "../resources/cpm.inc"

ENTRY:  DW 0
BAD:    DW 0
BUF:    DS 128
        DS 64
STACK:
