; PIP: copies files between drives and users, joins them, and sends them to and from the devices.
;   PIP d:=d:afn[opts]            every matching file to drive d:, under its own name
;   PIP d:new=d:old[opts]         one file under a new name
;   PIP d:new=d:a,d:b,CON:...     the sources one after the other (',' or '+' between them)
;   PIP CON:=d:afn  LST:  PUN:    to the console, the printer, the punch
;   PIP                           a command a line after '*', until an empty line
; Sources: files, CON: (typed text up to Ctrl+Z), RDR:, NUL: (40 zero bytes), EOF: (a Ctrl+Z).
; Options, in brackets after any name, hold for the whole command: V verify, O object file (Ctrl+Z
; is data), R take system files too, W overwrite read-only files, Gn from user n, E echo, U upper
; case, L lower case, Z clear bit 7, N number lines (N2 with zeros and a tab), Tn tabs every n
; columns, F drop form feeds.
; A destination file is written as NAME.$$$ and takes its name only when it is complete, closed and
; verified: a failed copy (disk or directory full, a bad read, a key pressed) removes it and leaves
; what was there before.
; The buffers reach up to the BDOS, so PIP ends with a warm boot.


        ORG 0100h
        LD SP,STACK
        LD HL,(TOPMEM)
        LD A,L
        AND 80h
        LD L,A
        LD (MEMTOP),HL
        CALL GETTAIL
        OR A
        JR Z,INTER
        CALL COMMAND
        JP 0
; With no tail: '*', a command, again, until an empty line. Every command ends its output with a
; line end.
INTER:  LD A,'*'
        CALL PUTCH
        LD DE,LINEBF
        LD C,10
        CALL SYS
        LD A,10
        CALL PUTCH
        LD HL,LINEBF+1
        LD B,(HL)
        INC HL
        INC B
        JR I2
I1:     LD A,(HL)
        CALL UPCASE
        LD (HL),A
        INC HL
I2:     DJNZ I1
        LD (HL),0
        LD HL,LINEBF+2
        CALL SKIPBL
        OR A
        JP Z,0
        CALL COMMAND
        JR INTER

; One command line at HL. FAIL comes back here from anywhere below, with SP as it was.
COMMAND:
        LD (CMDSP),SP
        PUSH HL
        LD HL,OPTS
        LD B,NOPTS
        XOR A
CM1:    LD (HL),A
        INC HL
        DJNZ CM1
        LD C,F_CURDSK
        CALL SYS
        INC A
        LD (CURDRV),A
        LD C,F_USER
        LD E,0FFh
        CALL SYS
        LD (CURUSR),A
        POP HL
        ; the destination
        LD DE,DSPEC
        CALL GETSPEC
        LD A,(SPFLG)
        LD (DFLG),A
        CALL OPTLIST
        CP '='
        JR Z,CM2
        CP '_'
        JP NZ,EFORMAT
CM2:    INC HL
        ; the sources, parsed into SRCS first: the options after them say how to find the files
        LD DE,SRCS
CM3:    LD A,(NSRC)
        CP MAXSRC
        JP NC,EFORMAT
        INC A
        LD (NSRC),A
        PUSH DE
        INC DE
        CALL GETSPEC
        POP DE
        LD A,(SPFLG)
        LD (DE),A
        OR A
        JP Z,EFORMAT
        EX DE,HL
        LD BC,13
        ADD HL,BC
        EX DE,HL
        CALL OPTLIST
        OR A
        JR Z,CM4
        INC HL
        CP ','
        JR Z,CM3
        CP '+'
        JR Z,CM3
        JP EFORMAT
CM4:    CALL CHECKS
        CALL EXPAND
        ; the copy buffer: whole records from after the items to the top of memory
        LD HL,(ITEMEND)
        LD DE,127
        ADD HL,DE
        LD A,L
        AND 80h
        LD L,A
        LD (BUF),HL
        EX DE,HL
        LD HL,(MEMTOP)
        OR A
        SBC HL,DE
        JP C,EMEM
        LD A,H
        CP 4            ; at least 1 KB
        JP C,EMEM
        LD HL,(MEMTOP)
        LD (BUFEND),HL
        LD A,(DKIND)
        OR A
        JP Z,TODRIVE
        ; one stream of every item to a file or a device
        LD HL,(NITEMS)
        LD B,H
        LD C,L
        LD HL,FREE
        JP STREAM

; Each item to the destination drive under its own name.
TODRIVE:
        LD A,1
        LD (DKIND),A
        LD A,(ANYWILD)
        OR A
        JR Z,TD1
        CALL PRTI
        DB "COPYING -",13,10,0
TD1:    LD HL,FREE
        LD BC,(NITEMS)
TD2:    LD A,B
        OR C
        RET Z
        PUSH BC
        PUSH HL
        INC HL
        INC HL
        LD DE,DSPEC+1
        LD BC,11
        LDIR
        POP HL
        LD A,(ANYWILD)
        OR A
        JR Z,TD3
        PUSH HL
        INC HL
        INC HL
        CALL PRFN
        CALL CRLF
        POP HL
TD3:    LD BC,1
        PUSH HL
        CALL STREAM
        POP HL
        LD BC,13
        ADD HL,BC
        POP BC
        DEC BC
        JR TD2

; Options in brackets at HL, any number of them; HL ends on the next character, which is in A.
OPTLIST:
        CALL SKIPBL
        CP '['
        RET NZ
        INC HL
OL1:    CALL SKIPBL
        INC HL
        CP ']'
        JR Z,OPTLIST
        LD DE,OPTCH
        LD B,NFLAGS
OL2:    EX DE,HL
        CP (HL)
        EX DE,HL
        JR Z,OL3
        INC DE
        DJNZ OL2
        CP 'N'
        JR Z,OLN
        CP 'T'
        JR Z,OLT
        CP 'G'
        JR Z,OLG
        JP EPARAM
OL3:    LD A,NFLAGS     ; the flag of the same position
        SUB B
        LD E,A
        LD D,0
        PUSH HL
        LD HL,OPTS
        ADD HL,DE
        LD (HL),1
        POP HL
        JR OL1
OLN:    LD A,(HL)
        LD B,1
        CP '2'
        JR NZ,OLN1
        INC HL
        INC B
OLN1:   LD A,B
        LD (OPTN),A
        JR OL1
OLT:    CALL GETNUM
        JP C,EPARAM
        OR A
        JP Z,EPARAM
        LD (OPTT),A
        JR OL1
OLG:    CALL GETNUM
        JP C,EPARAM
        CP 16
        JP NC,EPARAM
        INC A
        LD (OPTG),A
        JR OL1

; The destination and the sources make sense together; sets DKIND, DDEV, STOPZ, BYTES, ANYWILD.
CHECKS: LD A,(DFLG)
        BIT 3,A         ; SP_DEV
        JR Z,CK2
        LD HL,DSPEC+1
        LD DE,DDEVS
        CALL DEVICE
        JP C,EDEST
        LD (DDEV),A
        LD A,2
        JR CK4
CK2:    BIT 1,A         ; SP_NAM
        JR Z,CK3
        BIT 2,A         ; SP_WILD: only *.* (the drive) is taken
        LD A,1
        JR Z,CK4
        LD HL,DSPEC+1
        LD B,11
CK2A:   LD A,(HL)
        CP '?'
        JP NZ,EFORMAT
        INC HL
        DJNZ CK2A
        JR CK3A
CK3:    LD A,(DFLG)
        AND SP_DRV
        JP Z,EFORMAT
CK3A:   XOR A
CK4:    LD (DKIND),A
        LD A,(DSPEC)    ; the destination's drive, named
        OR A
        JR NZ,CK5
        LD A,(CURDRV)
        LD (DSPEC),A
CK5:    ; the sources
        LD HL,SRCS
        LD A,(NSRC)
        LD B,A
CK6:    LD A,(HL)
        BIT 3,A
        JR Z,CK7
        PUSH HL
        PUSH BC
        INC HL
        INC HL
        LD DE,SDEVS
        CALL DEVICE
        POP BC
        POP HL
        JP C,ESRC
        LD (HL),A       ; the flags give way to the device's number, with bit 7
        SET 7,(HL)
        LD A,(DKIND)
        OR A
        JP Z,EFORMAT    ; a device to a drive: which name?
        LD A,1
        LD (ANYDEV),A
        JR CK9
CK7:    BIT 1,A
        JP Z,EFORMAT    ; a drive alone
        BIT 2,A
        JR Z,CK9
        LD A,1
        LD (ANYWILD),A
        LD A,(DKIND)
        DEC A
        JP Z,EFORMAT    ; no wildcards into one file
CK9:    LD DE,13
        ADD HL,DE
        DJNZ CK6
        ; Ctrl+Z ends a source when the text is a text: for devices, a join or text options
        LD HL,OPTE
        LD B,NTEXT
        XOR A
CK10:   OR (HL)
        INC HL
        DJNZ CK10
        LD (TEXT),A
        LD B,A
        LD A,(NSRC)
        DEC A
        JR Z,CK11
        LD A,(DKIND)
        OR A
        JR Z,CK11
        INC B           ; a join
CK11:   LD A,(ANYDEV)
        OR B
        LD B,A
        LD A,(DKIND)
        CP 2
        JR NZ,CK12
        INC B
CK12:   LD A,(OPTO)
        OR A
        JR Z,CK13
        LD B,0
CK13:   LD A,B
        OR A
        JR Z,CK14
        LD A,1
CK14:   LD (STOPZ),A
        ; byte by byte when anything looks at the bytes or a device may leave a part of a record;
        ; record by record otherwise
        LD B,A
        LD A,(TEXT)
        OR B
        LD B,A
        LD A,(ANYDEV)
        OR B
        LD B,A
        LD A,(DKIND)
        CP 2
        JR NZ,CK15
        INC B
CK15:   LD A,B
        LD (BYTES),A
        RET

; The device named by the 3 letters at HL in the table at DE (3 letters and a number each, 0 ends):
; A = its number; carry when it is not there.
DEVICE: LD A,(DE)
        OR A
        SCF
        RET Z
        PUSH HL
        PUSH DE
        LD B,3
DV3:    LD A,(DE)
        CP (HL)
        JR NZ,DV4
        INC HL
        INC DE
        DJNZ DV3
        LD A,(DE)
        POP DE
        POP HL
        OR A
        RET
DV4:    POP DE
        POP HL
        INC DE
        INC DE
        INC DE
        INC DE
        JR DEVICE

DEV_CON EQU 1
DEV_LST EQU 2
DEV_PUN EQU 3
DEV_RDR EQU 4
DEV_NUL EQU 5
DEV_EOF EQU 6
DDEVS:  DB "CON",DEV_CON,"LST",DEV_LST,"PUN",DEV_PUN,0
SDEVS:  DB "CON",DEV_CON,"RDR",DEV_RDR,"NUL",DEV_NUL,"EOF",DEV_EOF,0

; The sources as items from FREE on, 13 bytes each: the device (0: a file), the drive (1-16), the
; name. A name with wildcards gives the matching files, in directory order (system files with R).
EXPAND: LD HL,0
        LD (NITEMS),HL
        LD HL,FREE
        LD (ITEMEND),HL
        LD HL,SRCS
        LD A,(NSRC)
        LD B,A
EX1:    PUSH BC
        PUSH HL
        LD A,(HL)
        BIT 7,A
        JR Z,EX2
        AND 7Fh         ; a device
        LD (ITEM),A
        CALL ADDITEM
        JR EX5
EX2:    PUSH AF
        INC HL
        LD DE,ITEM+1
        LD BC,12
        LDIR
        XOR A
        LD (ITEM),A
        LD A,(ITEM+1)
        OR A
        JR NZ,EX3
        LD A,(CURDRV)
        LD (ITEM+1),A
EX3:    POP AF
        BIT 2,A
        JR NZ,EX4
        CALL ADDITEM
        JR EX5
EX4:    CALL MATCHES
EX5:    POP HL
        LD DE,13
        ADD HL,DE
        POP BC
        DJNZ EX1
        RET

; Every file matching ITEM+1 as an item; NO FILE when there is none.
MATCHES:
        LD HL,ITEM+1
        LD DE,SFCB
        LD BC,12
        LDIR
        XOR A
        LD (SFCB+12),A  ; extent 0, module 0: each file's first entry once
        LD (SFCB+14),A
        LD A,'?'
        LD (SFCB+13),A
        LD HL,0
        LD (FOUND),HL
        CALL SRCUSR
        LD C,F_FIRST
MA1:    LD DE,SFCB
        LD HL,DIRBF
        CALL SYSDMA
        CP 0FFh
        JR Z,MA3
        CALL DIRNAME
        LD A,(OPTR)     ; system files only with R
        OR A
        JR NZ,MA2
        PUSH HL
        LD DE,9
        ADD HL,DE
        BIT 7,(HL)
        POP HL
        JR NZ,MA4
MA2:    LD DE,ITEM+2
        LD BC,11
        LDIR
        LD HL,ITEM+2
        LD B,11
MA5:    RES 7,(HL)
        INC HL
        DJNZ MA5
        CALL ADDITEM
        LD HL,(FOUND)
        INC HL
        LD (FOUND),HL
MA4:    LD C,F_NEXT
        JR MA1
MA3:    CALL DSTUSR
        LD HL,(FOUND)
        LD A,H
        OR L
        RET NZ
        LD HL,ITEM+1
        JP ENOFILE

; ITEM to the end of the item list.
ADDITEM:
        LD HL,(ITEMEND)
        LD DE,13+128+128
        ADD HL,DE
        JP C,EMEM
        LD DE,(MEMTOP)
        OR A
        SBC HL,DE
        JP NC,EMEM
        LD HL,ITEM
        LD DE,(ITEMEND)
        LD BC,13
        LDIR
        LD (ITEMEND),DE
        LD HL,(NITEMS)
        INC HL
        LD (NITEMS),HL
        RET

; The BC items from HL on, one after the other, to the destination.
STREAM: LD (SITEM),HL
        LD (SCOUNT),BC
        LD HL,(BUF)
        LD (OPOS),HL
        LD A,1
        LD (LNSTART),A
        XOR A
        LD (TPOS),A
        LD HL,0
        LD (LINENO),HL
        LD A,(DKIND)
        DEC A
        CALL Z,OPENDST
ST1:    LD BC,(SCOUNT)
        LD A,B
        OR C
        JR Z,ST3
        DEC BC
        LD (SCOUNT),BC
        LD HL,(SITEM)
        PUSH HL
        LD DE,13
        ADD HL,DE
        LD (SITEM),HL
        POP HL
        LD A,(HL)
        OR A
        JR Z,ST2
        CALL FROMDEV
        JR ST1
ST2:    CALL FROMFILE
        JR ST1
ST3:    LD A,(DKIND)
        DEC A
        RET NZ
        JP FINISH

; The file of the item at HL.
FROMFILE:
        INC HL
        LD DE,SFCB
        CALL NEWFCB
        CALL SRCUSR
        LD DE,SFCB
        LD C,F_OPEN
        CALL SYS
        CP 0FFh
        LD HL,SFCB
        JP Z,ENOFILE
FF2:    CALL GETKEY
        OR A
        JP NZ,EABORT
        LD A,(BYTES)
        OR A
        JR NZ,FF4
        ; a whole record straight into the buffer
        LD HL,(OPOS)
        CALL SRCREAD
        RET NZ
        LD HL,(OPOS)
        LD DE,128
        ADD HL,DE
        LD (OPOS),HL
        LD DE,(BUFEND)
        OR A
        SBC HL,DE
        CALL Z,FLUSH
        JR FF2
FF4:    LD HL,SBUF
        CALL SRCREAD
        RET NZ
        LD HL,SBUF
        LD B,128
FF5:    LD A,(HL)
        CP EOFCH
        JR NZ,FF6
        LD A,(STOPZ)
        OR A
        RET NZ
        LD A,EOFCH
FF6:    PUSH HL
        PUSH BC
        CALL OUTB
        POP BC
        POP HL
        INC HL
        DJNZ FF5
        JR FF2

; The next record of SFCB at HL: Z when there is one; NZ at the end of the file. A read error ends
; the command.
SRCREAD:
        CALL SRCUSR
        LD DE,SFCB
        LD C,F_READ
        CALL SYSDMA
        PUSH AF
        CALL DSTUSR
        POP AF
        OR A
        RET Z
        CP 1
        JR NZ,SR1
        OR A            ; NZ: the end
        RET
SR1:    LD HL,SFCB
        LD DE,MREAD
        JP FAILNAM

; The device item at HL.
FROMDEV:
        LD A,(HL)
        CP DEV_NUL
        JR Z,FD_NUL
        CP DEV_EOF
        JR Z,FD_EOF
        LD C,F_CONIN
        CP DEV_CON
        JR Z,FD1
        LD C,F_RDRIN
FD1:    LD A,C
        LD (DEVFN),A
FD2:    LD A,(DEVFN)
        LD C,A
        CALL SYS
        CP EOFCH
        RET Z
        CP 13
        JR NZ,FD3
        LD A,(DEVFN)
        CP F_CONIN
        LD A,13
        JR NZ,FD3
        CALL OUTB       ; the console's Return is a line end: CR LF, and LF on the screen
        LD A,10
        CALL PUTCH
        LD A,10
FD3:    CALL OUTB
        JR FD2
FD_NUL: LD B,40
FN5:    PUSH BC
        XOR A
        CALL OUTB
        POP BC
        DJNZ FN5
        RET
FD_EOF: LD A,EOFCH
        JP PUTRAW

; A byte to the destination, through the text options.
OUTB:   LD C,A
        LD A,(TEXT)
        OR A
        LD A,C
        JP Z,PUTRAW
        LD A,(OPTZ)
        OR A
        JR Z,OB1
        RES 7,C
OB1:    LD A,(OPTU)
        OR A
        JR Z,OB2
        LD A,C
        CALL UPCASE
        LD C,A
OB2:    LD A,(OPTL)
        OR A
        JR Z,OB3
        LD A,C
        CALL LOCASE
        LD C,A
OB3:    LD A,(OPTF)
        OR A
        JR Z,OB4
        LD A,C
        CP 0Ch
        RET Z
OB4:    LD A,(OPTN)
        OR A
        JR Z,OB5
        LD A,(LNSTART)
        OR A
        JR Z,OB5
        XOR A
        LD (LNSTART),A
        PUSH BC
        CALL LINENUM
        POP BC
OB5:    LD A,C
        CP 10
        JR NZ,OB6
        LD (LNSTART),A
        JR EMIT
OB6:    CP 9
        JR NZ,EMIT
TABOUT: LD A,(OPTT)
        OR A
        LD A,9
        JR Z,EMIT
TB1:    LD A,' '
        CALL EMIT
        LD A,(TPOS)
        OR A
        JR NZ,TB1
        RET

; "nnnnnn: " or, with N2, "00000n" and a tab, before a line.
LINENUM:
        LD HL,(LINENO)
        INC HL
        LD (LINENO),HL
        LD B,6
        LD A,(OPTN)
        DEC A
        LD A,' '
        JR Z,LN1
        LD A,'0'
LN1:    CALL FMTNUM
LN2:    LD A,(HL)
        OR A
        JR Z,LN3
        PUSH HL
        CALL EMIT
        POP HL
        INC HL
        JR LN2
LN3:    LD A,(OPTN)
        DEC A
        JR NZ,TABOUT
        LD A,':'
        CALL EMIT
        LD A,' '
; A byte of text out: the column for the tab stops, the echo.
EMIT:   LD C,A
        CP 13
        JR Z,EM1
        CP ' '
        JR C,EM3
        LD A,(OPTT)
        LD B,A
        LD A,(TPOS)
        INC A
        CP B
        JR NZ,EM2
EM1:    XOR A
EM2:    LD (TPOS),A
EM3:    LD A,(OPTE)
        OR A
        LD A,C
        CALL NZ,PUTCH
; A byte to the destination as it is.
PUTRAW: LD C,A
        LD A,(DKIND)
        CP 2
        JR Z,PR2
        LD HL,(OPOS)
        LD (HL),C
        INC HL
        LD (OPOS),HL
        LD DE,(BUFEND)
        OR A
        SBC HL,DE
        RET NZ
        JP FLUSH
PR2:    LD A,(DDEV)
        LD B,F_CONOUT
        CP DEV_CON
        JR Z,PR3
        LD B,F_LSTOUT
        CP DEV_LST
        JR Z,PR3
        LD B,F_PUNOUT
PR3:    LD E,C
        LD C,B
        JP SYS

; The temporary destination TFCB: the destination's drive and name, of type $$$, new and empty.
OPENDST:
        LD HL,DSPEC
        LD DE,TFCB
        CALL TMPFCB
        ; not a source of this copy (a $$$ file copied onto its own drive)
        LD A,(OPTG)
        OR A
        JR Z,OD2
        DEC A
        LD B,A
        LD A,(CURUSR)
        CP B
        JR NZ,OD4
OD2:    LD HL,(SITEM)
        LD BC,(SCOUNT)
OD3:    LD A,B
        OR C
        JR Z,OD4
        PUSH HL
        LD A,(HL)
        OR A
        JR NZ,OD5
        INC HL
        LD A,(TFCB)
        CP (HL)
        JR NZ,OD5
        INC HL
        LD DE,TFCB+1
        CALL SAMENAM
        JP Z,EFORMAT
OD5:    POP HL
        LD DE,13
        ADD HL,DE
        DEC BC
        JR OD3
OD4:    LD DE,TFCB
        LD C,F_DELETE
        CALL SYS
        LD C,F_MAKE
        CALL SYS
        CP 0FFh
        LD DE,MDIRFUL
        JP Z,FAILDST
        LD A,1
        LD (TMPOPEN),A
        LD HL,0
        LD (RECNO),HL
        RET

; The buffer's records to the destination from RECNO on; with V each is read back and compared.
FLUSH:  LD HL,(RECNO)
        LD (FLREC),HL
        LD HL,(BUF)
FL1:    LD DE,(OPOS)
        OR A
        SBC HL,DE
        ADD HL,DE
        JR NC,FL3
        PUSH HL
        CALL SETREC
        LD DE,TFCB
        LD C,F_WRRAN
        CALL SYSDMA
        POP HL
        OR A
        JR Z,FL2
        LD DE,MDIRFUL
        CP 5
        JP Z,FAILDST
        LD DE,MWRITE
        JP FAILDST
FL2:    LD DE,128
        ADD HL,DE
        PUSH HL
        LD HL,(RECNO)
        INC HL
        LD (RECNO),HL
        POP HL
        JR FL1
FL3:    LD A,(OPTV)
        OR A
        JR Z,FL6
        LD HL,(FLREC)
        LD (RECNO),HL
        LD HL,(BUF)
FL4:    LD DE,(OPOS)
        OR A
        SBC HL,DE
        ADD HL,DE
        JR NC,FL6
        PUSH HL
        LD HL,VBUF
        CALL SETREC
        LD DE,TFCB
        LD C,F_RDRAN
        CALL SYSDMA
        POP HL
        OR A
        JR NZ,FL5
        LD DE,VBUF
        LD B,128
FL7:    LD A,(DE)
        CP (HL)
        JR NZ,FL5
        INC HL
        INC DE
        DJNZ FL7
        PUSH HL
        LD HL,(RECNO)
        INC HL
        LD (RECNO),HL
        POP HL
        JR FL4
FL5:    LD DE,MVERIFY
        JP FAILDST
FL6:    LD HL,(BUF)
        LD (OPOS),HL
        RET

; TFCB's random record = RECNO. Keeps HL.
SETREC: PUSH HL
        LD HL,(RECNO)
        LD (TFCB+33),HL
        XOR A
        LD (TFCB+35),A
        POP HL
        RET

; The end of a file destination: Ctrl+Z after a text, the last record filled, written, closed, and
; the file renamed over the old one.
FINISH: LD A,(STOPZ)
        OR A
        LD A,EOFCH
        CALL NZ,PUTRAW
FI1:    LD A,(OPOS)
        AND 7Fh
        JR Z,FI2
        LD A,EOFCH
        CALL PUTRAW
        JR FI1
FI2:    CALL FLUSH
        LD DE,TFCB
        LD C,F_CLOSE
        CALL SYS
        CP 0FFh
        LD DE,MCLOSE
        JP Z,FAILDST
        ; the old file, if there is one: a read-only one is deleted with W, or when the user says so
        LD HL,DSPEC
        LD DE,SFCB
        LD BC,12
        LDIR
        XOR A
        LD (SFCB+12),A
        LD (SFCB+14),A
        LD DE,SFCB
        LD HL,DIRBF
        LD C,F_FIRST
        CALL SYSDMA
        CP 0FFh
        JP Z,FI5
        CALL DIRNAME
        PUSH HL
        LD DE,8
        ADD HL,DE
        BIT 7,(HL)      ; t1: read-only
        POP HL
        JR Z,FI4
        LD A,(OPTW)
        OR A
        JR NZ,FI3
        CALL PRTI
        DB "DESTINATION IS R/O, DELETE (Y/N)? ",0
        LD C,F_CONIN
        CALL SYS
        CALL UPCASE
        PUSH AF
        CALL CRLF
        POP AF
        CP 'Y'
        JR Z,FI3
        CALL PRTI
        DB "**NOT DELETED**",13,10,0
        JP FAIL
FI3:    LD DE,SFCB+1    ; its attributes, less R/O
        LD BC,11
        LDIR
        LD HL,SFCB+9
        RES 7,(HL)
        LD DE,SFCB
        LD C,F_SETATT
        CALL SYS
FI4:    LD DE,SFCB
        LD C,F_DELETE
        CALL SYS
FI5:    LD HL,DSPEC
        LD DE,TFCB+16
        LD BC,12
        LDIR
        LD DE,TFCB
        LD C,F_RENAME
        CALL SYS
        XOR A
        LD (TMPOPEN),A
        RET

; The source user (G) for the source's operations, and back to the current user for the rest.
SRCUSR: LD A,(OPTG)
        OR A
        RET Z
        DEC A
        JR SETUSR
DSTUSR: LD A,(OPTG)
        OR A
        RET Z
        LD A,(CURUSR)
SETUSR: PUSH BC
        PUSH DE
        LD E,A
        LD C,F_USER
        CALL SYS
        POP DE
        POP BC
        RET

; Errors. Each prints its text, removes the unfinished destination and ends the command.
EFORMAT:
        CALL PRTI
        DB "INVALID FORMAT",13,10,0
        JP FAIL
EPARAM: CALL PRTI
        DB "BAD PARAMETER",13,10,0
        JR FAIL
EDEST:  CALL PRTI
        DB "INVALID DESTINATION",13,10,0
        JR FAIL
ESRC:   CALL PRTI
        DB "INVALID SOURCE",13,10,0
        JR FAIL
EMEM:   CALL PRTI
        DB "NOT ENOUGH MEMORY",13,10,0
        JR FAIL
EABORT: CALL PRTI
        DB "ABORTED",13,10,0
        JR FAIL
ENOFILE:
        LD DE,MNOFILE
        JR FAILNAM
; The text at DE, the destination's name.
FAILDST:
        LD HL,DSPEC
; The text at DE, a colon and the file name at HL.
FAILNAM:
        EX DE,HL
        CALL PRSTR
        CALL PRTI
        DB ": ",0
        EX DE,HL
        CALL PRSPEC
        CALL CRLF
FAIL:   CALL DSTUSR
        LD A,(TMPOPEN)
        OR A
        JR Z,FA1
        XOR A
        LD (TMPOPEN),A
        LD DE,TFCB
        LD C,F_CLOSE
        CALL SYS
        LD C,F_DELETE
        CALL SYS
FA1:    LD SP,(CMDSP)
        RET

; HL = the name of the entry A (0-3) of the directory record in DIRBF. Changes DE.
DIRNAME:
        ADD A,A
        ADD A,A
        ADD A,A
        ADD A,A
        ADD A,A
        LD E,A
        LD D,0
        LD HL,DIRBF+1
        ADD HL,DE
        RET

MNOFILE: DB "NO FILE",0
MREAD:   DB "DISK READ ERROR",0
MWRITE:  DB "DISK WRITE ERROR",0
MDIRFUL: DB "NO DIRECTORY SPACE",0
MCLOSE:  DB "CANNOT CLOSE DESTINATION FILE",0
MVERIFY: DB "VERIFY ERROR",0

        INCLUDE "util.inc"

; The option letters without a value, in the order of their flags in OPTS.
OPTCH:  DB "VORWEULZF"
NFLAGS  EQU $-OPTCH
OPTS:
OPTV:   DB 0
OPTO:   DB 0
OPTR:   DB 0
OPTW:   DB 0
OPTE:   DB 0            ; E U L Z F N T: the text options
OPTU:   DB 0
OPTL:   DB 0
OPTZ:   DB 0
OPTF:   DB 0
OPTN:   DB 0            ; 1 numbers, 2 with zeros and a tab
OPTT:   DB 0            ; tab stops every n columns
NTEXT   EQU $-OPTE
OPTG:   DB 0            ; the source user + 1, or 0
NSRC:   DB 0
ANYWILD: DB 0
ANYDEV: DB 0
TMPOPEN: DB 0
NOPTS   EQU $-OPTS

MAXSRC  EQU 16
CMDSP:  DW 0
MEMTOP: DW 0
CURDRV: DB 0
CURUSR: DB 0
DFLG:   DB 0
DKIND:  DB 0            ; 0 a drive, 1 a file, 2 a device
DDEV:   DB 0
TEXT:   DB 0
STOPZ:  DB 0
BYTES:  DB 0
DEVFN:  DB 0
NITEMS: DW 0
ITEMEND: DW 0
SITEM:  DW 0
SCOUNT: DW 0
FOUND:  DW 0
BUF:    DW 0
BUFEND: DW 0
OPOS:   DW 0
RECNO:  DW 0
FLREC:  DW 0
LINENO: DW 0
LNSTART: DB 0
TPOS:   DB 0
LINEBF: DB 126,0        ; function 10's buffer; its text is LINE
BSS     EQU $
LINE    EQU BSS         ; 128
ITEM    EQU LINE+128    ; 13
DSPEC   EQU ITEM+13     ; 12
SRCS    EQU DSPEC+12    ; 13 a source
SFCB    EQU SRCS+13*MAXSRC
TFCB    EQU SFCB+36
SBUF    EQU TFCB+36
VBUF    EQU SBUF+128
DIRBF   EQU VBUF+128
STACK   EQU DIRBF+128+256
FREE    EQU STACK
