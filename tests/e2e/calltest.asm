; CALLTEST.COM: what CP/M programs take from the system besides plain file reads and writes, on the
; current drive, each result printed as name=value: page zero, the BIOS table reached through
; (0001h), the register conventions of the BDOS results, the DPB and the allocation vector, searches
; with '?', user numbers, a file read across extents and modules with set random record and file
; size, random access in the second module, wildcard delete, attributes, and the drive vectors.
; The disk holds SEQ.DAT (4200 records of FILL's pattern), OTHER.TXT of user 3, W1.DAT, W2.DAT,
; WX.TXT, VIS.TXT and RO.TXT.
        ORG 0100h

START:  LD SP,STACK
        ; page zero
        CALL PRINTI
        DB "p0=$"
        LD A,(0000h)
        CALL PHEX2
        LD HL,(0001h)
        CALL PHEX4
        LD A,(0005h)
        CALL PHEX2
        LD HL,(0006h)
        CALL PHEX4
        CALL PRINTI
        DB " iob=$"
        LD A,(0003h)
        CALL PHEX2
        CALL PRINTI
        DB " drv=$"
        LD A,(0004h)
        CALL PHEX2
        ; the BIOS straight through the table: CONST at WBOOT+3, CONOUT at WBOOT+9
        CALL PRINTI
        DB " const=$"
        LD DE,3
        CALL BIOS
        CALL PHEX2
        CALL PRINTI
        DB " bios=$"
        LD C,'Q'
        LD DE,9
        CALL BIOS
        CALL CRLF

        ; results in A and HL with A = L and B = H
        LD C,12
        CALL REGS
        DB "f12=$"
        LD C,24
        CALL REGS
        DB "f24=$"
        LD C,25
        CALL REGS
        DB "f25=$"
        LD C,29
        CALL REGS
        DB "f29=$"
        CALL CRLF
        LD C,32
        LD E,0FFh
        CALL REGS
        DB "f32=$"
        CALL CRLF
        LD C,27
        CALL REGS
        DB "f27=$"
        LD C,31
        CALL REGS
        DB "f31=$"
        ; the DPB, and the blocks its allocation vector marks
        LD HL,(RHL)
        LD DE,DPB
        LD BC,15
        LDIR
        CALL CRLF
        CALL PRINTI
        DB "dpb=$"
        LD HL,DPB
        LD B,15
DP1:    LD A,(HL)
        CALL PHEX2
        INC HL
        DJNZ DP1
        LD C,27
        CALL 5
        LD DE,(DPB+5)   ; DSM
        INC DE
        LD BC,0
AV1:    LD A,(HL)
        INC HL
        PUSH HL
        LD L,8
AV2:    RLCA
        JR NC,AV3
        INC BC
AV3:    DEC DE
        LD H,A
        LD A,D
        OR E
        LD A,H
        JR Z,AV4
        DEC L
        JR NZ,AV2
        POP HL
        JR AV1
AV4:    POP HL
        CALL CRLF
        LD H,B
        LD L,C
        CALL NUM
        DB "used=$"

        ; searches: '?' as the drive byte gives every entry, '?' as the extent every extent
        LD HL,N_ALL
        CALL SETFCB
        LD A,'?'
        LD (FCB),A
        LD (FCB+12),A
        CALL COUNTS
        CALL NUM
        DB "all=$"
        LD HL,N_ALL
        CALL SETFCB
        LD A,'?'
        LD (FCB+12),A
        CALL COUNTS
        CALL NUM
        DB "ents=$"
        LD HL,N_ALL     ; and '?' as the module too
        CALL SETFCB
        LD A,'?'
        LD (FCB+12),A
        LD (FCB+14),A
        CALL COUNTS
        CALL NUM
        DB "mods=$"
        LD HL,N_ALL
        CALL SETFCB
        CALL COUNTS
        CALL NUM
        DB "files=$"
        ; another user's file
        LD HL,N_OTH
        CALL SETFCB
        LD C,F_FIRST
        CALL FCALL
        CALL REPORT
        DB "u0=$"
        LD C,32
        LD E,3
        CALL 5
        LD HL,N_OTH
        CALL SETFCB
        LD C,F_FIRST
        CALL FCALL
        CALL REPORT
        DB "u3=$"
        LD C,32
        LD E,0FFh
        CALL 5
        CALL REPORT
        DB "user=$"
        LD C,32
        LD E,0
        CALL 5
        CALL CRLF

        ; SEQ.DAT read to its end: set random record after 128 records (the end of the first
        ; extent), after 4096 (the end of the first module) and at the end
        LD HL,N_SEQ
        CALL SETFCB
        LD C,F_OPEN
        CALL FCALL
        CALL REPORT
        DB "sopen=$"
        LD HL,0
        LD (COUNT),HL
        LD (BAD),HL
SQ1:    LD DE,RBUF
        LD C,F_DMA
        CALL 5
        LD C,F_READ
        CALL FCALL
        OR A
        JR NZ,SQ3
        LD HL,(COUNT)
        XOR A
        CALL FILL
        CALL CHECK
        LD HL,(COUNT)
        INC HL
        LD (COUNT),HL
        LD DE,128
        OR A
        SBC HL,DE
        JR NZ,SQ2
        CALL SETR
        LD (S128),HL
        JR SQ1
SQ2:    LD HL,(COUNT)
        LD DE,4096
        OR A
        SBC HL,DE
        JR NZ,SQ1
        CALL SETR
        LD (S4096),HL
        JR SQ1
SQ3:    CALL REPORT
        DB "end=$"
        LD HL,(COUNT)
        CALL NUM
        DB "read=$"
        LD HL,(BAD)
        CALL NUM
        DB "bad=$"
        CALL CRLF
        LD HL,(S128)
        CALL NUM
        DB "setr128=$"
        LD HL,(S4096)
        CALL NUM
        DB "setr4096=$"
        CALL SETR
        CALL NUM
        DB "setr=$"
        LD C,F_SIZE
        CALL FCALL
        LD HL,(FCB+33)
        CALL NUM
        DB "size=$"
        LD A,(FCB+35)
        CALL REPORT
        DB "r2=$"
        CALL CRLF
        ; random reads in the second module, then a sequential read from there
        LD HL,0
        LD (BAD),HL
        LD HL,4100
        XOR A
        CALL RANR
        CALL REPORT
        DB "rr4100=$"
        LD HL,4300      ; extent 1 of module 1: never written
        CALL RANR0
        CALL REPORT
        DB "rr4300=$"
        LD A,1
        LD (FCB+35),A
        LD HL,0
        CALL RANR0
        CALL REPORT
        DB "rr2=$"
        XOR A
        LD (FCB+35),A
        LD HL,4100
        XOR A
        CALL RANR
        LD C,F_READ
        CALL FCALL      ; the record just read, again
        LD HL,(RBUF)
        CALL NUM
        DB "again=$"
        CALL SETR
        CALL NUM
        DB "setra=$"
        LD HL,(BAD)
        CALL NUM
        DB "rbad=$"
        CALL CRLF

        ; random write in the second module of a new file
        LD HL,N_RAN
        CALL SETFCB
        CALL FDEL
        LD C,F_MAKE
        CALL FCALL
        LD HL,4500
        LD A,'R'
        CALL RANW
        CALL REPORT
        DB "rw4500=$"
        LD C,F_CLOSE
        CALL FCALL
        CALL REPORT
        DB "rclose=$"
        LD C,F_SIZE     ; from the directory: after the close
        CALL FCALL
        LD HL,(FCB+33)
        CALL NUM
        DB "rsize=$"
        LD HL,N_RAN
        CALL SETFCB
        LD C,F_OPEN
        CALL FCALL
        LD HL,0
        LD (BAD),HL
        LD HL,4500
        LD A,'R'
        CALL RANR
        CALL REPORT
        DB "rr4500=$"
        LD HL,(BAD)
        CALL NUM
        DB "rwbad=$"
        CALL FDEL
        CALL REPORT
        DB "rdel=$"
        CALL CRLF

        ; delete with a wildcard
        LD HL,N_WDEL
        CALL SETFCB
        CALL FDEL
        CALL REPORT
        DB "wdel=$"
        LD HL,N_W
        CALL SETFCB
        CALL COUNTS
        CALL NUM
        DB "wleft=$"
        ; attributes: VIS.TXT becomes a system file, RO.TXT read-only
        LD HL,N_VIS
        CALL SETFCB
        LD HL,FCB+10
        SET 7,(HL)
        LD C,30
        CALL FCALL
        CALL REPORT
        DB "sys=$"
        LD HL,N_RO
        CALL SETFCB
        LD HL,FCB+9
        SET 7,(HL)
        LD C,30
        CALL FCALL
        CALL REPORT
        DB "ro=$"
        LD HL,N_RO
        CALL SETFCB
        LD C,F_OPEN
        CALL FCALL
        LD A,(FCB+9)
        AND 80h
        CALL REPORT
        DB "rofcb=$"
        CALL CRLF

        ; write protection and drive reset
        LD C,28
        CALL 5
        LD C,29
        CALL REGS
        DB "rov=$"
        LD C,37
        LD DE,0002h
        CALL REGS
        DB "f37=$"
        CALL CRLF
        LD C,29
        CALL REGS
        DB "rov2=$"
        LD C,24
        CALL REGS
        DB "login=$"
        CALL CRLF
        CALL PRINTI
        DB "done",13,10,'$'
        JP 0

; The BIOS entry DE bytes after WBOOT, through the jump at 0000h.
BIOS:   LD HL,(0001h)
        ADD HL,DE
        JP (HL)

; BDOS function C (argument DE), then the text after the CALL and A/HL/B in hex.
REGS:   CALL 5
        LD (RA),A
        LD (RHL),HL
        LD A,B
        LD (RB),A
        POP DE
        PUSH DE
        LD C,9
        CALL 5
        POP HL
RG1:    LD A,(HL)
        INC HL
        CP '$'
        JR NZ,RG1
        PUSH HL
        LD A,(RA)
        CALL PHEX2
        LD A,'/'
        CALL PUTCH
        LD HL,(RHL)
        CALL PHEX4
        LD A,'/'
        CALL PUTCH
        LD A,(RB)
        CALL PHEX2
        LD A,' '
        JP PUTCH

; Prints the '$' text after the CALL, then HL in decimal and a blank.
NUM:    LD (NUMV),HL
        POP DE
        PUSH DE
        LD C,9
        CALL 5
        POP HL
NU1:    LD A,(HL)
        INC HL
        CP '$'
        JR NZ,NU1
        PUSH HL
        LD HL,(NUMV)
        CALL PDEC
        LD A,' '
        JP PUTCH

; HL = the entries search first and next find for FCB (the DMA buffer is RBUF).
COUNTS: LD DE,RBUF
        LD C,F_DMA
        CALL 5
        LD HL,0
        LD C,F_FIRST
CS1:    PUSH HL
        LD DE,FCB
        CALL 5
        POP HL
        INC A
        RET Z
        INC HL
        LD C,F_NEXT
        JR CS1

; HL = the random record number set random record gives for FCB (r0, r1).
SETR:   LD C,F_SETR
        CALL FCALL
        LD HL,(FCB+33)
        RET

N_ALL:  DB "???????????"
N_OTH:  DB "OTHER   TXT"
N_SEQ:  DB "SEQ     DAT"
N_RAN:  DB "RAN     DAT"
N_WDEL: DB "W?      DAT"
N_W:    DB "W??????????"
N_VIS:  DB "VIS     TXT"
N_RO:   DB "RO      TXT"

        INCLUDE "fileutil.inc"
NUMV:   DW 0
RA:     DB 0
RB:     DB 0
RHL:    DW 0
S128:   DW 0
S4096:  DW 0
DPB:    DS 15
