; CCP: the command prompt ("A>"), the built-in commands DIR, ERA, REN, TYPE, SAVE, USER and MON,
; drive changes ("B:"), and programs NAME.COM run from the current or a named drive with the command
; tail at 0080h and its first two names as FCBs at 005Ch and 006Ch. It lives in ROM, so nothing has
; to be reloaded: a warm boot just starts it again on the drive and user kept at 0004h.

CBUF    EQU CCPBUF          ; the command line: room, length, up to 127 characters and a zero
CMDFCB  EQU CCPBUF+130      ; the command's FCB
SFCB    EQU CMDFCB+36       ; a second FCB (DIR's sizes, REN's new name, the second name of a tail)
CTAIL   EQU SFCB+36         ; where the command tail starts
CERRP   EQU CTAIL+2         ; where the command word starts, for the "?" echo
DCOUNT  EQU CERRP+2         ; DIR: names on the current row
DFOUND  EQU DCOUNT+1        ; DIR: something was listed
DDRIVE  EQU DFOUND+1        ; DIR: the drive listed
SAVCNT  EQU DDRIVE+1        ; SAVE: records left, and where the next comes from
SAVADR  EQU SAVCNT+2
SUBFLG  EQU SAVADR+2        ; 1: A:$$$.SUB may hold the next command line
SUBN    EQU SUBFLG+1        ; its records, from its entries
CCPEND  EQU SUBN+2
        IF CCPEND > SHARED+256
        .ERROR the CCP's variables run out of the shared area
        ENDIF

FCB1    EQU 005Ch
FCB2    EQU 006Ch
TBUF    EQU 0080h

; C = user * 16 + drive.
CCP:    LD SP,MONSTK
        XOR A
        LD (WBMODE),A   ; JP 0000h comes back here
        LD A,C
        AND 0Fh
        CP NDISKS
        LD A,C
        JR C,CC1
        AND 0F0h        ; a drive that does not exist: A
CC1:    LD (0004h),A
        CALL SETUSR
        LD C,13
        CALL BDOS
        ; a warm boot, or a program's return: a batch may be waiting if A: has a name with '$'
CRET:   LD A,(SUBHINT)
        LD (SUBFLG),A

CPROMPT:
        LD SP,MONSTK
        CALL B_HOME     ; nothing of the disks waits in the BIOS while the prompt does
        CALL SELCUR
        CALL SETUSR     ; a program may have left another user and DMA address behind
        LD DE,TBUF
        LD C,26
        CALL BDOS
        LD A,(SUBFLG)
        OR A
        CALL NZ,SUBLINE
        PUSH AF
        LD A,(CURX)
        OR A
        CALL NZ,CRLF
        LD A,(0004h)
        AND 0Fh
        ADD A,'A'
        CALL PUTCH
        LD A,'>'
        CALL PUTCH
        POP AF
        CALL NZ,SUBECHO
        CALL Z,GETLINE
        LD HL,CBUF+2
        CALL SKIPBL
        OR A
        JR Z,CPROMPT
        LD (CERRP),HL
        LD DE,CMDFCB
        CALL PARSE
        LD (CTAIL),HL
        OR A
        JP NZ,CERR      ; a command name with wildcards
        LD A,(CMDFCB+1)
        CP ' '
        JR NZ,CP1
        ; "d:" alone changes the current drive (an unknown one ends in the BDOS's Select error)
        LD A,(CMDFCB)
        OR A
        JP Z,CERR
        CALL SKIPBL
        OR A
        JP NZ,CERR
        LD A,(CMDFCB)
        DEC A
        LD E,A
        LD C,14
        CALL BDOS
        LD A,(0004h)
        AND 0F0h
        LD B,A
        LD A,(CMDFCB)
        DEC A
        OR B
        LD (0004h),A
        JP CPROMPT
CP1:    LD A,(CMDFCB)   ; with a drive or a type it is a program
        OR A
        JP NZ,CTRANS
        LD A,(CMDFCB+9)
        CP ' '
        JP NZ,CTRANS
        LD HL,BUILTIN
CP2:    LD A,(HL)
        OR A
        JP Z,CTRANS
        LD DE,CMDFCB+1
        LD B,8
        PUSH HL
CP3:    LD A,(DE)
        CP (HL)
        JR NZ,CP4
        INC HL
        INC DE
        DJNZ CP3
        LD E,(HL)
        INC HL
        LD D,(HL)
        POP HL
        EX DE,HL
        JP (HL)
CP4:    POP HL
        LD DE,10
        ADD HL,DE
        JR CP2

BUILTIN:
        DB "DIR     "
        DW CDIR
        DB "ERA     "
        DW CERA
        DB "TYPE    "
        DW CTYPE
        DB "SAVE    "
        DW CSAVE
        DB "REN     "
        DW CREN
        DB "USER    "
        DW CUSER
        DB "MON     "
        DW M_MON
        DB 0

; Reads a command line into CBUF, upper case, ending in a zero.
GETLINE:
        LD HL,CBUF
        LD (HL),127
        EX DE,HL
        LD C,10
        CALL BDOS
        LD A,10         ; the line input ended with a carriage return only
        CALL PUTCH
; The line at CBUF+2 (its length at CBUF+1) in upper case, ending in a zero.
UPLINE: LD HL,CBUF+1
        LD B,(HL)
        INC HL
        INC B
GL1:    DEC B
        JR Z,GL2
        LD A,(HL)
        CALL UPPER
        LD (HL),A
        INC HL
        JR GL1
GL2:    LD (HL),0
        RET

; ---- batches ----
; A:$$$.SUB of the current user, as SUBMIT writes it: one command line a record (its length, the
; text, a zero), the next command last. NZ: that line is in CBUF, taken off the file, echoed after
; the prompt. Z: no batch (any more); the file is deleted once it is empty, or when a key waits at
; the console check after the echo (the key is taken, and a new prompt follows).
SUBLINE:
        LD HL,SUBNAM
        LD DE,CMDFCB
        LD BC,12
        LDIR
        XOR A
        LD B,24
SL1:    LD (DE),A
        INC DE
        DJNZ SL1
        LD DE,CBUF+1    ; a record read there puts its length byte on the line's
        CALL SUBDMA
        LD C,15
        CALL SUBFN
        INC A
        JP Z,SUBOFF
        LD A,(CMDFCB+15)
        CP 80h
        JR NC,SL3
        OR A
        JP Z,SUBDEL
SL2:    DEC A           ; the last record
        LD (CMDFCB+32),A
        LD C,20
        CALL SUBFN
        OR A
        JP NZ,SUBDEL
        LD A,(CMDFCB+32)
        DEC A
SL7:    LD (CMDFCB+15),A ; which the extent then no longer holds: the close writes the lower count
        LD HL,CMDFCB+14
        RES 7,(HL)
        LD C,16
        CALL SUBFN
        INC A
        JP Z,SUBDEL
        LD DE,TBUF
        CALL SUBDMA
        LD HL,CBUF+1    ; at most the record's 127 characters
        LD A,(HL)
        CP 128
        JR C,SL8
        LD (HL),127
SL8:    OR 1            ; NZ: a line
        RET
; The line after the prompt; NZ, or back to the prompt when a key waits.
SUBECHO:
        LD HL,CBUF+1
        LD B,(HL)
        INC B
SQ1:    INC HL
        DEC B
        JR Z,SQ2
        LD A,(HL)
        CALL PUTCH
        JR SQ1
SQ2:    CALL CRLF
        CALL UPLINE
        LD C,11         ; the console check
        CALL BDOS
        OR A
        JR NZ,SQ3
        INC A           ; NZ: run it
        RET
SQ3:    LD C,1
        CALL BDOS
        CALL SUBERA
        JP CPROMPT
; The first extent is full: the last record is found from all the file's entries (an entry is
; empty when its first extent is: a lower record count cannot remove it), then read at random.
SL3:    LD HL,0
        LD (SUBN),HL
        LD A,'?'
        LD (CMDFCB+12),A
        LD DE,TBUF
        CALL SUBDMA
        LD C,17
SL4:    CALL SUBFN
        CP 4
        JR NC,SL6
        RRCA            ; the entry in TBUF
        RRCA
        RRCA
        ADD A,TBUF+12
        LD L,A
        LD H,0
        LD E,(HL)       ; E = its last extent, D = that extent's records
        LD BC,3
        ADD HL,BC
        LD D,(HL)
        LD A,D
        OR A
        JR NZ,SL5
        LD A,(DPBA+4)   ; A:'s EXM
        AND E
        JR Z,SL5B
SL5:    LD H,E          ; HL = E * 128 + D
        LD L,0
        SRL H
        RR L
        LD A,L
        ADD A,D
        LD L,A
        JR NC,SL5A
        INC H
SL5A:   LD DE,(SUBN)
        OR A
        SBC HL,DE
        JR C,SL5B
        ADD HL,DE
        LD (SUBN),HL
SL5B:   LD C,18
        JR SL4
SL6:    XOR A
        LD (CMDFCB+12),A
        LD DE,CBUF+1
        CALL SUBDMA
        LD HL,(SUBN)
        LD A,H
        OR L
        JR Z,SUBDEL
        DEC HL
        LD (CMDFCB+33),HL
        LD C,33
        CALL SUBFN
        OR A
        JR NZ,SUBDEL
        LD A,(CMDFCB+32) ; the records of its extent before it
        JP SL7
SUBDEL: CALL SUBERA
SUBOFF: LD DE,TBUF
        CALL SUBDMA
        XOR A
        LD (SUBFLG),A   ; Z: no line
        LD (SUBHINT),A  ; until a name with '$' is made on A: again
        RET
SUBERA: XOR A
        LD (SUBFLG),A
        LD (SUBHINT),A
        LD C,19
        JR SUBFN
SUBDMA: LD C,26
        JP BDOS
SUBFN:  LD DE,CMDFCB
        JP BDOS
SUBNAM: DB 1,"$$$     SUB"

; The drive at 0004h selected (a program may have selected another).
SELCUR: LD A,(0004h)
        AND 0Fh
        LD E,A
        LD C,14
        JP BDOS

; The user at 0004h given to the BDOS.
SETUSR: LD A,(0004h)
        RRCA
        RRCA
        RRCA
        RRCA
        AND 0Fh
        LD E,A
        LD C,32
        JP BDOS

; The command word and "?".
CERR:   LD HL,(CERRP)
CE1:    LD A,(HL)
        OR A
        JR Z,CE2
        CP ' '
        JR Z,CE2
        CALL PUTCH
        INC HL
        JR CE1
CE2:    LD A,'?'
        CALL PUTCH
        JP CPROMPT

; NAME or d:NAME: loads NAME.COM at 0100h and calls it; a RET comes back to the prompt.
CTRANS: LD HL,CMDFCB+9
        LD A,(HL)
        CP ' '
        JR Z,CT1
        LD DE,COMTYP    ; a type other than COM does not run
        LD B,3
CT0:    LD A,(DE)
        CP (HL)
        JP NZ,CERR
        INC HL
        INC DE
        DJNZ CT0
        DEC HL
        DEC HL
        DEC HL
CT1:    LD DE,COMTYP
        EX DE,HL
        LD BC,3
        LDIR
        XOR A
        LD (CMDFCB+32),A
        LD DE,CMDFCB
        LD C,15
        CALL BDOS
        INC A
        JP Z,CERR
        LD HL,0100h
CT2:    PUSH HL
        EX DE,HL
        LD C,26
        CALL BDOS
        LD DE,CMDFCB
        LD C,20
        CALL BDOS
        POP HL
        OR A
        JR NZ,CT3       ; the end of the file
        LD DE,128
        ADD HL,DE
        LD A,H
        CP TPATOP/256
        JR C,CT2
        ; the memory is full: one more record would not fit
        LD DE,TBUF
        LD C,26
        CALL BDOS
        LD DE,CMDFCB
        LD C,20
        CALL BDOS
        OR A
        JR NZ,CT3
        CALL PRINTS
        DB "BAD LOAD",0
        JP CPROMPT
CT3:    LD HL,(CTAIL)   ; the first two names of the tail as FCBs
        LD DE,FCB1
        CALL PARSE
        LD DE,SFCB
        CALL PARSE
        LD HL,SFCB
        LD DE,FCB2
        LD BC,16
        LDIR
        XOR A
        LD (FCB1+32),A
        LD HL,(CTAIL)   ; the tail itself, from the blank after the command word
        LD DE,TBUF+1
        LD B,A
CT4:    LD A,(HL)
        LD (DE),A
        OR A
        JR Z,CT5
        INC HL
        INC DE
        INC B
        JR CT4
CT5:    LD A,B
        LD (TBUF),A
        LD DE,TBUF
        LD C,26
        CALL BDOS
        CALL SELCUR
        LD HL,CRET
        PUSH HL
        JP 0100h
COMTYP: DB "COM"

; ---- DIR [d:][afn] ----
; As many names a row as the console's width holds (four on 80 columns, as CP/M 2.2's DIR), each with
; the kilobytes its blocks take; system files are not listed. A row is ended when the next begins, so
; that a row as wide as the console does not leave a blank one behind.
DIRROW  EQU (CONCOLS+3)/20  ; "B: " and 17 characters a name, " : " between them
CDIR:   CALL ARG1
        LD A,(FCB1+1)
        CP ' '
        JR NZ,DI1
        LD HL,FCB1+1
        LD B,11
DI0:    LD (HL),'?'
        INC HL
        DJNZ DI0
DI1:    CALL ARGDRV
        LD (DDRIVE),A
        XOR A
        LD (DCOUNT),A
        LD (DFOUND),A
        LD DE,FCB1
        LD C,17
DI2:    CALL BDOS
        INC A
        JP Z,DI7
        DEC A
        RRCA
        RRCA
        RRCA
        LD L,A
        LD H,0
        LD DE,TBUF
        ADD HL,DE
        LD DE,10
        ADD HL,DE
        BIT 7,(HL)
        JR NZ,DI6       ; a system file
        SBC HL,DE       ; (carry clear from ADD)
        INC HL
        LD A,(DDRIVE)
        INC A
        LD DE,SFCB
        LD (DE),A
        INC DE
        LD B,11
DI3:    LD A,(HL)
        AND 7Fh
        LD (DE),A
        INC HL
        INC DE
        DJNZ DI3
        XOR A
        LD (SFCB+12),A
        LD (SFCB+14),A
        LD DE,SFCB
        LD C,35
        CALL BDOS
        LD A,(DCOUNT)
        OR A
        JR NZ,DI4
        LD A,(CURX)
        OR A
        CALL NZ,CRLF
        LD A,(DDRIVE)
        ADD A,'A'
        CALL PUTCH
        CALL PRINTS
        DB ": ",0
        JR DI5
DI4:    CALL PRINTS
        DB " : ",0
DI5:    LD HL,SFCB+1
        LD B,8
        CALL PUTN
        LD A,' '
        CALL PUTCH
        LD B,3
        CALL PUTN
        LD HL,(FSK)
        CALL PDEC4
        LD A,'K'
        CALL PUTCH
        LD A,1
        LD (DFOUND),A
        LD HL,DCOUNT
        INC (HL)
        LD A,(HL)
        CP DIRROW
        JR C,DI6
        LD (HL),0
DI6:    LD C,18
        JP DI2
DI7:    LD A,(DFOUND)
        OR A
        JP NZ,CPROMPT
CNOFILE:
        CALL PRINTS
        DB "NO FILE",0
        JP CPROMPT

; ---- ERA [d:]afn ----
CERA:   CALL ARG1
        LD A,(FCB1+1)
        CP ' '
        JP Z,CERR
        LD A,C
        CP 11
        JR NZ,ER1
        CALL PRINTS
        DB "ALL (Y/N)?",0
        CALL GETLINE
        LD A,(CBUF+2)
        CP 'Y'
        JP NZ,CPROMPT
ER1:    LD DE,FCB1
        LD C,19
        CALL BDOS
        INC A
        JP NZ,CPROMPT
        JR CNOFILE

; ---- TYPE [d:]ufn ----
; A key stops the listing.
CTYPE:  CALL ARG1UFN
        LD DE,FCB1
        LD C,15
        CALL BDOS
        INC A
        JR Z,CNOFILE
        LD DE,TBUF
        LD C,26
        CALL BDOS
TY1:    LD DE,FCB1
        LD C,20
        CALL BDOS
        OR A
        JP NZ,CPROMPT
        LD HL,TBUF
        LD B,128
TY2:    LD A,(HL)
        CP 1Ah
        JP Z,CPROMPT
        CALL PUTCH
        INC HL
        DJNZ TY2
        LD C,11
        CALL BDOS
        OR A
        JR Z,TY1
        CALL B_CONIN
        JP CPROMPT

; ---- SAVE n [d:]ufn ----
; n pages of 256 bytes from 0100h.
CSAVE:  LD HL,(CTAIL)
        CALL GETDEC
        JP C,CERR
        LD (SAVCNT),DE
        LD (CTAIL),HL
        CALL ARG1UFN
        LD DE,FCB1
        LD C,19
        CALL BDOS
        LD DE,FCB1
        LD C,22
        CALL BDOS
        INC A
        JR Z,CNOSPC
        LD HL,(SAVCNT)
        ADD HL,HL
        LD (SAVCNT),HL  ; records
        LD HL,0100h
        LD (SAVADR),HL
SV1:    LD HL,(SAVCNT)
        LD A,H
        OR L
        JR Z,SV2
        DEC HL
        LD (SAVCNT),HL
        LD DE,(SAVADR)
        LD C,26
        CALL BDOS
        LD DE,FCB1
        LD C,21
        CALL BDOS
        OR A
        JR NZ,SV3
        LD HL,(SAVADR)
        LD DE,128
        ADD HL,DE
        LD (SAVADR),HL
        JR SV1
SV2:    CALL SVCLOSE
        INC A
        JP NZ,CPROMPT
        JR CNOSPC
SV3:    CALL SVCLOSE    ; what was written stays
CNOSPC: CALL PRINTS
        DB "NO SPACE",0
        JP CPROMPT
SVCLOSE:
        LD DE,TBUF
        LD C,26
        CALL BDOS
        LD DE,FCB1
        LD C,16
        JP BDOS

; ---- REN [d:]new=[d:]old ----
CREN:   LD HL,(CTAIL)
        LD DE,SFCB
        CALL PARSE      ; the new name
        OR A
        JP NZ,CERR
        LD A,(SFCB+1)
        CP ' '
        JP Z,CERR
        LD A,(HL)
        CP '='
        JR Z,RE1
        CP '_'
        JP NZ,CERR
RE1:    INC HL
        LD DE,FCB1
        CALL PARSE      ; the old name
        OR A
        JP NZ,CERR
        LD A,(FCB1+1)
        CP ' '
        JP Z,CERR
        LD A,(SFCB)     ; one drive for both
        LD B,A
        LD A,(FCB1)
        OR A
        JR NZ,RE2
        LD A,B
        LD (FCB1),A
        JR RE3
RE2:    LD C,A
        LD A,B
        OR A
        JR Z,RE4
        CP C
        JP NZ,CERR
RE4:    LD A,C
        LD (SFCB),A
RE3:    LD DE,SFCB
        LD C,17
        CALL BDOS
        INC A
        JR NZ,RE5
        LD HL,SFCB
        LD DE,FCB2
        LD BC,16
        LDIR
        LD DE,FCB1
        LD C,23
        CALL BDOS
        INC A
        JP NZ,CPROMPT
        JP CNOFILE
RE5:    CALL PRINTS
        DB "FILE EXISTS",0
        JP CPROMPT

; ---- USER n ----
CUSER:  LD HL,(CTAIL)
        CALL GETDEC
        JP C,CERR
        LD A,E
        CP 16
        JP NC,CERR
        PUSH AF
        LD C,32
        CALL BDOS
        POP AF
        RLCA
        RLCA
        RLCA
        RLCA
        LD B,A
        LD A,(0004h)
        AND 0Fh
        OR B
        LD (0004h),A
        JP CPROMPT

; ---- helpers ----
; The tail's first name into FCB1 (A and C = its number of '?').
ARG1:   LD HL,(CTAIL)
        LD DE,FCB1
        CALL PARSE
        LD C,A
        RET

; The same, for a command that needs one file without wildcards.
ARG1UFN:
        CALL ARG1
        OR A
        JP NZ,CERR
        LD A,(FCB1+1)
        CP ' '
        JP Z,CERR
        XOR A
        LD (FCB1+32),A
        RET

; A = the drive FCB1 names, or the current one.
ARGDRV: LD A,(FCB1)
        DEC A
        RET P
        LD A,(0004h)
        AND 0Fh
        RET

; The file name at HL into the FCB at DE: drive (0 none, 1..16 for A..P), name and type in blanks,
; extent, s1, s2 and record count 0; '*' fills the rest of its field with '?'. HL = after the name,
; A = the number of '?' in it.
PARSE:  PUSH DE
        POP IX
        PUSH DE
        XOR A
        LD (DE),A
        INC DE
        LD B,11
        LD A,' '
PA1:    LD (DE),A
        INC DE
        DJNZ PA1
        XOR A
        LD B,4
PA2:    LD (DE),A
        INC DE
        DJNZ PA2
        CALL SKIPBL
        OR A
        JR Z,PA4
        INC HL
        LD A,(HL)
        DEC HL
        CP ':'
        JR NZ,PA3
        LD A,(HL)
        SUB 'A'
        CP 16
        JR NC,PA3
        INC A
        LD (IX+0),A
        INC HL
        INC HL
PA3:    POP DE
        PUSH DE
        INC DE
        LD B,8
        CALL PFIELD
        LD A,(HL)
        CP '.'
        JR NZ,PA4
        INC HL
        POP DE
        PUSH DE
        LD A,E
        ADD A,9
        LD E,A
        JR NC,PA3a
        INC D
PA3a:   LD B,3
        CALL PFIELD
PA4:    POP DE
        INC DE
        LD BC,11*256+0
PA5:    LD A,(DE)
        CP '?'
        JR NZ,PA6
        INC C
PA6:    INC DE
        DJNZ PA5
        LD A,C
        RET

; Up to B characters from HL into the field at DE, to the next delimiter; '*' fills the rest of the
; field with '?', and characters beyond the field are skipped.
PFIELD: LD A,(HL)
        CALL DELIM
        RET Z
        INC HL
        CP '*'
        JR Z,PF2
        INC B
        DEC B
        JR Z,PFIELD
        LD (DE),A
        INC DE
        DEC B
        JR PFIELD
PF2:    INC B
        DEC B
        JR Z,PFIELD
PF3:    LD A,'?'
        LD (DE),A
        INC DE
        DJNZ PF3
        JR PFIELD

; Z when A ends a file name.
DELIM:  OR A
        RET Z
        CP ' '
        RET Z
        CP '='
        RET Z
        CP '_'
        RET Z
        CP '.'
        RET Z
        CP ':'
        RET Z
        CP ';'
        RET Z
        CP '<'
        RET Z
        CP '>'
        RET

SKIPBL: LD A,(HL)
        CP ' '
        RET NZ
        INC HL
        JR SKIPBL

; A decimal number (0..255) at HL into DE, HL after it; carry when there is none or it is too big.
GETDEC: CALL SKIPBL
        LD DE,0
        CALL DIGIT
        RET C
GD1:    LD A,E          ; E = E * 10 + the digit
        CP 26
        JR NC,GD2
        ADD A,A
        LD B,A
        ADD A,A
        ADD A,A
        ADD A,B
        ADD A,C
        JR C,GD2
        LD E,A
        INC HL
        CALL DIGIT
        JR NC,GD1
        LD A,(HL)
        CALL DELIM
        RET Z
GD2:    SCF
        RET
; C = the digit at HL; carry when there is none.
DIGIT:  LD A,(HL)
        SUB '0'
        RET C
        CP 10
        CCF
        RET C
        LD C,A
        RET

UPPER:  CP 'a'
        RET C
        CP 'z'+1
        RET NC
        SUB 20h
        RET

; B characters from HL.
PUTN:   LD A,(HL)
        CALL PUTCH
        INC HL
        DJNZ PUTN
        RET

; HL in decimal, right-aligned in four columns.
PDEC4:  LD B,' '        ; B: what stands for a leading zero
        LD DE,1000
        CALL PD1
        LD DE,100
        CALL PD1
        LD DE,10
        CALL PD1
        LD A,L
        ADD A,'0'
        JR PUTCH
PD1:    LD A,'0'-1
PD2:    INC A
        OR A
        SBC HL,DE
        JR NC,PD2
        ADD HL,DE
        CP '0'
        JR NZ,PD3
        LD A,B
        JR PUTCH
PD3:    LD B,'0'
        JR PUTCH

; Prints the zero-terminated text that follows the CALL.
PRINTS: EX (SP),HL
PS1:    LD A,(HL)
        INC HL
        OR A
        JR Z,PS2
        CALL PUTCH
        JR PS1
PS2:    EX (SP),HL
        RET

CRLF:   LD A,13
        CALL PUTCH
        LD A,10
PUTCH:  PUSH BC
        LD C,A
        CALL PUTC
        POP BC
        RET
