; SUBMIT: a batch of commands for the CCP.
;   SUBMIT [d:]name [p1 p2 ... p9]
; Reads name.SUB (the type SUB unless another is given), puts the parameters in place of $1-$9 (a
; missing one is empty), $$ for a dollar sign and ^X for Ctrl+X, and writes the lines as the CCP
; takes them: A:$$$.SUB, one record a line in reverse order, each its length, the text and a zero.
; An A:$$$.SUB that is there already (SUBMIT run from a batch) keeps its records: the new lines go
; after them, so they run first and the rest of the old batch after them. When the disk is full the
; file is removed, so that no batch runs in part. Ends with a warm boot, after which the CCP runs the
; batch.

        ORG 0100h
        LD SP,STACK
        CALL GETTAIL
        LD DE,SFCB
        CALL GETFILE
        JP C,ENOSUB
        LD A,(SFCB+9)
        CP ' '
        JR NZ,SB1
        PUSH HL
        LD HL,SUBTYP
        LD DE,SFCB+9
        LD BC,3
        LDIR
        POP HL
SB1:    PUSH HL
        LD HL,SFCB+12
        CALL ZFCB
        POP HL
        ; the parameters: words separated by blanks
        LD DE,PARAMS
SB2:    CALL SKIPBL
        OR A
        JR Z,SB4
        LD A,(NPARAM)
        CP 9
        JP NC,ETOOMANY
        INC A
        LD (NPARAM),A
        EX DE,HL
        LD (HL),E       ; its start
        INC HL
        LD (HL),D
        INC HL
        EX DE,HL
        LD B,0
SB3:    LD A,(HL)
        CP ' '+1
        JR C,SB5
        INC HL
        INC B
        JR SB3
SB5:    LD A,B          ; and its length
        LD (DE),A
        INC DE
        JR SB2
SB4:    ; the file
        LD DE,SFCB
        LD C,F_OPEN
        CALL SYS
        CP 0FFh
        JP Z,ENOSUB
        LD A,128
        LD (SPOS),A
        ; the records for the lines go from FREE on, up to the top of memory
        LD HL,(TOPMEM)
        LD A,L
        AND 80h
        LD L,A
        LD (MEMTOP),HL
        LD HL,FREE
        LD (OUTREC),HL
        LD HL,0
        LD (NLINES),HL
        LD (LINENO),HL
        ; line by line
LN1:    CALL GETCH
        JP C,LN9        ; the end of the file
        LD HL,(LINENO)
        INC HL
        LD (LINENO),HL
        LD HL,(OUTREC)  ; room for one more record
        LD DE,128
        ADD HL,DE
        JP C,ETOOBIG
        EX DE,HL
        LD HL,(MEMTOP)
        OR A
        SBC HL,DE
        JP C,ETOOBIG
        LD HL,(OUTREC)
        INC HL
        LD (OUTPOS),HL
        XOR A
        LD (OUTLEN),A
        LD A,(LASTCH)
LN2:    CP 13
        JR Z,LN5
        CP 10
        JR Z,LN6
        CP '$'
        JR Z,LN3
        CP '^'
        JR NZ,LN4
        CALL GETCH      ; ^X: Ctrl+X
        JP C,ECTRL
        CALL UPCASE
        CP '@'
        JP C,ECTRL
        CP '_'+1
        JP NC,ECTRL
        SUB 40h
        JR LN4
LN3:    CALL GETCH      ; $$, $1-$9
        JP C,EPARAM
        CP '$'
        JR Z,LN4
        SUB '1'
        CP 9
        JP NC,EPARAM
        CALL PARAM
        JR LN7
LN4:    CALL PUTOUT
LN7:    CALL GETCH
        JR NC,LN2
LN5:    CALL ENDLINE    ; CR, or the end of the file
        CALL GETCH      ; a LF after the CR
        JR C,LN9
        CP 10
        JR Z,LN1
        CALL UNGET
        JP LN1
LN6:    CALL ENDLINE
        JP LN1
LN9:    ; the records, the last line first, after those of a batch already there
        LD DE,XFCB
        LD C,F_OPEN
        CALL SYS
        CP 0FFh
        JR NZ,WR1
        LD C,F_MAKE
        CALL SYS
        CP 0FFh
        JP Z,EDIRFULL
        JR WR2
WR1:    LD C,F_SIZE
        CALL SYS
        LD HL,(XFCB+33)
        LD (RECNO),HL
WR2:    LD HL,(OUTREC)
        LD BC,(NLINES)
WR3:    LD A,B
        OR C
        JR Z,WR5
        LD DE,-128
        ADD HL,DE
        PUSH HL
        PUSH BC
        LD DE,(RECNO)
        LD (XFCB+33),DE
        XOR A
        LD (XFCB+35),A
        INC DE
        LD (RECNO),DE
        LD DE,XFCB
        LD C,F_WRRAN
        CALL SYSDMA
        POP BC
        POP HL
        OR A
        JP NZ,EDISKFULL
        DEC BC
        JR WR3
WR5:    LD DE,XFCB
        LD C,F_CLOSE
        CALL SYS
        CP 0FFh
        JP Z,ECLOSE
        JP 0

; The line built at OUTREC ends: its record is kept, unless the line is empty.
ENDLINE:
        LD A,(OUTLEN)
        OR A
        RET Z
        LD HL,(OUTREC)
        LD (HL),A
        LD E,A
        LD D,0
        INC HL
        ADD HL,DE
        LD A,E
        LD B,A
        LD A,127
        SUB B
        LD B,A
ED1:    LD (HL),0       ; the zero after the text, and the rest of the record
        INC HL
        DJNZ ED1
        LD HL,(OUTREC)
        LD DE,128
        ADD HL,DE
        LD (OUTREC),HL
        LD HL,(NLINES)
        INC HL
        LD (NLINES),HL
        RET

; A to the line; at most 125 characters fit the CCP's command line.
PUTOUT: LD C,A
        LD A,(OUTLEN)
        CP 125
        JP NC,ELONG
        INC A
        LD (OUTLEN),A
        LD HL,(OUTPOS)
        LD (HL),C
        INC HL
        LD (OUTPOS),HL
        RET

; Parameter A (0-8) to the line.
PARAM:  LD HL,NPARAM
        CP (HL)
        RET NC          ; not given: nothing
        LD L,A
        LD H,0
        LD E,L
        LD D,H
        ADD HL,HL
        ADD HL,DE
        LD DE,PARAMS
        ADD HL,DE
        LD E,(HL)
        INC HL
        LD D,(HL)
        INC HL
        LD B,(HL)
        EX DE,HL
        INC B
        JR PA2
PA1:    LD A,(HL)
        INC HL
        PUSH HL
        PUSH BC
        CALL PUTOUT
        POP BC
        POP HL
PA2:    DJNZ PA1
        RET

; The next character of the SUB file in A (and LASTCH); carry at its end (Ctrl+Z or the last record).
GETCH:  LD A,(UNGOT)
        OR A
        JR Z,GC0
        XOR A
        LD (UNGOT),A
        LD A,(LASTCH)
        OR A
        RET
GC0:    LD A,(SEEN_END)
        OR A
        SCF
        RET NZ
        LD A,(SPOS)
        CP 128
        JR C,GC1
        LD HL,SBUF
        LD DE,SFCB
        LD C,F_READ
        CALL SYSDMA
        OR A
        JR NZ,GC2
GC1:    LD E,A
        LD D,0
        INC A
        LD (SPOS),A
        LD HL,SBUF
        ADD HL,DE
        LD A,(HL)
        CP EOFCH
        JR Z,GC2
        LD (LASTCH),A
        OR A
        RET
GC2:    LD A,1
        LD (SEEN_END),A
        SCF
        RET

UNGET:  LD A,1
        LD (UNGOT),A
        RET

ENOSUB: CALL PRTI
        DB "No 'SUB' File Present",13,10,0
        JP 0
ETOOMANY:
        CALL PRTI
        DB "Too Many Parameters",13,10,0
        JP 0
ETOOBIG:
        CALL PRTI
        DB "SUB File Too Large",13,10,0
        JP 0
EPARAM: LD HL,MPARAM
        JR ELINE
ECTRL:  LD HL,MCTRL
        JR ELINE
ELONG:  LD HL,MLONG
; "Error On Line nnn: " and the text at HL.
ELINE:  CALL PRTI
        DB "Error On Line ",0
        PUSH HL
        LD HL,(LINENO)
        LD B,3
        LD A,'0'
        CALL FMTNUM
        CALL PRSTR
        POP HL
        CALL PRTI
        DB ": ",0
        CALL PRSTR
        CALL CRLF
        JP 0
EDIRFULL:
        CALL PRTI
        DB "Directory Full",13,10,0
        JP 0
EDISKFULL:
        CALL PRTI
        DB "Disk Full",13,10,0
        JR EREMOVE
ECLOSE: CALL PRTI
        DB "Cannot Close A:$$$.SUB",13,10,0
EREMOVE:
        LD DE,XFCB
        LD C,F_CLOSE
        CALL SYS
        LD C,F_DELETE
        CALL SYS
        JP 0

MPARAM: DB "Invalid Parameter",0
MCTRL:  DB "Invalid Control Character",0
MLONG:  DB "Command Too Long",0
SUBTYP: DB "SUB"

        INCLUDE "util.inc"

XFCB:   DB 1,"$$$     SUB"
        DB 0,0,0,0
        DS 20
NPARAM: DB 0
UNGOT:  DB 0
SEEN_END: DB 0
LASTCH: DB 0
SPOS:   DB 0
OUTLEN: DB 0
OUTPOS: DW 0
OUTREC: DW 0
NLINES: DW 0
LINENO: DW 0
RECNO:  DW 0
MEMTOP: DW 0
BSS     EQU $
PARAMS  EQU BSS         ; 9 x (start, length)
SFCB    EQU PARAMS+27
SBUF    EQU SFCB+36
LINE    EQU SBUF+128
STACK   EQU LINE+128+128
FREE    EQU STACK
