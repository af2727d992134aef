; BIOS of the system image: start-up, the console (the monitor's), and the three disks.
;
; A: is a RAM disk in bank groups 2..7 (blocks 8..31), formatted at power-on. B: and C: are the
; floppy drives 0 and 1 of the controller, 720 KB each: 160 tracks of 36 records as the BDOS sees
; them, track t being side t / 80, cylinder t mod 80; four records make one 512-byte sector, held in
; a write-back buffer in block 4 (deblocking as CP/M 2.2 describes it: a directory write goes to the
; disk at once, the rest when the buffer is needed for another sector, at HOME and at warm boot).
; Neither the RAM disk's banks nor the buffer's block are mapped with the main memory, so the copies
; and the controller loops run from this ROM with the bank mapped and no stack: a processor reset
; there finds JP S_RESET at 0000h of every such bank.

NDISKS  EQU 3
RECBLK  EQU 16          ; 128-byte records in a 2 KB block
FSPT    EQU 36          ; records per floppy track
RDSPT   EQU 510         ; records per RAM disk track (one bank group less its two reset jumps)

; Variables.
SEKDSK  EQU BIOSV       ; drive, track, sector and DMA address asked for
SEKTRK  EQU BIOSV+1
SEKSEC  EQU BIOSV+3
BDMA    EQU BIOSV+5
SEKHST  EQU BIOSV+7     ; the sector (0..8) holding SEKSEC
HSTACT  EQU BIOSV+8     ; the buffer holds the sector HSTDSK, HSTTRK, HSTSEC
HSTWRT  EQU BIOSV+9     ; ... with records not yet written to the disk
HSTDSK  EQU BIOSV+10
HSTTRK  EQU BIOSV+11
HSTSEC  EQU BIOSV+12
UNACNT  EQU BIOSV+13    ; records left of a block being filled for the first time
UNADSK  EQU BIOSV+14    ; ... and the next of them
UNATRK  EQU BIOSV+15
UNASEC  EQU BIOSV+17
READOP  EQU BIOSV+19    ; 1 read, 0 write
RSFLAG  EQU BIOSV+20    ; 1: the sector must be read before a record is written into it
WRTYPE  EQU BIOSV+21    ; the BDOS's write type: 0 normal, 1 directory, 2 first record of a new block
FDTRK   EQU BIOSV+22    ; where the heads of drives B: and C: are (the controller has one track register)
FDTRY   EQU BIOSV+24    ; attempts left
BKSP    EQU BIOSV+25    ; the stack pointer while a bank copy borrows it
FDCMDV  EQU BIOSV+27    ; the controller command of the transfer under way
BIOSVEND EQU BIOSV+28
        IF BIOSVEND > DIRBUF
        .ERROR the BIOS variables run into the directory buffer
        ENDIF

; Cold start, from the monitor's power-on code (the screen, keyboard and timer are ready).
BOOT:   LD SP,BDOSSTK
        XOR A
        LD (0003h),A    ; IOBYTE
        LD (0004h),A    ; user 0, drive A
        LD (WBMODE),A
        LD (HSTACT),A
        LD (HSTWRT),A
        LD (UNACNT),A
        LD (FDTRK),A
        LD (FDTRK+1),A
        CALL RDFMT
        LD HL,SIGNON
        CALL M_PRINT
        JP WBOOT2

SIGNON: DB "Tarvel CP/M 2.2 for the Okean-240.2, programs 0100h-BBFFh",13,10
        DB "A: RAM disk, B: and C: floppy drives. MON enters the monitor.",13,10,0
        IF TPATOP != 0BC00h
        .ERROR the sign-on names the programs' memory (0100h-BBFFh): it wants TPATOP
        ENDIF

; JP 0000h and BDOS function 0: what the buffer holds goes to the disk, then the CCP starts again
; on the drive and user at 0004h, or the monitor takes its prompt back (WBMODE).
WBOOT:  LD SP,BDOSSTK
        CALL FLUSH
        XOR A
        LD (UNACNT),A
        LD A,(WBMODE)
        OR A
        JP NZ,M_WARM
WBOOT2: CALL M_PAGE0
        LD BC,0080h
        CALL SETDMA
        LD A,(0004h)
        LD C,A
        JP CCP

RESET:  DI
        LD A,80h
        OUT (P_SYSEN),A
        LD A,RUNCFG
        OUT (P_MCFG),A
        JR WBOOT

CONST:  JP M_CONST
CONIN:  JP M_CONIN
CONOUT: JP M_CONOUT
LIST:
PUNCH:  RET             ; no printer and no punch: output goes nowhere
READER: LD A,1Ah        ; end of file: there is no reader
        RET
LISTST: XOR A           ; the printer is never ready
        RET

HOME:   CALL FLUSH
        XOR A
        LD (HSTACT),A
        LD (UNACNT),A
        LD B,A
        LD C,A
SETTRK: LD (SEKTRK),BC
        RET
SETSEC: LD (SEKSEC),BC
        RET
SETDMA: LD (BDMA),BC
        RET

; No skew: HL = BC unless DE names a translation table.
SECTRAN:
        LD H,B
        LD L,C
        LD A,D
        OR E
        RET Z
        EX DE,HL
        ADD HL,BC
        LD L,(HL)
        LD H,0
        RET

; C = drive, bit 0 of E clear on its first selection since a disk reset: then nothing of that drive
; that the buffer holds is trusted (a dirty sector is written first). HL = its DPH, or 0.
SELDSK: LD HL,0
        LD A,C
        CP NDISKS
        RET NC
        LD (SEKDSK),A
        BIT 0,E
        JR NZ,SD1
        LD HL,HSTDSK
        CP (HL)
        JR NZ,SD1
        CALL FLUSH
        XOR A
        LD (HSTACT),A
        LD (UNACNT),A
        LD A,(SEKDSK)
SD1:    LD L,A
        LD H,0
        ADD HL,HL
        ADD HL,HL
        ADD HL,HL
        ADD HL,HL
        LD DE,DPHTAB
        ADD HL,DE
        RET

; A = 0, or 1 when the record could not be transferred.
READ:   LD A,(SEKDSK)
        OR A
        JP Z,RDREAD
        XOR A
        LD (UNACNT),A
        INC A
        LD (READOP),A
        LD (RSFLAG),A
        JR RWOPER

WRITE:  LD A,(SEKDSK)
        OR A
        JP Z,RDWRIT
        XOR A
        LD (READOP),A
        LD A,C
        LD (WRTYPE),A
        CP 2
        JR NZ,WT1
        ; the first record of a block just allocated: none of its sectors need to be read first
        LD A,RECBLK
        LD (UNACNT),A
        LD A,(SEKDSK)
        LD (UNADSK),A
        LD HL,(SEKTRK)
        LD (UNATRK),HL
        LD HL,(SEKSEC)
        LD (UNASEC),HL
WT1:    LD A,(UNACNT)
        OR A
        JR Z,WRALLOC
        DEC A
        LD (UNACNT),A
        ; still the next record of that block?
        LD A,(SEKDSK)
        LD HL,UNADSK
        CP (HL)
        JR NZ,WRALLOC
        LD HL,(SEKTRK)
        LD DE,(UNATRK)
        OR A
        SBC HL,DE
        JR NZ,WRALLOC
        LD HL,(SEKSEC)
        LD DE,(UNASEC)
        OR A
        SBC HL,DE
        JR NZ,WRALLOC
        INC DE
        LD A,E
        CP FSPT
        JR C,WT2
        LD DE,0
        LD HL,(UNATRK)
        INC HL
        LD (UNATRK),HL
WT2:    LD (UNASEC),DE
        XOR A
        LD (RSFLAG),A
        JR RWOPER
WRALLOC:
        XOR A
        LD (UNACNT),A
        INC A
        LD (RSFLAG),A

; The record SEKSEC of the sector SEKTRK, SEKSEC / 4 through the buffer.
RWOPER: LD HL,(SEKTRK)
        LD A,H
        OR A
        JP NZ,RWERR     ; no such track (FDPOS checks the rest)
        LD A,(SEKSEC+1)
        OR A
        JP NZ,RWERR
        LD A,(SEKSEC)
        RRCA
        RRCA
        AND 3Fh
        LD (SEKHST),A
        LD A,(HSTACT)
        OR A
        JR Z,RW2
        LD A,(SEKDSK)
        LD HL,HSTDSK
        CP (HL)
        JR NZ,RW1
        LD A,(SEKTRK)
        INC HL
        CP (HL)
        JR NZ,RW1
        LD A,(SEKHST)
        INC HL
        CP (HL)
        JR Z,RW4
RW1:    CALL FLUSH      ; another sector: the one held goes out first
        JR C,RWERR
RW2:    XOR A
        LD (HSTACT),A
        LD A,(SEKDSK)
        LD (HSTDSK),A
        LD A,(SEKTRK)
        LD (HSTTRK),A
        LD A,(SEKHST)
        LD (HSTSEC),A
        LD A,(RSFLAG)
        OR A
        JR Z,RW3
        CALL FDREAD
        JR C,RWERR
RW3:    LD A,1
        LD (HSTACT),A
RW4:    ; HL = the record in the buffer: HBUF + (SEKSEC mod 4) * 128
        LD A,(SEKSEC)
        AND 3
        RRCA            ; bit 7: record 1 or 3; bit 0: record 2 or 3
        LD L,A
        AND 01h
        ADD A,HBUF/256
        LD H,A
        LD A,L
        AND 80h
        LD L,A
        LD DE,(BDMA)
        LD B,HBCFG
        LD A,(READOP)
        OR A
        JR Z,RW5
        XOR A           ; from the buffer
        CALL BKCOPY
        XOR A
        RET
RW5:    LD A,1          ; into the buffer
        CALL BKCOPY
        LD A,1
        LD (HSTWRT),A
        LD A,(WRTYPE)
        DEC A
        JR NZ,RW6       ; a directory record goes to the disk at once
        CALL FLUSH
        JR C,RWERR
RW6:    XOR A
        RET
RWERR:  LD A,1
        RET

; Writes the buffer out if it holds records the disk has not got; carry on failure.
FLUSH:  LD A,(HSTWRT)
        OR A
        RET Z
        XOR A
        LD (HSTWRT),A
        JP FDWRITE

; ---- the floppy controller ----
; Selects the drive and side of HSTDSK and HSTTRK, seeks the cylinder and sets the sector register;
; carry when the controller cannot get there.
FDPOS:  LD A,(HSTSEC)
        CP 9
        CCF
        RET C
        LD A,(HSTTRK)
        CP 160
        CCF
        RET C
        LD C,0
        CP 80
        JR C,FPS1
        SUB 80
        LD C,20h        ; side 1
FPS1:    LD B,A          ; cylinder
        LD A,(HSTDSK)
        CP 1
        LD A,13h        ; double density, both motors
        JR NZ,FPS2
        OR 04h          ; drive B: is the controller's drive 0
FPS2:    OR C
        OUT (P_FDCTL),A
        LD HL,FDTRK-1
        LD A,(HSTDSK)
        ADD A,L
        LD L,A
        JR NC,FPS3
        INC H
FPS3:    LD A,(HL)       ; where this drive's head is
        OUT (P_FDTRK),A
        LD A,B
        OUT (P_FDDAT),A
        LD A,18h        ; seek, head loaded
        OUT (P_FDCMD),A
FPS4:    IN A,(P_FDCMD)
        BIT 0,A
        JR NZ,FPS4
        AND 10h
        JR NZ,FPS5
        LD (HL),B
        LD A,(HSTSEC)
        INC A
        OUT (P_FDSEC),A
        OR A
        RET
FPS5:    LD A,08h        ; seek error: restore, so that the next attempt starts from track 0
        OUT (P_FDCMD),A
FPS6:    IN A,(P_FDCMD)
        RRA
        JR C,FPS6
        LD (HL),0
        SCF
        RET

; Reads (FDREAD) or writes (FDWRITE) the sector HSTDSK, HSTTRK, HSTSEC through the buffer, a byte
; each time the controller asks; carry on failure (after three tries). While the buffer's bank is
; mapped nothing may use the stack.
FDREAD: LD A,80h        ; read sector
        JR FDXFER
FDWRITE:
        LD A,0A0h       ; write sector
FDXFER: LD (FDCMDV),A
        LD A,3
        LD (FDTRY),A
FDX0:   CALL FDPOS
        JR C,FDXX
        LD A,(FDCMDV)
        LD E,A
        OUT (P_FDCMD),A
        LD A,HBCFG
        OUT (P_MCFG),A
        LD HL,HBUF
        LD BC,0*256+P_FDDAT
        LD D,2          ; two rounds of 256 bytes
        BIT 5,E
        JR NZ,FDW1
FDR1:   IN A,(P_FDDRQ)
        RRA
        JR C,FDR2
        IN A,(P_FDCMD)
        RRA
        JR C,FDR1       ; busy: the next byte is still to come
        JR FDX5         ; the command ended
FDR2:   INI
        JR NZ,FDR1
        DEC D
        JR NZ,FDR1
FDR3:   ; 512 bytes taken: whatever else the controller offers does not fit (a longer sector)
        IN A,(P_FDDRQ)
        RRA
        JR NC,FDR4
        IN A,(C)
        LD D,1
        JR FDR3
FDR4:   IN A,(P_FDCMD)
        RRA
        JR C,FDR3
        JR FDX5
FDW1:   IN A,(P_FDDRQ)
        RRA
        JR C,FDW2
        IN A,(P_FDCMD)
        RRA
        JR C,FDW1
        JR FDX5         ; the command ended before it had the whole sector
FDW2:   OUTI
        JR NZ,FDW1
        DEC D
        JR NZ,FDW1
FDW3:   IN A,(P_FDCMD)  ; until the controller has stored it
        RRA
        JR C,FDW3
FDX5:   LD A,RUNCFG
        OUT (P_MCFG),A
        IN A,(P_FDCMD)
        AND 0DCh        ; not ready, write protected, record not found, CRC error, lost data
        OR D
        OR B
        RET Z
FDXX:   LD HL,FDTRY
        DEC (HL)
        JR NZ,FDX0
        SCF
        RET

; ---- the RAM disk ----
RDREAD: CALL RDMAP
        JP C,RWERR
        LD DE,(BDMA)
        XOR A
        CALL BKCOPY
        XOR A
        RET
RDWRIT: CALL RDMAP
        JP C,RWERR
        LD DE,(BDMA)
        LD A,1
        CALL BKCOPY
        XOR A
        RET

; Track t (0..5) is bank group 2 + t, sector s (0..509) one of its records: s 0..254 at 0080h-7FFFh
; and s 255..381 at 8080h-BFFFh of configuration 2g, s 382..509 at 4000h-7FFFh of configuration
; 2g + 1 (block 4g+3). The first record of blocks 4g and 4g+2 holds the reset jump. B = the
; configuration, HL = the address; carry when the record does not exist.
RDMAP:  LD HL,(SEKTRK)
        LD A,H
        OR A
        SCF
        RET NZ
        LD A,L
        CP RDGRPS
        CCF
        RET C
        ADD A,RDGRP0
        ADD A,A
        LD B,A
        LD HL,(SEKSEC)
        LD DE,RDSPT
        OR A
        SBC HL,DE
        CCF
        RET C
        ADD HL,DE
        LD DE,255
        OR A
        SBC HL,DE
        JR NC,RM1
        ADD HL,DE
        LD DE,0080h
        JR RM3
RM1:    LD DE,127
        OR A
        SBC HL,DE
        JR NC,RM2
        ADD HL,DE
        LD DE,8080h
        JR RM3
RM2:    INC B
        LD DE,4000h
RM3:    SRL H           ; HL = DE + HL * 128 (HL < 256)
        RR L
        LD H,L
        LD L,0
        RR L
        ADD HL,DE
        OR A
        RET

; Power-on: every bank a reset could meet at 0000h gets JP S_RESET there, and drive A's directory
; (its first 32 records) is filled with E5h: an empty disk.
RDFMT:  LD HL,S_RESET
        LD A,HBCFG
        OUT (P_MCFG),A
        LD A,0C3h
        LD (0000h),A
        LD (0001h),HL
        LD B,RDGRP0*2
RF1:    LD A,B
        OUT (P_MCFG),A
        LD A,0C3h
        LD (0000h),A    ; block 4g
        LD (0001h),HL
        LD (8000h),A    ; block 4g+2, which is at 0000h in configuration 2g+1
        LD (8001h),HL
        INC B
        INC B
        LD A,B
        CP (RDGRP0+RDGRPS)*2
        JR C,RF1
        LD A,RDGRP0*2
        OUT (P_MCFG),A
        LD HL,0080h
        LD DE,0081h
        LD BC,32*128-1
        LD (HL),0E5h
        LDIR
        LD A,RUNCFG
        OUT (P_MCFG),A
        RET

; Copies one 128-byte record between a bank and the main memory: B = the bank's configuration, HL =
; the record there (128-aligned), DE = the main memory address, A = 0 from the bank, 1 to the bank.
; Eight bytes a round go through the registers; the stack pointer carries them, since no stack is
; mapped with the bank. Keeps IX, IY and the alternate registers.
BKCOPY: LD C,A
        EXX
        PUSH BC
        PUSH DE
        PUSH HL
        EXX
        EX AF,AF'
        PUSH AF
        EX AF,AF'
        PUSH IX
        PUSH IY
        LD (BKSP),SP
        LD A,C
        OR A
        JR NZ,BKW
        PUSH HL         ; from the bank: IX = source, IY = destination + 8 (PUSH stores downwards)
        POP IX
        LD HL,8
        ADD HL,DE
        PUSH HL
        POP IY
        LD C,P_MCFG
        LD DE,8
        LD HL,16*256+RUNCFG     ; H = rounds, L = the main configuration
BKR1:   OUT (C),B
        LD SP,IX
        EXX
        POP BC
        POP DE
        POP HL
        EX AF,AF'
        POP AF
        EX AF,AF'
        EXX
        OUT (C),L
        LD SP,IY
        EXX
        EX AF,AF'
        PUSH AF
        PUSH HL
        PUSH DE
        PUSH BC
        EX AF,AF'
        EXX
        ADD IX,DE
        ADD IY,DE
        DEC H
        JR NZ,BKR1
        JR BKEND
BKW:    PUSH DE         ; to the bank
        POP IX
        LD DE,8
        ADD HL,DE
        PUSH HL
        POP IY
        LD C,P_MCFG
        LD HL,16*256+RUNCFG
BKW1:   LD SP,IX
        EXX
        POP BC
        POP DE
        POP HL
        EX AF,AF'
        POP AF
        EX AF,AF'
        EXX
        OUT (C),B
        LD SP,IY
        EXX
        EX AF,AF'
        PUSH AF
        PUSH HL
        PUSH DE
        PUSH BC
        EX AF,AF'
        EXX
        OUT (C),L
        ADD IX,DE
        ADD IY,DE
        DEC H
        JR NZ,BKW1
BKEND:  LD SP,(BKSP)
        POP IY
        POP IX
        EX AF,AF'
        POP AF
        EX AF,AF'
        EXX
        POP HL
        POP DE
        POP BC
        EXX
        RET

; ---- disk parameters ----
DPHTAB: DW 0,0,0,0,DIRBUF,DPBA,0,ALVA           ; A: RAM disk
        DW 0,0,0,0,DIRBUF,DPBF,CSVB,ALVB        ; B: floppy drive 0
        DW 0,0,0,0,DIRBUF,DPBF,CSVC,ALVC        ; C: floppy drive 1

; SPT; BSH, BLM, EXM; DSM, DRM; AL0, AL1; CKS, OFF
DPBA:   DW RDSPT
        DB 4,15,1
        DW 190,127
        DB 0C0h,0
        DW 0,0
DPBF:   DW FSPT
        DB 4,15,0
        DW 356,127
        DB 0C0h,0
        DW 32,1
