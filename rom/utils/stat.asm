; STAT: the room left on the drives, the files' sizes and attributes, the drives' parameters.
;   STAT                      each logged-in drive: "A: R/W, Space: 366k", then the current
;                             drive's "Bytes Remaining On A: 366k"
;   STAT d:                   "Bytes Remaining On B: 686k"
;   STAT [d:]afn [$S]         the matching files, their records, K, extents and access (with $S
;                             their size in records as function 35 gives it), then the room left
;   STAT [d:]afn $R/O|$R/W|$SYS|$DIR   sets the attribute of every matching file
;   STAT d:=R/O               the drive read-only until the next warm boot
;   STAT [d:]DSK:             the drive's parameters (every logged-in drive without d:)
;   STAT [d:]USR:             the current user and the users that hold files on the drive
;   STAT DEV:, STAT VAL:      the device assignments (IOBYTE), the forms STAT takes
; STAT returns to the CCP without a warm boot, which would make a read-only drive writable again,
; so it keeps below the CCP's room under the BDOS, as CP/M programs that return must.

        ORG 0100h
        LD (ENTRYSP),SP
        LD SP,STACK
        LD C,F_CURDSK
        CALL SYS
        LD (CURDRV),A
        LD HL,(TOPMEM)
        LD DE,-0800h    ; the CCP's room
        ADD HL,DE
        LD (MEMTOP),HL
        CALL GETTAIL
        OR A
        JP Z,ALLDRV
        LD DE,FSPEC
        CALL GETSPEC
        LD A,(SPFLG)
        LD (FLG),A
        CALL SKIPBL
        LD A,(FLG)
        BIT 3,A         ; SP_DEV
        JP NZ,DEVFORM
        BIT 1,A         ; SP_NAM
        JP NZ,FILES
        BIT 0,A         ; SP_DRV
        JP Z,EDELIM
        CALL SKIPBL
        OR A
        JR Z,REMAIN
        CP '='
        JP NZ,EDELIM
        ; d:=R/O
        INC HL
        CALL SKIPBL
        LD DE,TXT_RO
        CALL WORD
        JP NZ,EASSIGN
        CALL SKIPBL
        OR A
        JP NZ,EASSIGN
        CALL SELSPEC
        LD C,F_WRPROT
        CALL SYS
        JP DONE

; Bytes Remaining On d: nnnk
REMAIN: CALL SELSPEC
        CALL PRREMAIN
        JP DONE

; Every logged-in drive: d: R/W, Space: nnnk; then Bytes Remaining On the current drive
ALLDRV: LD C,F_LOGIN
        CALL SYSW
        LD (VECTOR),HL
        XOR A
AD1:    LD (DRIVE),A
        LD HL,(VECTOR)
        SRL H
        RR L
        LD (VECTOR),HL
        JR NC,AD2
        LD E,A
        LD C,F_SELDSK
        CALL SYS
        CALL PRDRIVE
        CALL PRTI
        DB ": ",0
        CALL PRACCESS
        CALL PRTI
        DB ", Space: ",0
        CALL FREEK
        CALL PRK
        CALL CRLF
AD2:    LD A,(DRIVE)
        INC A
        CP 16
        JR C,AD1
        ; and, as STAT d: says it, the room on the current drive
        LD A,(CURDRV)
        LD (DRIVE),A
        LD E,A
        LD C,F_SELDSK
        CALL SYS
        CALL PRREMAIN
        JP DONE

; Devices: DSK:, USR:, DEV:, VAL:.
DEVFORM:
        CALL SKIPBL
        OR A
        JP NZ,EDELIM
        LD HL,DEVTAB
DF1:    LD A,(HL)
        OR A
        JP Z,EDELIM
        LD DE,FSPEC+1
        LD B,3
        PUSH HL
DF2:    LD A,(DE)
        CP (HL)
        JR NZ,DF3
        INC HL
        INC DE
        DJNZ DF2
        LD E,(HL)
        INC HL
        LD D,(HL)
        POP HL
        EX DE,HL
        JP (HL)
DF3:    POP HL
        LD DE,5
        ADD HL,DE
        JR DF1
DEVTAB: DB "DSK"
        DW DSKFORM
        DB "USR"
        DW USRFORM
        DB "DEV"
        DW DEVLIST
        DB "VAL"
        DW VALLIST
        DB 0

; The drive's characteristics: the named drive, or every logged-in one.
DSKFORM:
        LD A,(FLG)
        AND SP_DRV
        JR Z,DK1
        CALL SELSPEC
        CALL DSKONE
        JP DONE
DK1:    LD C,F_LOGIN
        CALL SYSW
        LD (VECTOR),HL
        XOR A
DK2:    LD (DRIVE),A
        LD HL,(VECTOR)
        SRL H
        RR L
        LD (VECTOR),HL
        JR NC,DK3
        LD E,A
        LD C,F_SELDSK
        CALL SYS
        CALL DSKONE
DK3:    LD A,(DRIVE)
        INC A
        CP 16
        JR C,DK2
        JP DONE

; The parameters of the current drive (DRIVE).
DSKONE: CALL GETDPB
        CALL PRTI
        DB "    ",0
        CALL PRDRIVE
        CALL PRTI
        DB ": Drive Characteristics",13,10,0
        ; records: (DSM+1) * (BLM+1)
        LD HL,(DPB_DSM)
        INC HL
        LD A,(DPB_BLM)
        INC A
        LD B,A
        LD DE,0
DK4:    EX DE,HL
        ADD HL,DE
        EX DE,HL
        DJNZ DK4
        EX DE,HL
        CALL PRNUM
        CALL PRTI
        DB "128 Byte Record Capacity",13,10,0
        LD HL,(DPB_DSM)
        INC HL
        CALL BLKTOK
        CALL PRNUM
        CALL PRTI
        DB "Kilobyte Drive  Capacity",13,10,0
        LD HL,(DPB_DRM)
        INC HL
        CALL PRNUM
        CALL PRTI
        DB "32  Byte Directory Entries",13,10,0
        LD HL,(DPB_CKS)
        BIT 7,H         ; a fixed drive checks nothing
        JR Z,DK5
        LD HL,0
DK5:    ADD HL,HL
        ADD HL,HL
        CALL PRNUM
        CALL PRTI
        DB "Checked  Directory Entries",13,10,0
        LD A,(DPB_EXM)
        INC A
        LD H,A          ; (EXM+1) * 128
        LD L,0
        SRL H
        RR L
        CALL PRNUM
        CALL PRTI
        DB "Records/ Extent",13,10,0
        LD A,(DPB_BLM)
        INC A
        LD L,A
        LD H,0
        CALL PRNUM
        CALL PRTI
        DB "Records/ Block",13,10,0
        LD HL,(DPB_SPT)
        CALL PRNUM
        CALL PRTI
        DB "Sectors/ Track",13,10,0
        LD HL,(DPB_OFF)
        CALL PRNUM
        CALL PRTI
        DB "Reserved  Tracks",13,10,0
        RET

; "nnnnn: "
PRNUM:  LD B,5
        CALL PDECW
        CALL PRTI
        DB ": ",0
        RET

; The current user, and the users that hold files on the drive.
USRFORM:
        CALL SELSPEC
        CALL PRTI
        DB "Active User : ",0
        LD C,F_USER
        LD E,0FFh
        CALL SYS
        CALL PDECA
        CALL CRLF
        CALL PRTI
        DB "Active Files:",0
        LD HL,0
        LD (VECTOR),HL
        LD A,'?'        ; every entry of the drive, free ones too
        LD (FCB),A
        LD C,F_FIRST
UF1:    LD DE,FCB
        LD HL,DIRBF
        CALL SYSDMA
        CP 0FFh
        JR Z,UF2
        CALL ENTRY
        LD A,(HL)
        CP 16
        JR NC,UF3
        LD B,A
        INC B
        LD HL,0
        SCF
UF4:    ADC HL,HL
        OR A
        DJNZ UF4
        LD DE,(VECTOR)
        LD A,L
        OR E
        LD E,A
        LD A,H
        OR D
        LD D,A
        LD (VECTOR),DE
UF3:    LD C,F_NEXT
        JR UF1
UF2:    LD HL,(VECTOR)
        XOR A
UF5:    SRL H
        RR L
        JR NC,UF6
        PUSH AF
        LD A,' '
        CALL PUTCH
        POP AF
        PUSH AF
        CALL PDECA
        POP AF
UF6:    INC A
        CP 16
        JR C,UF5
        CALL CRLF
        JP DONE

; The device assignments of the IOBYTE.
DEVLIST:
        LD C,F_GETIOB
        CALL SYS
        LD C,A
        LD HL,LDEVS     ; CON: RDR: PUN: LST:, two bits each from bit 0
        LD B,4
DVL1:    PUSH BC
        PUSH HL
        CALL PRSTR      ; "CON: is "
        LD A,C
        AND 3
        ADD A,A
        ADD A,A
        ADD A,A
        LD E,A
        LD D,0
        ADD HL,DE
        CALL PRSTR      ; the physical device
        CALL CRLF
        POP HL
        LD DE,9+32
        ADD HL,DE
        POP BC
        SRL C
        SRL C
        DJNZ DVL1
        JP DONE
LDEVS:  DB "CON: is ",0,"TTY:",0,0,0,0,"CRT:",0,0,0,0,"BAT:",0,0,0,0,"UC1:",0,0,0,0
        DB "RDR: is ",0,"TTY:",0,0,0,0,"PTR:",0,0,0,0,"UR1:",0,0,0,0,"UR2:",0,0,0,0
        DB "PUN: is ",0,"TTY:",0,0,0,0,"PTP:",0,0,0,0,"UP1:",0,0,0,0,"UP2:",0,0,0,0
        DB "LST: is ",0,"TTY:",0,0,0,0,"CRT:",0,0,0,0,"LPT:",0,0,0,0,"UL1:",0,0,0,0

VALLIST:
        CALL PRTI
        DB "Temp R/O Disk: d:=R/O",13,10
        DB "Set Indicator: d:filename.typ $R/O $R/W $SYS $DIR",13,10
        DB "Disk Status  : DSK: d:DSK:",13,10
        DB "User Status  : USR: d:USR:",13,10
        DB "Iobyte Status: DEV:",13,10
        DB "File Sizes   : d:filename.typ $S",13,10,0
        JP DONE

; Files: STAT [d:]afn [$S | $R/O | $R/W | $SYS | $DIR]
FILES:  CALL SKIPBL
        OR A
        JR Z,FS2
        CP '$'
        JP NZ,EDELIM
        INC HL
        LD DE,INDTAB
        LD B,1
FS1:    PUSH HL
        PUSH BC
        CALL WORD
        POP BC
        JR Z,FS3
        POP HL
        EX DE,HL        ; the next word of the table
FS4:    LD A,(HL)
        INC HL
        OR A
        JR NZ,FS4
        EX DE,HL
        INC B
        LD A,(DE)
        OR A
        JR NZ,FS1
        JP EINDIC
FS3:    POP AF          ; the text's position before the word
        CALL SKIPBL
        OR A
        JP NZ,EINDIC
        LD A,B
        LD (INDIC),A
FS2:    CALL SELSPEC
        CALL SCAN
        LD HL,(NFILES)
        LD A,H
        OR L
        JR NZ,FS5
        CALL PRTI
        DB "File Not Found",13,10,0
        JP DONE
FS5:    LD A,(INDIC)
        CP 2
        JP NC,SETIND
        ; the table
        OR A
        JR Z,FS6
        CALL PRTI
        DB " Size",0
FS6:    CALL PRTI
        DB " Recs  Bytes  Ext Acc",13,10,0
        LD HL,FREE
        LD BC,(NFILES)
FS7:    PUSH BC
        PUSH HL
        LD (CUR),HL
        LD A,(INDIC)
        OR A
        JR Z,FS8
        CALL SETFCB     ; $S: the size function 35 gives
        LD DE,FCB
        LD C,F_SIZE
        CALL SYS
        LD HL,(FCB+33)
        LD B,5
        CALL PDECW
FS8:    LD IX,(CUR)
        LD L,(IX+T_RECS)
        LD H,(IX+T_RECS+1)
        LD B,5
        CALL PDECW
        LD L,(IX+T_BLKS)
        LD H,(IX+T_BLKS+1)
        CALL BLKTOK
        LD B,6
        CALL PDECW
        LD A,'k'
        CALL PUTCH
        LD IX,(CUR)
        LD L,(IX+T_EXTS)
        LD H,(IX+T_EXTS+1)
        LD B,5
        CALL PDECW
        LD A,' '
        CALL PUTCH
        LD IX,(CUR)
        LD A,(IX+T_ATTR)
        PUSH AF
        CALL ACCESS
        LD A,' '
        CALL PUTCH
        POP AF
        AND 2           ; a system file in parentheses
        PUSH AF
        LD A,'('
        CALL NZ,PUTCH
        CALL PRDRIVE
        LD A,':'
        CALL PUTCH
        LD HL,(CUR)
        CALL PRFN
        POP AF
        LD A,')'
        CALL NZ,PUTCH
        CALL CRLF
        POP HL
        LD DE,T_SIZE
        ADD HL,DE
        POP BC
        DEC BC
        LD A,B
        OR C
        JP NZ,FS7
        CALL PRREMAIN
        JP DONE

; $R/O, $R/W, $SYS, $DIR on every file of the table: "B:NAME.TYP set to R/O".
SETIND: LD HL,FREE
        LD BC,(NFILES)
SI1:    PUSH BC
        PUSH HL
        LD (CUR),HL
        CALL SETFCB
        LD IX,(CUR)
        LD C,(IX+T_ATTR)
        LD A,(INDIC)
        CP 2
        JR NZ,SI2
        SET 0,C
SI2:    CP 3
        JR NZ,SI3
        RES 0,C
SI3:    CP 4
        JR NZ,SI4
        SET 1,C
SI4:    CP 5
        JR NZ,SI5
        RES 1,C
SI5:    BIT 0,C
        JR Z,SI6
        LD HL,FCB+9
        SET 7,(HL)
SI6:    BIT 1,C
        JR Z,SI7
        LD HL,FCB+10
        SET 7,(HL)
SI7:    LD DE,FCB
        LD C,F_SETATT
        CALL SYS
        CALL PRDRIVE
        LD A,':'
        CALL PUTCH
        LD HL,(CUR)
        CALL PRFN
        CALL PRTI
        DB " set to ",0
        LD A,(INDIC)
        SUB 2
        ADD A,A
        ADD A,A
        LD E,A
        LD D,0
        LD HL,INDNAMES
        ADD HL,DE
        CALL PRSTR
        CALL CRLF
        POP HL
        LD DE,T_SIZE
        ADD HL,DE
        POP BC
        DEC BC
        LD A,B
        OR C
        JR NZ,SI1
        JP DONE
INDTAB: DB "S",0
INDNAMES:
        DB "R/O",0,"R/W",0,"SYS",0,"DIR",0,0
TXT_RO  EQU INDNAMES

; Z when the text at HL begins with the zero-terminated word at DE and the word ends there; HL is
; then after it. Otherwise DE is still inside the word.
WORD:   LD A,(DE)
        OR A
        JR Z,WD1
        CP (HL)
        RET NZ
        INC HL
        INC DE
        JR WORD
WD1:    LD A,(HL)
        JP ISDELIM

; FCB: the current drive's file of the table entry at CUR, the rest zero.
SETFCB: LD HL,FCB
        LD (HL),0
        INC HL
        EX DE,HL
        LD HL,(CUR)
        LD BC,11
        LDIR
        EX DE,HL
        JP ZFCB

; Every directory entry of the current user matching FSPEC, gathered by name into the table at FREE,
; sorted: 11 name bytes, the attributes (bit 0 R/O, bit 1 SYS), records, blocks, entries.
T_ATTR  EQU 11
T_RECS  EQU 12
T_BLKS  EQU 14
T_EXTS  EQU 16
T_SIZE  EQU 18

SCAN:   LD HL,0
        LD (NFILES),HL
        CALL GETDPB
        LD HL,FCB
        LD (HL),0
        INC HL
        EX DE,HL
        LD HL,FSPEC+1
        LD BC,11
        LDIR
        EX DE,HL
        LD (HL),'?'     ; every extent of every module
        INC HL
        LD (HL),0
        INC HL
        LD (HL),'?'
        LD C,F_FIRST
SC1:    LD DE,FCB
        LD HL,DIRBF
        CALL SYSDMA
        CP 0FFh
        RET Z
        CALL ENTRY
        CALL ADDENT
        LD C,F_NEXT
        JR SC1

; HL = the entry A (0-3) of the directory record in DIRBF.
ENTRY:  RRCA
        RRCA
        RRCA
        LD E,A
        LD D,0
        LD HL,DIRBF
        ADD HL,DE
        RET

; The entry at HL into the table.
ADDENT: LD (ENT),HL
        INC HL
        LD DE,FREE
        LD BC,(NFILES)
AE1:    LD A,B
        OR C
        JR Z,AE3
        CALL CMPNAM
        JR Z,AE6
        JR C,AE3
        PUSH HL
        LD HL,T_SIZE
        ADD HL,DE
        EX DE,HL
        POP HL
        DEC BC
        JR AE1
AE3:    ; a new name: the entries from DE on move up to make room
        PUSH HL
        PUSH DE
        LD HL,(NFILES)
        LD B,H
        LD C,L
        LD HL,FREE
        LD DE,T_SIZE
AE4:    LD A,B
        OR C
        JR Z,AE5
        ADD HL,DE
        DEC BC
        JR AE4
AE5:    PUSH HL         ; the table's end
        ADD HL,DE
        LD DE,(MEMTOP)
        OR A
        SBC HL,DE
        JP NC,EFULL
        POP HL
        POP DE
        PUSH DE
        OR A
        SBC HL,DE
        LD B,H          ; the bytes to move
        LD C,L
        ADD HL,DE
        LD A,B
        OR C
        JR Z,AE7
        DEC HL
        LD D,H
        LD E,L
        PUSH BC
        LD BC,T_SIZE
        EX DE,HL
        ADD HL,BC
        EX DE,HL
        POP BC
        LDDR
AE7:    POP DE
        POP HL
        PUSH DE
        LD B,11
AE8:    LD A,(HL)
        AND 7Fh
        LD (DE),A
        INC HL
        INC DE
        DJNZ AE8
        LD B,T_SIZE-11
        XOR A
AE9:    LD (DE),A
        INC DE
        DJNZ AE9
        POP DE
        LD HL,(NFILES)
        INC HL
        LD (NFILES),HL
AE6:    ; DE = the file's table entry: add this directory entry
        LD IX,(ENT)
        LD A,(IX+9)
        RLCA
        AND 1
        LD B,A
        LD A,(IX+10)
        RLCA
        RLCA
        AND 2
        OR B
        EX DE,HL
        PUSH HL
        POP IY
        OR (IY+T_ATTR)
        LD (IY+T_ATTR),A
        LD L,(IY+T_EXTS)
        LD H,(IY+T_EXTS+1)
        INC HL
        LD (IY+T_EXTS),L
        LD (IY+T_EXTS+1),H
        ; blocks: the non-zero allocation bytes, or words on a drive of more than 256 blocks
        LD HL,(DPB_DSM)
        LD A,H
        OR A
        LD B,16
        LD C,1
        JR Z,AE10
        LD B,8
        LD C,2
AE10:   PUSH IX
        POP HL
        LD DE,16
        ADD HL,DE
        LD DE,0
AE11:   LD A,(HL)
        INC HL
        BIT 1,C
        JR Z,AE12
        OR (HL)
        INC HL
AE12:   OR A
        JR Z,AE13
        INC DE
AE13:   DJNZ AE11
        LD L,(IY+T_BLKS)
        LD H,(IY+T_BLKS+1)
        ADD HL,DE
        LD (IY+T_BLKS),L
        LD (IY+T_BLKS+1),H
        ; records: (module * 32 + extent) * 128 + the record count, the largest of the entries
        LD A,(IX+14)
        AND 3Fh
        LD L,A
        LD H,0
        LD B,5
AE14:   ADD HL,HL
        DJNZ AE14
        LD A,(IX+12)
        AND 1Fh
        LD E,A
        LD D,0
        ADD HL,DE
        LD B,7
AE15:   ADD HL,HL
        DJNZ AE15
        LD E,(IX+15)
        ADD HL,DE
        EX DE,HL
        LD L,(IY+T_RECS)
        LD H,(IY+T_RECS+1)
        OR A
        SBC HL,DE
        RET NC
        LD (IY+T_RECS),E
        LD (IY+T_RECS+1),D
        RET

; Compares the entry's name at HL with the table's at DE: Z the same, carry when it comes first.
; Keeps BC, DE, HL.
CMPNAM: PUSH BC
        PUSH DE
        PUSH HL
        LD B,11
CN1:    LD A,(HL)
        AND 7Fh
        EX DE,HL
        CP (HL)
        EX DE,HL
        JR NZ,CN2
        INC HL
        INC DE
        DJNZ CN1
CN2:    POP HL
        POP DE
        POP BC
        RET

; The drive of FSPEC (DRIVE), selected.
SELSPEC:
        LD A,(FSPEC)
        DEC A
        JP P,SS1
        LD A,(CURDRV)
SS1:    LD (DRIVE),A
        LD E,A
        LD C,F_SELDSK
        JP SYS

; The current drive's parameters into DPB_*.
GETDPB: LD C,F_DPB
        CALL SYSW
        LD DE,DPB
        LD BC,15
        LDIR
        RET

; HL = the K free on the current drive: its blocks that the allocation vector shows unused.
FREEK:  CALL GETDPB
        LD C,F_ALVADR
        CALL SYSW
        LD DE,(DPB_DSM)
        INC DE
        LD BC,0
FK1:    LD A,(HL)
        INC HL
        LD (BITS),A
        PUSH HL
        LD L,8
FK2:    LD A,(BITS)
        RLA
        LD (BITS),A
        JR C,FK3
        INC BC
FK3:    DEC DE
        LD A,D
        OR E
        JR Z,FK4
        DEC L
        JR NZ,FK2
        POP HL
        JR FK1
FK4:    POP HL
        LD H,B
        LD L,C
; HL blocks as K.
BLKTOK: PUSH BC
        LD A,(DPB_BSH)
        SUB 3
        JR Z,BK2
        LD B,A
BK1:    ADD HL,HL
        DJNZ BK1
BK2:    POP BC
        RET

; "Bytes Remaining On B: 686k" for the current drive.
PRREMAIN:
        CALL PRTI
        DB "Bytes Remaining On ",0
        CALL PRDRIVE
        CALL PRTI
        DB ": ",0
        CALL FREEK
        CALL PRK
        JP CRLF

; HL and "k".
PRK:    LD B,1
        CALL PDECW
        LD A,'k'
        JP PUTCH

PRDRIVE:
        LD A,(DRIVE)
        ADD A,'A'
        JP PUTCH

; R/O or R/W: the current drive's (PRACCESS), or a file's by bit 0 of A (ACCESS).
PRACCESS:
        LD C,F_ROVEC
        CALL SYSW
        LD A,(DRIVE)
        INC A
PA1:    DEC A
        JR Z,PA2
        SRL H
        RR L
        JR PA1
PA2:    LD A,L
ACCESS: RRCA
        JR C,AC1
        CALL PRTI
        DB "R/W",0
        RET
AC1:    CALL PRTI
        DB "R/O",0
        RET

EDELIM: CALL PRTI
        DB "Bad Delimiter",13,10,0
        JR DONE
EINDIC: CALL PRTI
        DB "Invalid File Indicator",13,10,0
        JR DONE
EASSIGN:
        CALL PRTI
        DB "Invalid Assignment",13,10,0
        JR DONE
EFULL:  CALL PRTI
        DB "Too Many Files",13,10,0
; Back to the CCP on the drive it had.
DONE:   LD A,(CURDRV)
        LD E,A
        LD C,F_SELDSK
        CALL SYS
        LD SP,(ENTRYSP)
        RET

        INCLUDE "util.inc"

ENTRYSP: DW 0
MEMTOP: DW 0
CURDRV: DB 0
DRIVE:  DB 0
FLG:    DB 0
INDIC:  DB 0            ; 0 none, 1 $S, 2 $R/O, 3 $R/W, 4 $SYS, 5 $DIR
VECTOR: DW 0
NFILES: DW 0
CUR:    DW 0
ENT:    DW 0
BITS:   DB 0
DPB:
DPB_SPT: DW 0
DPB_BSH: DB 0
DPB_BLM: DB 0
DPB_EXM: DB 0
DPB_DSM: DW 0
DPB_DRM: DW 0
DPB_AL:  DW 0
DPB_CKS: DW 0
DPB_OFF: DW 0
BSS     EQU $
FSPEC    EQU BSS         ; 12
FCB     EQU FSPEC+12     ; 36
DIRBF   EQU FCB+36      ; 128
LINE    EQU DIRBF+128   ; 128
STACK   EQU LINE+128+256
FREE    EQU STACK
