; DUMP: a file in hexadecimal, 16 bytes a line after their offset in the file.
;   DUMP [d:]name.typ
; Every record up to the end of the file, Ctrl+Z and all. A key stops it.

        ORG 0100h
        LD (ENTRYSP),SP
        LD SP,STACK
        CALL GETTAIL
        LD DE,FCB
        CALL GETFILE
        JR C,NOFILE
        LD HL,FCB+12
        CALL ZFCB
        LD DE,FCB
        LD C,F_OPEN
        CALL SYS
        CP 0FFh
        JR Z,NOFILE
        LD HL,0
        LD (OFFSET),HL
        XOR A
        LD (OFFHI),A
D2:     LD HL,BUF
        LD DE,FCB
        LD C,F_READ
        CALL SYSDMA
        OR A
        JR NZ,DONE
        LD HL,BUF
        LD C,8
D3:     CALL GETKEY
        OR A
        JR NZ,DONE
        LD A,(OFFHI)    ; past 64 KB the offset takes six digits
        OR A
        CALL NZ,PHEX2
        PUSH HL
        LD HL,(OFFSET)
        CALL PHEX4
        LD DE,16
        ADD HL,DE
        LD (OFFSET),HL
        JR NC,D4
        LD A,(OFFHI)
        INC A
        LD (OFFHI),A
D4:     POP HL
        LD B,16
D5:     LD A,' '
        CALL PUTCH
        LD A,(HL)
        INC HL
        CALL PHEX2
        DJNZ D5
        CALL CRLF
        DEC C
        JR NZ,D3
        JR D2
NOFILE: CALL PRTI
        DB "NO INPUT FILE PRESENT ON DISK",13,10,0
DONE:   LD SP,(ENTRYSP)
        RET

        INCLUDE "util.inc"

ENTRYSP: DW 0
OFFSET: DW 0
OFFHI:  DB 0
BSS     EQU $
FCB     EQU BSS
BUF     EQU FCB+36
LINE    EQU BUF+128
STACK   EQU LINE+128+128
