; BDOS: CALL 0005h with the function in C and the argument in DE (or E). Results come back in A and
; HL, with L = A and B = H as CP/M programs expect. The BDOS runs on its own stack and keeps IX, IY
; and the alternate registers. The BIOS is called through the table at RBIOS, so a program that
; redirects an entry there redirects the BDOS too.

NFUNCS  EQU 41

; BIOS entries as programs see them.
B_CONST EQU RBIOS+6
B_CONIN EQU RBIOS+9
B_CONOUT EQU RBIOS+12
B_LIST  EQU RBIOS+15
B_PUNCH EQU RBIOS+18
B_READER EQU RBIOS+21
B_HOME  EQU RBIOS+24
B_SELDSK EQU RBIOS+27
B_SETTRK EQU RBIOS+30
B_SETSEC EQU RBIOS+33
B_SETDMA EQU RBIOS+36
B_READ  EQU RBIOS+39
B_WRITE EQU RBIOS+42
B_SECTRAN EQU RBIOS+48

CTRLC   EQU 03h
CTRLS   EQU 13h

; Variables.
CURDSK  EQU BDOSV       ; current drive
USRNO   EQU BDOSV+1     ; current user
DMAADR  EQU BDOSV+2
LOGVEC  EQU BDOSV+4     ; drives logged in since the last reset
ROVEC   EQU BDOSV+6     ; drives set read-only
RESEL   EQU BDOSV+8     ; 1: the call selected the FCB's drive, OLDDSK is restored on the way out
OLDDSK  EQU BDOSV+9
SELDRV  EQU BDOSV+10    ; the drive being selected (for the Select error)
CXLT    EQU BDOSV+11    ; the selected drive's translation table, directory buffer, DPB, check and
CDIRBF  EQU BDOSV+13    ; allocation vectors (from its DPH)
CDPB    EQU BDOSV+15
CCSV    EQU BDOSV+17
CALV    EQU BDOSV+19
SPT     EQU BDOSV+21    ; a copy of its DPB
BSH     EQU BDOSV+23
BLM     EQU BDOSV+24
EXM     EQU BDOSV+25
DSM     EQU BDOSV+26
DRM     EQU BDOSV+28
AL0     EQU BDOSV+30
CKS     EQU BDOSV+32
OFF     EQU BDOSV+34
BIGDSK  EQU BDOSV+36    ; DSM > 255: two bytes a block number in the FCB
DIRIDX  EQU BDOSV+37    ; the directory entry being looked at (FFFFh: before the first)
DIRREC  EQU BDOSV+39    ; the directory record in the buffer (FFFFh: none)
SRCHIDX EQU BDOSV+41    ; search first/next: the last entry returned, the FCB and its drive
SRCHFCB EQU BDOSV+43
SRCHDSK EQU BDOSV+45
SRCHALL EQU BDOSV+46    ; 1: the FCB's drive byte was '?', every entry is returned
SRCHLEN EQU BDOSV+47    ; 12: match the name only; 15: name, extent and module
LOGGING EQU BDOSV+48    ; 1 while a drive is logged in: directory checksums are recorded
RESULT  EQU BDOSV+49
EACHFN  EQU BDOSV+50
ZFILL   EQU BDOSV+52    ; 1: a new block is zero-filled (function 40)
FSK     EQU BDOSV+53    ; function 35 also gives the file's size in K, in whole blocks (for DIR)
SUBHINT EQU BDOSV+55    ; 1: A: may hold $$$.SUB (an entry whose name begins with '$' was seen)
BDOSVEND EQU BDOSV+56
        IF BDOSVEND > RBIOS
        .ERROR the BDOS variables run into the BIOS table
        ENDIF
        IF BDOSSTK > SHARED
        .ERROR the BDOS stack runs into the shared area
        ENDIF

BDOS:   LD (USRSP),SP
        LD SP,BDOSSTK
        PUSH IX
        PUSH IY
        PUSH DE
        POP IX          ; the FCB of the file functions
        LD HL,0FFFFh
        LD (DIRREC),HL  ; the directory is read afresh in every call
        XOR A
        LD (RESEL),A
        LD (ZFILL),A
        LD HL,GOBACK
        PUSH HL         ; SP = BDOSSTK-6 from here: every function may end with JP GOBACK
        LD A,C
        CP NFUNCS
        JR NC,F_NONE
        LD HL,FNTAB
        ADD A,A
        ADD A,L
        LD L,A
        JR NC,BD1
        INC H
BD1:    LD A,(HL)
        INC HL
        LD H,(HL)
        LD L,A
        JP (HL)
F_NONE: XOR A           ; functions 38, 39 and those above 40: nothing, 0
        RET

GOBACK: LD L,A          ; A is the one-byte result
        LD H,0
GOBK2:  LD SP,BDOSSTK-4 ; HL is the result
        LD A,(RESEL)
        OR A
        JR Z,GB1
        PUSH HL
        LD A,(OLDDSK)
        CALL SELECT
        POP HL
GB1:    POP IY
        POP IX
        LD A,L
        LD B,H
        LD SP,(USRSP)
        RET

FNTAB:  DW F_BOOT, F_CONIN, F_CONOUT, F_RDRIN, F_PUNOUT, F_LSTOUT, F_DIRECT, F_GETIOB
        DW F_SETIOB, F_PRINT, F_READLN, F_STATUS, F_VERSION, F_RESET, F_SELDSK, F_OPEN
        DW F_CLOSE, F_SFIRST, F_SNEXT, F_DELETE, F_READ, F_WRITE, F_MAKE, F_RENAME
        DW F_LOGVEC, F_CURDSK, F_SETDMA, F_ALVADR, F_WRPROT, F_ROVEC, F_SETATT, F_DPBADR
        DW F_USER, F_RDRAN, F_WRRAN, F_FSIZE, F_SETRAN, F_RSTDRV, F_NONE, F_NONE
        DW F_WRZF

; ---- console ----
; Output of functions 2 and 9 looks at the keyboard first. A Ctrl+S waiting there stops the output
; until the next key (Ctrl+C then is a warm start; any other key goes on and is used up). Any other
; key is not taken: it stays in the monitor's key ring for the next console input, whether that comes
; through the BDOS or the BIOS. Keeps BC, DE and HL.
PUTCK:  CALL M_KPEEK
        JR C,PUTC
        CP CTRLS
        JR NZ,PUTC
        CALL M_CONIN    ; the Ctrl+S
        CALL M_CONIN    ; the key that goes on
        CP CTRLC
        JP Z,S_WBOOT
; The BIOS console entries, keeping BC, DE and HL.
PUTC:   PUSH HL
        PUSH DE
        PUSH BC
        CALL B_CONOUT
        JR PUTC1
GETC:   PUSH HL
        PUSH DE
        PUSH BC
        CALL B_CONIN
        JR PUTC1
KSTAT:  PUSH HL
        PUSH DE
        PUSH BC
        CALL B_CONST
PUTC1:  POP BC
        POP DE
        POP HL
        RET

F_BOOT: JP S_WBOOT

F_CONIN:
        CALL GETC
        PUSH AF
        LD C,A
        CALL ECHO
        POP AF
        RET

F_CONOUT:
        LD C,E
        CALL PUTCK
        XOR A
        RET

F_RDRIN:
        JP B_READER
F_PUNOUT:
        LD C,E
        CALL B_PUNCH
        XOR A
        RET
F_LSTOUT:
        LD C,E
        CALL B_LIST
        XOR A
        RET
F_GETIOB:
        LD A,(0003h)
        RET
F_SETIOB:
        LD A,E
        LD (0003h),A
        XOR A
        RET

; E = FFh: a key or 0 (no echo); FEh: the status; FDh: wait for a key; any other: print E.
F_DIRECT:
        LD A,E
        CP 0FFh
        JR Z,FD_IN
        CP 0FEh
        JR Z,F_STATUS
        CP 0FDh
        JR Z,GETC
        LD C,E          ; output as it is: no look at the keyboard
        CALL PUTC
        XOR A
        RET
FD_IN:  CALL KSTAT
        OR A
        RET Z
        JR GETC

F_STATUS:
        JR KSTAT

F_VERSION:
        LD HL,0022h     ; CP/M 2.2
        JP GOBK2

; Text at DE up to '$'.
F_PRINT:
        EX DE,HL
FP1:    LD A,(HL)
        CP '$'
        JR Z,FP2
        LD C,A
        CALL PUTCK
        INC HL
        JR FP1
FP2:    XOR A
        RET

; Line input into the buffer at DE: (DE) = room, (DE+1) = length read, text from DE+2. BS and DEL
; erase, Ctrl+X or Ctrl+U clears the line, Ctrl+C on an empty line is a warm start, CR or LF ends.
F_READLN:
        LD H,D
        LD L,E
        LD C,(HL)       ; C = room
        INC HL
        PUSH HL         ; where the length goes
        INC HL
        LD B,0          ; B = length
RL1:    CALL GETC
        CP 13
        JR Z,RLEND
        CP 10
        JR Z,RLEND
        CP 8
        JR Z,RLBS
        CP 7Fh
        JR Z,RLBS
        CP 18h
        JR Z,RLKILL
        CP 15h
        JR Z,RLKILL
        CP CTRLC
        JR NZ,RL2
        LD D,A
        LD A,B
        OR A
        JP Z,S_WBOOT
        LD A,D
RL2:    CP ' '
        JR C,RL1        ; other control keys are not taken
        LD D,A
        LD A,B
        CP C
        JR NC,RL1       ; full: ignored
        LD (HL),D
        INC HL
        INC B
        PUSH BC
        LD C,D
        CALL PUTC
        POP BC
        JR RL1
RLBS:   LD A,B
        OR A
        JR Z,RL1
        DEC HL
        DEC B
        CALL RUBOUT
        JR RL1
RLKILL: LD A,B
        OR A
        JR Z,RL1
        DEC HL
        DEC B
        CALL RUBOUT
        JR RLKILL
RLEND:  POP HL
        LD (HL),B
        LD C,13
        CALL PUTC
        XOR A
        RET

RUBOUT: PUSH BC
        LD C,8
        CALL PUTC
        LD C,' '
        CALL PUTC
        LD C,8
        CALL PUTC
        POP BC
        RET

; Echo of function 1: printable characters and CR, LF, BS, TAB (no screen clearing by a stray FF).
ECHO:   LD A,C
        CP ' '
        JP NC,PUTC
        CP 13
        JP Z,PUTC
        CP 10
        JP Z,PUTC
        CP 8
        JP Z,PUTC
        CP 9
        JP Z,PUTC
        RET

; ---- drives ----
F_RESET:
        CALL B_HOME     ; the BIOS writes out what it holds and forgets it
        LD HL,0
        LD (LOGVEC),HL
        LD (ROVEC),HL
        LD HL,0080h
        LD (DMAADR),HL
        XOR A
        LD (CURDSK),A
        CALL SELECT
        XOR A
        RET

F_SELDSK:
        LD A,E
        CALL SELECT
        XOR A
        RET

F_LOGVEC:
        LD HL,(LOGVEC)
        JP GOBK2

F_CURDSK:
        LD A,(CURDSK)
        RET

F_SETDMA:
        LD (DMAADR),DE
        XOR A
        RET

F_ALVADR:
        CALL CURSEL
        LD HL,(CALV)
        JP GOBK2

F_DPBADR:
        CALL CURSEL
        LD HL,(CDPB)
        JP GOBK2

F_WRPROT:
        CALL SETRO
        XOR A
        RET

F_ROVEC:
        LD HL,(ROVEC)
        JP GOBK2

F_USER: LD A,E
        CP 0FFh
        JR NZ,FU1
        LD A,(USRNO)
        RET
FU1:    AND 0Fh
        LD (USRNO),A
        XOR A
        RET

; DE = the drives to reset: logged out and writable again.
F_RSTDRV:
        CALL B_HOME
        LD A,D
        CPL
        LD D,A
        LD A,E
        CPL
        LD E,A
        LD HL,LOGVEC
        CALL VECAND
        LD HL,ROVEC
        CALL VECAND
        XOR A
        RET
; The drive vector at HL: AND DE (VECAND), OR DE (VECSET), or Z when its bits DE are clear (VECTST).
VECAND: LD A,(HL)
        AND E
        LD (HL),A
        INC HL
        LD A,(HL)
        AND D
        LD (HL),A
        RET
VECSET: LD A,(HL)
        OR E
        LD (HL),A
        INC HL
        LD A,(HL)
        OR D
        LD (HL),A
        RET
VECTST: LD A,(HL)
        AND E
        RET NZ
        INC HL
        LD A,(HL)
        AND D
        RET

; The current drive becomes read-only (until the next reset).
SETRO:  LD A,(CURDSK)
        CALL DRVBIT
        LD HL,ROVEC
        JR VECSET

; DE = 1 << A (A = drive).
DRVBIT: LD DE,1
        OR A
        RET Z
DB1:    SLA E
        RL D
        DEC A
        JR NZ,DB1
        RET

; The drive of the FCB at IX for this call (drive byte 1..16), or the current one; logged in.
FSEL:   LD A,(IX+0)
        AND 1Fh
        JR Z,CURSEL
        DEC A
        LD B,A
        LD A,(CURDSK)
        CP B
        JR Z,CURSEL
        LD (OLDDSK),A
        LD A,1
        LD (RESEL),A
        LD A,B
        JR SELECT
CURSEL: LD A,(CURDSK)

; Selects drive A through the BIOS, logging it in on its first selection since the last reset.
SELECT: LD (SELDRV),A
        CALL DRVBIT
        PUSH DE
        LD HL,LOGVEC
        CALL VECTST
        LD E,0          ; E = 0: its first selection since the reset
        JR Z,SE1
        INC E
SE1:    LD A,(SELDRV)
        LD C,A
        CALL B_SELDSK
        LD A,H
        OR L
        JP Z,ERR_SEL
        LD DE,CXLT
        LDI
        LDI
        LD DE,6         ; the DPH's scratch words are not used
        ADD HL,DE
        LD DE,CDIRBF
        LD BC,8
        LDIR
        LD HL,(CDPB)
        LD DE,SPT
        LD BC,15
        LDIR
        POP DE
        LD A,(DSM+1)
        LD (BIGDSK),A
        LD A,(SELDRV)
        LD (CURDSK),A
        LD HL,0FFFFh
        LD (DIRREC),HL
        LD HL,LOGVEC
        CALL VECTST
        RET NZ
        LD HL,LOGVEC
        CALL VECSET

; Logging in: the allocation vector from the directory blocks and every entry's blocks, and the
; checksums of the directory records.
LOGIN:  LD HL,(DSM)
        SRL H
        RR L
        SRL H
        RR L
        SRL H
        RR L
        INC HL
        LD B,H
        LD C,L
        LD HL,(CALV)
LI1:    LD (HL),0
        INC HL
        DEC BC
        LD A,B
        OR C
        JR NZ,LI1
        LD HL,(CALV)
        LD A,(AL0)
        LD (HL),A
        INC HL
        LD A,(AL0+1)
        LD (HL),A
        LD A,1
        LD (LOGGING),A
        LD A,(CURDSK)
        OR A
        JR NZ,LI0
        LD (SUBHINT),A
LI0:    CALL DIRSTART
LI2:    CALL DIRNEXT
        JR C,LI3
        LD A,(IY+0)
        CP 32
        JR NC,LI2       ; free entries (E5h) and other kinds own no blocks
        CALL DOLLAR
        LD C,1
        CALL MARKBLKS
        JR LI2
LI3:    XOR A
        LD (LOGGING),A
        RET

; The entry at IY, on A:, with a name that begins with '$': the CCP will look for a batch. This
; spares it a search of A:'s directory at every prompt.
DOLLAR: LD A,(CURDSK)
        OR A
        RET NZ
        LD A,(IY+1)
        AND 7Fh
        CP '$'
        RET NZ
        LD A,1
        LD (SUBHINT),A
        RET

; Sets (C = 1) or clears (C = 0) the allocation bits of the blocks of the entry at IY.
MARKBLKS:
        PUSH IY
        POP HL
        LD DE,16
        ADD HL,DE
        LD B,16
        LD A,(BIGDSK)
        OR A
        JR Z,MB1
        LD B,8
MB1:    LD E,(HL)
        INC HL
        LD D,0
        LD A,(BIGDSK)
        OR A
        JR Z,MB2
        LD D,(HL)
        INC HL
MB2:    PUSH HL
        LD A,D
        OR E
        JR Z,MB4
        CALL INDISK
        JR C,MB4
        CALL ALVPTR
        BIT 0,C
        JR Z,MB3
        OR (HL)
        LD (HL),A
        JR MB4
MB3:    CPL
        AND (HL)
        LD (HL),A
MB4:    POP HL
        DJNZ MB1
        RET

; Carry when block DE is beyond DSM.
INDISK: LD HL,(DSM)
        OR A
        SBC HL,DE
        RET

; DE = block -> HL = its byte in the allocation vector, A = its bit there (block 0 = bit 7 of byte 0).
ALVPTR: PUSH BC
        LD A,E
        AND 7
        LD B,A
        INC B
        LD A,1
AP1:    RRCA
        DJNZ AP1
        LD H,D
        LD L,E
        SRL H
        RR L
        SRL H
        RR L
        SRL H
        RR L
        LD BC,(CALV)
        ADD HL,BC
        POP BC
        RET

; DE = a free block, now taken; carry when the disk is full.
GETBLK: LD DE,0
GK1:    CALL ALVPTR
        LD C,A
        LD A,(HL)
        CP 0FFh
        JR Z,GK3        ; eight taken: the next byte
        AND C
        JR Z,GK2
        INC DE
        CALL INDISK
        RET C
        JR GK1
GK2:    LD A,(HL)
        OR C
        LD (HL),A
        RET             ; carry clear from AND
GK3:    LD A,E
        OR 7
        LD E,A
        INC DE
        CALL INDISK
        RET C
        JR GK1

; ---- the directory ----
DIRSTART:
        LD HL,0FFFFh
        LD (DIRIDX),HL
        RET

; IY = the next directory entry; carry after the last one (the position stays there).
DIRNEXT:
        LD HL,(DIRIDX)
        INC HL
        LD DE,(DRM)
        EX DE,HL
        OR A
        SBC HL,DE       ; DRM - the next index
        RET C
        EX DE,HL
        LD (DIRIDX),HL
        SRL H
        RR L
        SRL H
        RR L
        LD DE,(DIRREC)
        OR A
        SBC HL,DE
        ADD HL,DE
        CALL NZ,RDDIR
        LD A,(DIRIDX)
        AND 3
        RRCA
        RRCA
        RRCA
        LD E,A
        LD D,0
        LD IY,(CDIRBF)
        ADD IY,DE
        OR A
        RET

; The directory record HL into the directory buffer, its checksum checked (or recorded while the
; drive is logged in): a disk changed behind the system's back becomes read-only.
RDDIR:  LD (DIRREC),HL
        CALL SEEKREC
        LD BC,(CDIRBF)
        CALL B_SETDMA
        CALL B_READ
        OR A
        CALL NZ,ERR_BAD
        CALL DIRSUM
        RET NC
        LD C,A
        LD A,(LOGGING)
        OR A
        JR NZ,CSVPUT
        LD A,HBCFG      ; the check vectors are in the sector buffer's bank: no stack while mapped
        OUT (P_MCFG),A
        LD A,(HL)
        LD B,A
        LD A,RUNCFG
        OUT (P_MCFG),A
        LD A,B
        CP C
        RET Z
        JP SETRO
; C into the check vector at HL.
CSVPUT: LD A,HBCFG
        OUT (P_MCFG),A
        LD (HL),C
        LD A,RUNCFG
        OUT (P_MCFG),A
        RET

; For a record below CKS: A = the sum of the directory buffer, HL = its place in the check vector,
; carry set. Carry clear for the records that are not checked.
DIRSUM: LD HL,(DIRREC)
        LD DE,(CKS)
        OR A
        SBC HL,DE
        RET NC
        ADD HL,DE
        LD DE,(CCSV)
        ADD HL,DE
        PUSH HL
        LD HL,(CDIRBF)
        LD B,128
        XOR A
DS1:    ADD A,(HL)
        INC HL
        DJNZ DS1
        POP HL
        SCF
        RET

; Writes the directory record in the buffer back (write type 1) and records its checksum.
WRDIR:  LD HL,(DIRREC)
        CALL SEEKREC
        LD BC,(CDIRBF)
        CALL B_SETDMA
        LD C,1
        CALL B_WRITE
        OR A
        CALL NZ,ERR_BAD
        CALL DIRSUM
        RET NC
        LD C,A
        JR CSVPUT

; Record HL of the disk (counted from the first directory record): track and sector to the BIOS.
SEEKREC:
        LD DE,(SPT)
        CALL DIV16
        PUSH HL
        LD HL,(OFF)
        ADD HL,DE
        LD B,H
        LD C,L
        CALL B_SETTRK
        POP BC
        LD DE,(CXLT)
        CALL B_SECTRAN
        LD B,H
        LD C,L
        JP B_SETSEC

; HL / DE -> DE = quotient, HL = remainder (DE < 8000h).
DIV16:  LD A,H
        LD C,L
        LD HL,0
        LD B,16
DV1:    SLA C
        RLA
        ADC HL,HL
        SBC HL,DE
        JR NC,DV2
        ADD HL,DE
        JR DV3
DV2:    INC C
DV3:    DJNZ DV1
        LD D,A
        LD E,C
        RET

; Z when the entry at IY belongs to the FCB at IX: the current user, the name (the attribute bits
; aside, '?' matching anything), and with SRCHLEN 15 the extent (within the entry's group of EXM+1)
; and the module.
MATCH:  LD A,(USRNO)
        CP (IY+0)
        RET NZ          ; another user's, or free (E5h)
        PUSH IX
        POP HL
        INC HL
        PUSH IY
        POP DE
        INC DE
        LD B,11
MT1:    LD A,(HL)
        CP '?'
        JR Z,MT2
        LD A,(DE)
        XOR (HL)
        AND 7Fh
        RET NZ
MT2:    INC HL
        INC DE
        DJNZ MT1
        LD A,(SRCHLEN)
        CP 12
        RET Z
        LD A,(IX+12)
        CP '?'
        JR Z,MT3
        XOR (IY+12)
        LD B,A
        LD A,(EXM)
        CPL
        AND B
        AND 1Fh
        RET NZ
MT3:    LD A,(IX+14)
        CP '?'
        RET Z
        XOR (IY+14)
        AND 7Fh
        RET

; The first (FIND) or next (FINDNX) entry matching the FCB; carry when there is none.
FIND:   CALL DIRSTART
FINDNX: CALL DIRNEXT
        RET C
        CALL MATCH
        RET Z
        JR FINDNX

; A free directory entry; carry when the directory is full.
FINDFREE:
        CALL DIRSTART
FF1:    CALL DIRNEXT
        RET C
        LD A,(IY+0)
        CP 0E5h
        RET Z
        JR FF1

; Calls the routine at HL for every entry matching the FCB's name and writes each back. A = the
; directory code of the last, or FFh when none matched.
EACH:   LD (EACHFN),HL
        LD A,0FFh
        LD (RESULT),A
        LD A,12
        LD (SRCHLEN),A
        CALL FIND
EA1:    JR C,EA3
        LD HL,EA2
        PUSH HL
        LD HL,(EACHFN)
        JP (HL)
EA2:    CALL WRDIR
        LD A,(DIRIDX)
        AND 3
        LD (RESULT),A
        CALL FINDNX
        JR EA1
EA3:    LD A,(RESULT)
        RET

; A file with the read-only attribute among the matches stops the function before anything changes.
ROCHECK:
        LD A,12
        LD (SRCHLEN),A
        CALL FIND
RC1:    RET C
        BIT 7,(IY+9)
        JP NZ,ERR_FRO
        CALL FINDNX
        JR RC1

; The current drive is not read-only.
CHKRO:  LD A,(CURDSK)
        CALL DRVBIT
        LD HL,ROVEC
        CALL VECTST
        JP NZ,ERR_RO
        RET

; ---- hard errors ----
; "Bad Sector": Ctrl+C reboots, any other key goes on as if the transfer had worked. "Select", "R/O"
; and "File R/O" reboot on any key.
ERR_BAD:
        PUSH HL
        PUSH DE
        PUSH BC
        LD HL,MSG_BAD
        LD A,(CURDSK)
        CALL ERRMSG
        CP CTRLC
        JP Z,S_WBOOT
        POP BC
        POP DE
        POP HL
        RET
ERR_SEL:
        LD HL,MSG_SEL
        LD A,(SELDRV)
        CALL ERRMSG
        ; the CCP's drive is A: again if it was the one that failed
        LD A,(0004h)
        AND 0Fh
        LD HL,SELDRV
        CP (HL)
        JP NZ,S_WBOOT
        LD A,(0004h)
        AND 0F0h
        LD (0004h),A
        JP S_WBOOT
ERR_RO: LD HL,MSG_RO
        JR ERRFATAL
ERR_FRO:
        LD HL,MSG_FRO
ERRFATAL:
        LD A,(CURDSK)
        CALL ERRMSG
        JP S_WBOOT

; Prints "Bdos Err On d: " and the message at HL for drive A, then waits for a key (A).
ERRMSG: PUSH HL
        PUSH AF
        LD HL,MSG_ERR
        CALL PUTS
        POP AF
        ADD A,'A'
        LD C,A
        CALL PUTC
        LD HL,MSG_COL
        CALL PUTS
        POP HL
        CALL PUTS
        JP GETC
PUTS:   LD A,(HL)
        OR A
        RET Z
        LD C,A
        CALL PUTC
        INC HL
        JR PUTS

MSG_ERR: DB 13,10,"Bdos Err On ",0
MSG_COL: DB ": ",0
MSG_BAD: DB "Bad Sector",0
MSG_SEL: DB "Select",0
MSG_RO:  DB "R/O",0
MSG_FRO: DB "File R/O",0

; ---- files ----
; The FCB at IX: 0 drive (0 current, 1..16), 1-8 name, 9-11 type (bit 7 of 9: read-only, of 10:
; system file), 12 extent (0..31), 13 s1, 14 module (s2), 15 record count of the extent, 16-31 the
; blocks, 32 current record, 33-35 random record number. Bit 7 of byte 14 is set while the FCB holds
; nothing the directory lacks (close then writes nothing); bit 7 of byte 13 marks an extent that has
; no directory entry yet (opened past the end of the file): the first write makes one.

; Open and make start from module 0 whatever s2 held (a program that reuses an FCB leaves it set).
F_OPEN: CALL FSEL
        LD (IX+14),0
        CALL OPENEXT
        RET NC
        LD A,0FFh
        RET

; The FCB's extent from the directory: name, attributes, record count and blocks. A = the directory
; code, or carry when there is no such entry (the FCB is then unchanged). With '?' as the extent the
; entry's own extent and record count are taken.
OPENEXT:
        LD A,15
        LD (SRCHLEN),A
        CALL FIND
        RET C
        LD A,(IX+12)
        PUSH AF         ; the extent asked for
        PUSH IY
        POP HL
        INC HL
        PUSH IX
        POP DE
        INC DE
        LD BC,31
        LDIR
        POP AF
        CP '?'
        JR Z,OE1
        LD B,(IX+12)    ; the entry's last extent
        LD (IX+12),A
        CP B
        JR Z,OE1        ; that one: its record count stands
        LD (IX+15),80h  ; an earlier one is full
        JR C,OE1
        LD (IX+15),0    ; a later one (in the same entry) is empty
OE1:    LD (IX+13),0
        SET 7,(IX+14)
        LD A,(DIRIDX)
        AND 3
        RET

; No directory entry for this extent yet: an empty extent that the first write will make.
NOENTRY:
        PUSH IX
        POP HL
        LD DE,15
        ADD HL,DE
        LD B,17
        XOR A
NE1:    LD (HL),A
        INC HL
        DJNZ NE1
        LD (IX+13),80h
        SET 7,(IX+14)
        RET

F_CLOSE:
        CALL FSEL

; Writes the FCB's blocks and record count into its directory entry. A = the directory code, or FFh
; when the entry is not found or disagrees with the FCB.
CLOSEX: BIT 7,(IX+14)
        JR Z,CX1
        XOR A           ; nothing written since the open
        RET
CX1:    CALL CHKRO
        LD A,15
        LD (SRCHLEN),A
        CALL FIND
        LD A,0FFh
        RET C
        PUSH IX
        POP HL
        LD DE,16
        ADD HL,DE       ; HL = the FCB's blocks
        PUSH IY
        POP DE
        LD A,E
        ADD A,16
        LD E,A
        JR NC,CX2
        INC D           ; DE = the entry's
CX2:    LD A,(BIGDSK)
        OR A
        JR NZ,CXW
        LD B,16
CXB1:   LD A,(HL)       ; one byte a block: an empty slot takes the other side's block
        OR A
        JR NZ,CXB2
        LD A,(DE)
        LD (HL),A
        JR CXB3
CXB2:   LD C,A
        LD A,(DE)
        OR A
        JR NZ,CXB4
        LD A,C
        LD (DE),A
        JR CXB3
CXB4:   CP C
        JR NZ,CXBAD
CXB3:   INC HL
        INC DE
        DJNZ CXB1
        JR CXEXT
CXW:    LD B,8          ; two bytes a block
CXW1:   LD A,(HL)
        INC HL
        OR (HL)
        DEC HL
        JR NZ,CXW2
        LD A,(DE)
        LD (HL),A
        INC HL
        INC DE
        LD A,(DE)
        LD (HL),A
        JR CXW4
CXW2:   LD A,(DE)
        INC DE
        EX DE,HL
        OR (HL)
        EX DE,HL
        DEC DE
        JR NZ,CXW3
        LD A,(HL)
        LD (DE),A
        INC HL
        INC DE
        LD A,(HL)
        LD (DE),A
        JR CXW4
CXW3:   LD A,(DE)
        CP (HL)
        JR NZ,CXBAD
        INC HL
        INC DE
        LD A,(DE)
        CP (HL)
        JR NZ,CXBAD
CXW4:   INC HL
        INC DE
        DJNZ CXW1
CXEXT:  LD A,(IX+12)    ; an FCB on the entry's last extent or a later one gives its record
        CP (IY+12)      ; count (lower too: that shortens the file); an earlier one changes neither,
        JR NC,CXE1      ; unless it is the one before an empty last extent: it is the last then
        INC A
        CP (IY+12)
        JR NZ,CXE2
        LD A,(IY+15)
        OR A
        JR NZ,CXE2
CXE1:   LD A,(IX+12)
        LD (IY+12),A
        LD A,(IX+15)
        LD (IY+15),A
CXE2:   LD (IY+13),0
        CALL WRDIR
        SET 7,(IX+14)
        LD A,(DIRIDX)
        AND 3
        RET
CXBAD:  LD A,0FFh
        RET

F_MAKE: CALL FSEL
        LD (IX+14),0

; A new directory entry with the FCB's name, extent and module, no records and no blocks (the FCB's
; record count and blocks are cleared too). A = the directory code, or FFh when the directory is full.
MAKEX:  CALL CHKRO
        CALL FINDFREE
        LD A,0FFh
        RET C
        CALL NOENTRY
        LD (IX+13),0
        LD A,(USRNO)
        LD (IY+0),A
        PUSH IX
        POP HL
        INC HL
        PUSH IY
        POP DE
        INC DE
        LD BC,31
        LDIR
        RES 7,(IY+14)   ; the FCB's flag, not the directory's
        CALL DOLLAR
        CALL WRDIR
        LD A,(DIRIDX)
        AND 3
        RET

; Search first: '?' as the drive byte returns every entry of the current drive, free ones too.
; Otherwise the search is in module 0 (s2 cleared), unless the extent is '?' too: that one asks for
; every extent of the file, the later modules' included when s2 is '?'.
F_SFIRST:
        LD A,(IX+0)
        CP '?'
        LD A,1
        JR Z,SF1
        LD A,(IX+12)
        CP '?'
        JR Z,SF0
        LD (IX+14),0
SF0:    CALL FSEL
        XOR A
        JR SF2
SF1:    CALL CURSEL
        LD A,1
SF2:    LD (SRCHALL),A
        LD A,(CURDSK)
        LD (SRCHDSK),A
        LD (SRCHFCB),IX
        LD HL,0FFFFh
        LD (SRCHIDX),HL
        JR SN2

; Search next: on from the entry search first or next returned last, with the same FCB and drive.
F_SNEXT:
        LD IX,(SRCHFCB)
        LD A,(SRCHDSK)
        LD B,A
        LD A,(CURDSK)
        CP B
        JR Z,SN1
        LD (OLDDSK),A
        LD A,1
        LD (RESEL),A
SN1:    LD A,B
        CALL SELECT
SN2:    LD HL,(SRCHIDX)
        LD (DIRIDX),HL
        LD A,15
        LD (SRCHLEN),A
SN3:    CALL DIRNEXT
        JR C,SN5
        LD A,(SRCHALL)
        OR A
        JR NZ,SN4
        CALL MATCH
        JR NZ,SN3
SN4:    LD HL,(DIRIDX)
        LD (SRCHIDX),HL
        LD HL,(CDIRBF)  ; the whole directory record to the DMA buffer
        LD DE,(DMAADR)
        LD BC,128
        LDIR
        LD A,(DIRIDX)
        AND 3
        RET
SN5:    LD HL,(DIRIDX)
        LD (SRCHIDX),HL
        LD A,0FFh
        RET

; Delete (wildcards allowed): every extent of every matching file.
F_DELETE:
        CALL FSEL
        CALL CHKRO
        CALL ROCHECK
        LD HL,DELENT
        JP EACH
DELENT: LD (IY+0),0E5h
        LD C,0
        JP MARKBLKS

; Rename: the FCB's first 16 bytes name the file, the next 16 its new name.
F_RENAME:
        CALL FSEL
        CALL CHKRO
        CALL ROCHECK
        LD HL,RENENT
        JP EACH
RENENT: PUSH IX
        POP HL
        LD DE,17
        ADD HL,DE
        PUSH IY
        POP DE
        INC DE
        LD B,11
RN1:    LD A,(DE)       ; the new name, keeping the entry's attribute bits
        AND 80h
        LD C,A
        LD A,(HL)
        AND 7Fh
        OR C
        LD (DE),A
        INC HL
        INC DE
        DJNZ RN1
        JP DOLLAR

; Set attributes: the bits 7 of the FCB's name and type go into every extent's entry, whose
; characters stay (a '?' of the FCB is not copied into a name).
F_SETATT:
        CALL FSEL
        CALL CHKRO
        LD HL,ATTENT
        JP EACH
ATTENT: PUSH IX
        POP HL
        INC HL
        PUSH IY
        POP DE
        INC DE
        LD B,11
AT1:    LD A,(DE)
        XOR (HL)
        AND 7Fh
        XOR (HL)        ; the entry's character with the FCB's bit 7
        LD (DE),A
        INC HL
        INC DE
        DJNZ AT1
        RET

; Sequential read: record cr of the extent, moving on to the next extent after record 127.
F_READ: CALL FSEL
        LD A,(IX+32)
        CP 128
        JR C,RD2
        CALL NEXTEXT
        JR NC,RD2
        LD A,1
        RET
RD2:    CALL DREAD
        OR A
        RET NZ
        INC (IX+32)
        RET

; Sequential write: 1 when the directory is full, 2 when the disk is.
F_WRITE:
        CALL FSEL
        CALL WRCHK
        LD A,(IX+32)
        CP 128
        JR C,WR2
        CALL NEXTEXT
        JR C,WRERR1
WR2:    CALL ENSURE
        JR C,WRERR1
        CALL DWRITE
        OR A
        RET NZ
        INC (IX+32)
        RET
WRERR1: LD A,1
        RET

; Writing needs a writable drive and a file without the read-only attribute.
WRCHK:  CALL CHKRO
        BIT 7,(IX+9)
        JP NZ,ERR_FRO
        RET

; Record 128 of an extent: the extent is closed and the next one opened (or started, when the
; directory has none). Carry when the current one cannot be closed or the file is at 8 MB, with the
; FCB left on its last record.
NEXTEXT:
        LD A,(IX+12)
        AND 1Fh
        CP 1Fh
        JR NZ,NX0
        LD A,(IX+14)
        AND 7Fh
        CP 15
        SCF
        RET Z
NX0:    CALL CLOSEX
        INC A
        SCF
        RET Z
        LD A,(IX+12)
        INC A
        AND 1Fh
        LD (IX+12),A
        JR NZ,NX1
        INC (IX+14)
NX1:    LD (IX+32),0
        CALL OPENEXT
        CALL C,NOENTRY
        OR A
        RET

; A flagged extent gets its directory entry before the first write; carry when the directory is full.
ENSURE: OR A
        BIT 7,(IX+13)
        RET Z
        CALL MAKEX
        INC A
        SCF
        RET Z
        OR A
        RET

; The position of the FCB's current record: HL = the slot of its block in the FCB, A = the record
; within the block.
MAPPTR: LD A,(EXM)
        AND (IX+12)
        LD H,A
        LD L,0
        SRL H
        RR L
        LD A,(IX+32)
        OR L
        LD L,A          ; HL = the record within the entry: (ex AND EXM) * 128 + cr
        LD A,(BLM)
        AND L
        PUSH AF
        LD A,(BSH)
        LD B,A
MP1:    SRL H
        RR L
        DJNZ MP1
        LD A,(BIGDSK)
        OR A
        JR Z,MP2
        ADD HL,HL
MP2:    PUSH IX
        POP DE
        ADD HL,DE
        LD DE,16
        ADD HL,DE
        POP AF
        RET

; DE = the block in the slot at HL.
GETMAP: LD E,(HL)
        LD D,0
        LD A,(BIGDSK)
        OR A
        RET Z
        INC HL
        LD D,(HL)
        DEC HL
        RET

; HL = record A of block DE, counted from the first directory record.
BLKREC: LD H,D
        LD L,E
        PUSH AF
        LD A,(BSH)
        LD B,A
BR1:    ADD HL,HL
        DJNZ BR1
        POP AF
        OR L
        LD L,A
        RET

; Reads the FCB's current record into the DMA buffer: 0, or 1 when it was never written.
DREAD:  LD A,(IX+32)
        CP (IX+15)
        JR NC,DR_EOF
        CALL MAPPTR
        PUSH AF
        CALL GETMAP
        POP AF
        LD C,A
        LD A,D
        OR E
        JR Z,DR_EOF
        LD A,C
        CALL BLKREC
        CALL SEEKREC
        LD BC,(DMAADR)
        CALL B_SETDMA
        CALL B_READ
        OR A
        CALL NZ,ERR_BAD
        XOR A
        RET
DR_EOF: LD A,1
        RET

; Writes the DMA buffer as the FCB's current record, taking a new block when it needs one (zero-filled
; for function 40): 0, or 2 when the disk is full. The record count grows to cover the record.
DWRITE: CALL MAPPTR
        PUSH AF
        PUSH HL
        CALL GETMAP
        LD C,0          ; write type: normal
        LD A,D
        OR E
        JR NZ,DW2
        CALL GETBLK
        JR C,DW_FULL
        POP HL
        PUSH HL
        LD (HL),E
        LD A,(BIGDSK)
        OR A
        JR Z,DW1
        INC HL
        LD (HL),D
DW1:    LD A,(ZFILL)
        OR A
        JR NZ,DW1Z
        ; write type 2 lets the BIOS skip reading the sectors from this record to the block's end:
        ; only when the record is the block's first does that window stay inside the new block
        POP HL
        POP AF
        PUSH AF
        PUSH HL
        OR A
        JR NZ,DW2
        LD C,2
        JR DW2
DW1Z:   CALL ZEROBLK    ; C = 0 after it
DW2:    POP HL
        POP AF
        PUSH BC
        PUSH AF
        CALL GETMAP
        POP AF
        CALL BLKREC
        CALL SEEKREC
        LD BC,(DMAADR)
        CALL B_SETDMA
        POP BC
        CALL B_WRITE
        OR A
        CALL NZ,ERR_BAD
        RES 7,(IX+14)   ; the FCB now holds what its directory entry lacks
        LD A,(IX+32)
        INC A
        CP (IX+15)
        JR C,DW3
        LD (IX+15),A
DW3:    XOR A
        RET
DW_FULL:
        POP HL
        POP AF
        LD A,2
        RET

; Fills block DE with zero records (through the directory buffer); C = 0 after it.
ZEROBLK:
        LD HL,(CDIRBF)
        LD B,128
ZB1:    LD (HL),0
        INC HL
        DJNZ ZB1
        LD HL,0FFFFh
        LD (DIRREC),HL
        LD BC,(CDIRBF)
        PUSH DE
        CALL B_SETDMA
        POP DE
        LD C,2
        XOR A
ZB2:    PUSH AF
        PUSH DE
        PUSH BC
        CALL BLKREC
        CALL SEEKREC
        POP BC
        CALL B_WRITE
        OR A
        CALL NZ,ERR_BAD
        LD C,0
        POP DE
        POP AF
        INC A
        LD HL,BLM
        CP (HL)
        JR C,ZB2
        JR Z,ZB2
        RET

; Random access: the record number in bytes 33-35 becomes the extent, module and current record. B = 0
; to read, 1 to write. A = 0, or 6 past the end of the disk, 3 when the current extent cannot be
; closed, 4 (reading) when the extent was never written.
RANPOS: LD A,(IX+35)
        OR A
        LD A,6
        RET NZ
        LD A,(IX+33)
        AND 7Fh
        LD C,A          ; C = current record
        LD A,(IX+33)
        RLA
        LD A,(IX+34)
        RLA
        AND 1Fh
        LD D,A          ; D = extent
        LD A,(IX+34)
        RRCA
        RRCA
        RRCA
        RRCA
        AND 0Fh
        LD E,A          ; E = module
        LD A,(IX+12)
        CP D
        JR NZ,RP1
        LD A,(IX+14)
        AND 7Fh
        CP E
        JR NZ,RP1
        LD (IX+32),C    ; the same extent
        JR RP2
RP1:    PUSH BC
        PUSH DE
        CALL CLOSEX
        POP DE
        POP BC
        INC A
        LD A,3
        RET Z
        LD (IX+12),D
        LD A,(IX+14)
        AND 80h
        OR E
        LD (IX+14),A
        PUSH BC
        CALL OPENEXT
        CALL C,NOENTRY
        POP BC
        LD (IX+32),C
RP2:    BIT 7,(IX+13)
        JR Z,RP3
        LD A,B
        OR A
        LD A,4
        RET Z
RP3:    XOR A
        RET

F_RDRAN:
        CALL FSEL
        LD B,0
        CALL RANPOS
        OR A
        RET NZ
        JP DREAD

F_WRZF: LD A,1
        LD (ZFILL),A
F_WRRAN:
        CALL FSEL
        CALL WRCHK
        LD B,1
        CALL RANPOS
        OR A
        RET NZ
        CALL ENSURE
        LD A,5
        RET C
        JP DWRITE

; The random record number from the extent, module and current record. The current record is added,
; not merged: after the last record of an extent it is 128, and the number is the next extent's first.
F_SETRAN:
        LD A,(IX+12)
        AND 1Fh
        LD H,A
        LD L,0
        SRL H
        RR L
        LD E,(IX+32)
        LD D,0
        ADD HL,DE       ; HL = ex * 128 + cr
        LD A,(IX+14)
        AND 7Fh
        LD B,A
        RRCA
        RRCA
        RRCA
        RRCA
        AND 07h
        LD C,A          ; the module's part of r2
        LD A,B
        RLCA
        RLCA
        RLCA
        RLCA
        AND 0F0h
        ADD A,H
        LD H,A
        LD A,C
        ADC A,0
        LD (IX+35),A
        LD (IX+33),L
        LD (IX+34),H
        XOR A
        RET

; File size: bytes 33-35 = the number of the record after the file's last one, the largest over its
; extents; FSK = the kilobytes of that many records rounded up to whole blocks (what DIR shows).
; A = 0, or FFh when there is no such file.
F_FSIZE:
        CALL FSEL
        XOR A
        LD (IX+33),A
        LD (IX+34),A
        LD (IX+35),A
        DEC A
        LD (RESULT),A
        LD A,12
        LD (SRCHLEN),A
        CALL FIND
FZ1:    JR C,FZ5
        XOR A
        LD (RESULT),A
        LD A,(IY+14)    ; (module * 32 + extent) * 128 + record count
        AND 3Fh
        LD L,A
        LD H,0
        ADD HL,HL
        ADD HL,HL
        ADD HL,HL
        ADD HL,HL
        ADD HL,HL
        LD A,(IY+12)
        AND 1Fh
        OR L
        LD C,A
        LD B,H          ; B:C:0 = that * 256
        SRL B
        RR C
        LD A,0
        RRA             ; B:C:A = that * 128
        ADD A,(IY+15)
        JR NC,FZ2
        INC C
        JR NZ,FZ2
        INC B
FZ2:    LD D,A
        LD A,B          ; the largest so far?
        CP (IX+35)
        JR C,FZ4
        JR NZ,FZ3
        LD A,C
        CP (IX+34)
        JR C,FZ4
        JR NZ,FZ3
        LD A,D
        CP (IX+33)
        JR C,FZ4
FZ3:    LD (IX+35),B
        LD (IX+34),C
        LD (IX+33),D
FZ4:    CALL FINDNX
        JR FZ1
FZ5:    LD L,(IX+33)    ; K = (records rounded up to a block) / 8
        LD H,(IX+34)
        LD C,(IX+35)
        LD A,(BLM)
        LD E,A
        LD D,0
        ADD HL,DE
        JR NC,FZ6
        INC C
FZ6:    LD A,E
        CPL
        AND L
        LD L,A
        LD B,3
FZ7:    SRL C
        RR H
        RR L
        DJNZ FZ7
        LD (FSK),HL
        LD A,(RESULT)
        RET
