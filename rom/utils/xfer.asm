; XFER: receives a file from the serial line, sent as Intel HEX (as the monitor's L takes it).
;   XFER [d:]name.typ
; What is already waiting on the line when XFER starts is thrown away (after power-on the line holds
; the start-up program for L): send the file once XFER says it is waiting. The emulated line keeps
; every byte until it is read, so no handshake is needed.
; A data record's address is its offset in the file plus the first data record's address: 0 for a
; file turned into HEX with objcopy -I binary -O ihex, 0100h for a program made for L. Extended
; segment (02) and linear (04) address records reach past 64 KB. The records come in rising order; a
; gap between two is filled with zeros. The end record (01) ends the file, whose last record is
; filled up with Ctrl+Z. Until then the file is NAME.$$$: an error or a key removes it, and an old
; file of the name is replaced only by a complete one.
; Messages end in the HEX record's number, as L's do.

        ORG 0100h
        LD (ENTRYSP),SP
        LD SP,STACK
        CALL GETTAIL
        LD DE,DFCB
        CALL GETFILE
        JP C,EUSAGE
        CALL SKIPBL
        OR A
        JP NZ,EUSAGE
        LD A,(DFCB)
        OR A
        JR NZ,X1
        LD C,F_CURDSK
        CALL SYS
        INC A
        LD (DFCB),A
X1:     ; the serial line: 8 bits, receiver and transmitter on, from either state of the interface
        LD A,8Eh
        OUT (P_SCTL),A
        LD A,05h
        OUT (P_SCTL),A
        LD HL,0
X2:     IN A,(P_SCTL)
        AND 02h
        JR Z,X3
        IN A,(P_SDATA)
        INC HL
        JR X2
X3:     LD A,H
        OR L
        JR Z,X4
        LD B,1
        CALL PDECW
        CALL PRTI
        DB " bytes waiting on the serial line were thrown away",13,10,0
X4:     ; NAME.$$$, new and empty
        LD HL,DFCB
        LD DE,TFCB
        CALL TMPFCB
        LD C,F_DELETE
        CALL SYS
        LD C,F_MAKE
        CALL SYS
        CP 0FFh
        LD HL,ERR_DIR
        JP Z,FAIL0
        CALL PRTI
        DB "Waiting for ",0
        LD HL,DFCB
        CALL PRSPEC
        CALL PRTI
        DB " as Intel HEX (a key aborts)",13,10,0
        LD HL,0
        LD (RECNUM),HL
        LD (NEXT),HL
        XOR A
        LD (NEXT+2),A
        LD (NEXT+3),A
        LD (OPOS),A
        LD (MARKS),A
        LD (HAVEBASE),A
        LD HL,EXT
        CALL ZERO32
; One record.
REC:    LD HL,(RECNUM)
        INC HL
        LD (RECNUM),HL
R1:     CALL SERIN
        CP ':'
        JR Z,R2
        CP ' '+1
        JR C,R1         ; line ends and blanks between records
        LD HL,ERR_COLON
        JP FAIL
R2:     XOR A
        LD (SUM),A
        CALL GETBYTE
        LD (RLEN),A
        CALL GETBYTE
        LD (RADDR+1),A
        CALL GETBYTE
        LD (RADDR),A
        CALL GETBYTE
        LD (RTYPE),A
        LD A,(RLEN)
        LD B,A
        LD HL,RDATA
        OR A
        JR Z,R4
R3:     PUSH BC
        PUSH HL
        CALL GETBYTE
        POP HL
        POP BC
        LD (HL),A
        INC HL
        DJNZ R3
R4:     CALL GETBYTE
        LD A,(SUM)
        OR A
        LD HL,ERR_SUM
        JP NZ,FAIL
        LD A,'.'
        CALL PUTCH
        LD HL,MARKS
        INC (HL)
        LD A,(HL)
        CP 60
        JR C,R5
        LD (HL),0
        CALL CRLF
R5:     LD A,(RTYPE)
        OR A
        JR Z,DATA
        DEC A
        JP Z,EOF
        DEC A
        JR Z,SEGMENT
        DEC A
        JR Z,REC        ; 03: a start address, not needed
        DEC A
        JR Z,LINEAR
        DEC A
        JR Z,REC        ; 05: the same
        LD HL,ERR_TYPE
        JP FAIL

; 02: the segment * 16; 04: the upper 16 bits.
SEGMENT:
        CALL ADDRWORD
        LD HL,EXT
        CALL ZERO32
        LD B,4
SG1:    SLA E
        RL D
        RL (HL)
        DJNZ SG1        ; EXT+2 holds the segment's top nibble
        LD A,(HL)
        LD (EXT+2),A
        LD (HL),0
        LD (EXT),DE
        JP REC
LINEAR: CALL ADDRWORD
        LD HL,0
        LD (EXT),HL
        LD (EXT+2),DE
        JP REC

; DE = the word of an address record.
ADDRWORD:
        LD A,(RLEN)
        CP 2
        LD HL,ERR_LEN
        JP NZ,FAIL
        LD A,(RDATA)
        LD D,A
        LD A,(RDATA+1)
        LD E,A
        RET

; 00: data at the file offset EXT + address - BASE.
DATA:   LD A,(RLEN)
        OR A
        JP Z,REC
        LD HL,(RADDR)
        LD (ADDR),HL
        LD HL,0
        LD (ADDR+2),HL
        LD HL,ADDR
        LD DE,EXT
        CALL ADD32
        LD A,(HAVEBASE)
        OR A
        JR NZ,DA1
        INC A
        LD (HAVEBASE),A
        LD HL,ADDR
        LD DE,BASE
        LD BC,4
        LDIR
DA1:    LD HL,ADDR
        LD DE,BASE
        CALL SUB32
        LD HL,ERR_ORDER
        JP C,FAIL       ; below the first record
        LD A,(ADDR+3)   ; a CP/M file has 8 MB at most
        OR A
        JR NZ,DA2
        LD A,(ADDR+2)
        CP 80h
        JR C,DA3
DA2:    LD HL,ERR_RANGE
        JP FAIL
DA3:    LD HL,ADDR
        LD DE,NEXT
        CALL SUB32
        LD HL,ERR_ORDER
        JP C,FAIL       ; before what is written already
DA4:    LD HL,ADDR      ; a gap: zeros
        CALL ISZERO
        JR Z,DA5
        XOR A
        CALL PUTB
        LD HL,ADDR
        LD DE,ONE
        CALL SUB32
        JR DA4
DA5:    LD HL,RDATA
        LD A,(RLEN)
        LD B,A
DA6:    LD A,(HL)
        INC HL
        PUSH HL
        PUSH BC
        CALL PUTB
        POP BC
        POP HL
        DJNZ DA6
        JP REC

; 01: the end. The last record filled, the file closed and renamed over the old one.
EOF:    LD A,(OPOS)
        OR A
        JR Z,EF2
        LD HL,(NEXT)    ; the size goes without the filling
        PUSH HL
        LD HL,(NEXT+2)
        PUSH HL
EF1:    LD A,EOFCH
        CALL PUTB
        LD A,(OPOS)
        OR A
        JR NZ,EF1
        POP HL
        LD (NEXT+2),HL
        POP HL
        LD (NEXT),HL
EF2:    LD DE,TFCB
        LD C,F_CLOSE
        CALL SYS
        CP 0FFh
        LD HL,ERR_CLOSE
        JP Z,FAIL
        ; an old file: not a read-only one
        LD HL,DFCB
        LD DE,SFCB
        CALL NEWFCB
        LD HL,DIRBF
        LD C,F_FIRST
        CALL SYSDMA
        CP 0FFh
        JR Z,EF4
        RRCA
        RRCA
        RRCA
        LD E,A
        LD D,0
        LD HL,DIRBF+9
        ADD HL,DE
        BIT 7,(HL)
        LD HL,ERR_RO
        JP NZ,FAIL
        LD DE,SFCB
        LD C,F_DELETE
        CALL SYS
EF4:    LD HL,DFCB
        LD DE,TFCB+16
        LD BC,12
        LDIR
        LD DE,TFCB
        LD C,F_RENAME
        CALL SYS
        CALL CRLF
        LD HL,(RECNUM)
        LD B,1
        CALL PDECW
        CALL PRTI
        DB " records read, ",0
        LD HL,(NEXT)
        LD A,(NEXT+2)
        CALL PDEC24
        CALL PRTI
        DB " bytes written to ",0
        LD HL,DFCB
        CALL PRSPEC
        CALL CRLF
        JP DONE

; A into the file.
PUTB:   LD C,A
        LD A,(OPOS)
        LD E,A
        LD D,0
        LD HL,OBUF
        ADD HL,DE
        LD (HL),C
        INC A
        AND 7Fh
        LD (OPOS),A
        LD HL,NEXT      ; less than 8 MB: three bytes count
        INC (HL)
        JR NZ,PB1
        INC HL
        INC (HL)
        JR NZ,PB1
        INC HL
        INC (HL)
PB1:    OR A
        RET NZ
        CALL GETKEY     ; a record is complete
        OR A
        JP NZ,ABORT
        LD HL,OBUF
        LD DE,TFCB
        LD C,F_WRITE
        CALL SYSDMA
        OR A
        RET Z
        LD HL,ERR_DIR
        DEC A
        JP Z,FAIL
        LD HL,ERR_FULL
        JP FAIL

; A = the next byte of the line; a key pressed meanwhile aborts.
SERIN:  IN A,(P_SCTL)
        AND 02h
        JR NZ,SE1
        CALL GETKEY
        OR A
        JR Z,SERIN
        JP ABORT
SE1:    IN A,(P_SDATA)
        RET

; Two hex digits from the line into A, added to the record's sum.
GETBYTE:
        CALL GETDIG
        RLCA
        RLCA
        RLCA
        RLCA
        LD C,A
        PUSH BC
        CALL GETDIG
        POP BC
        OR C
        LD C,A
        LD A,(SUM)
        ADD A,C
        LD (SUM),A
        LD A,C
        RET
GETDIG: CALL SERIN
        CALL UPCASE
        SUB '0'
        CP 10
        RET C
        SUB 'A'-'0'-10
        CP 10
        JR C,GD1
        CP 16
        RET C
GD1:    LD HL,ERR_DIGIT
        JR FAIL

; 32-bit values at HL (and DE): (HL) += (DE); (HL) -= (DE) with carry on a borrow; zero; Z if zero.
ADD32:  LD B,4
        OR A
A32:    LD A,(DE)
        ADC A,(HL)
        LD (HL),A
        INC HL
        INC DE
        DJNZ A32
        RET
SUB32:  LD B,4
        OR A
S32:    LD A,(HL)
        EX DE,HL
        SBC A,(HL)
        EX DE,HL
        LD (HL),A
        INC HL
        INC DE
        DJNZ S32
        RET
ZERO32: LD B,4
Z32:    LD (HL),0
        INC HL
        DJNZ Z32
        RET
ISZERO: LD A,(HL)
        INC HL
        OR (HL)
        INC HL
        OR (HL)
        INC HL
        OR (HL)
        RET

; A:HL in decimal.
PDEC24: LD E,A
        LD D,0          ; digits on the stack
PD24A:  PUSH DE
        LD B,24
        XOR A
PD24B:  ADD HL,HL
        RL E
        RLA
        CP 10
        JR C,PD24C
        SUB 10
        INC L
PD24C:  DJNZ PD24B
        POP BC          ; B: the digits so far
        PUSH AF
        LD D,B
        INC D
        LD A,H
        OR L
        OR E
        JR NZ,PD24A
PD24D:  POP AF
        ADD A,'0'
        CALL PUTCH
        DEC D
        JR NZ,PD24D
        RET

ABORT:  LD HL,ERR_ABORT
; The message at HL and the record's number; NAME.$$$ removed.
FAIL:   PUSH HL
        CALL CRLF
        POP HL
        CALL PRSTR
        CALL PRTI
        DB " in record ",0
        LD HL,(RECNUM)
        LD B,1
        CALL PDECW
        CALL CRLF
        LD DE,TFCB
        LD C,F_CLOSE
        CALL SYS
        LD C,F_DELETE
        CALL SYS
        JR DONE
EUSAGE: LD HL,ERR_USAGE
FAIL0:  CALL PRSTR
        CALL CRLF
DONE:   LD SP,(ENTRYSP)
        RET

ERR_USAGE: DB "?Usage: XFER d:name.typ",0
ERR_COLON: DB "?Record does not start with ':'",0
ERR_SUM:   DB "?Checksum error",0
ERR_TYPE:  DB "?Unknown record type",0
ERR_LEN:   DB "?Bad length of an address record",0
ERR_DIGIT: DB "?Bad hex digit",0
ERR_ORDER: DB "?Address below the data before it",0
ERR_RANGE: DB "?Address past 8 MB",0
ERR_DIR:   DB "?Directory full",0
ERR_FULL:  DB "?Disk full",0
ERR_CLOSE: DB "?Cannot close the file",0
ERR_RO:    DB "?The file is read-only",0
ERR_ABORT: DB "?Aborted",0
ONE:       DB 1,0,0,0

        INCLUDE "layout.inc"
        INCLUDE "util.inc"

ENTRYSP: DW 0
RECNUM: DW 0
SUM:    DB 0
RLEN:   DB 0
RTYPE:  DB 0
RADDR:  DW 0
MARKS:  DB 0
OPOS:   DB 0
HAVEBASE: DB 0
EXT:    DS 4
BASE:   DS 4
ADDR:   DS 4
NEXT:   DS 4
BSS     EQU $
DFCB    EQU BSS
TFCB    EQU DFCB+36
SFCB    EQU TFCB+36
DIRBF   EQU SFCB+36
OBUF    EQU DIRBF+128
RDATA   EQU OBUF+128    ; 255
LINE    EQU RDATA+256
STACK   EQU LINE+128+128
