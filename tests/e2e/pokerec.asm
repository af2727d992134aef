; POKEREC.COM: writes record n of B:DATA.DAT in place, filled with 'W' (n the digit after the
; command's name, 0 without one), and ends right after the write without closing the file: with RET,
; or with JP 0000h when a J follows the digit. Runs on the stack it is given.
        ORG 0100h

START:  LD HL,0
        LD A,(0080h)
        OR A
        JR Z,PR1
        LD A,(0082h)
        SUB '0'
        LD L,A
PR1:    PUSH HL
        LD DE,PFCB
        LD C,F_OPEN
        CALL 5
        POP HL
        LD (PFCB+33),HL
        LD A,'W'
        CALL FILL
        LD DE,PFCB
        LD C,F_WRRAN
        CALL 5
        LD A,(0080h)
        CP 3
        RET C
        LD A,(0083h)
        CP 'J'
        JP Z,0
        RET

PFCB:   DB 2,"DATA    DAT"
        DS 24

        INCLUDE "fileutil.inc"
