; FILETEST.COM: the BDOS file functions on the current drive, each result printed as name=value.
; Leaves KEEP.DAT behind (records 0-299 sequential with record 64 rewritten, 1000 random, 1200-1215
; one zero-filled block ending in record 1215) for the host to check.
        ORG 0100h

START:  LD SP,STACK
        LD HL,N_KEEP
        CALL SETFCB
        CALL FDEL
        LD HL,N_DEL
        CALL SETFCB
        CALL FDEL
        LD HL,N_TEST
        CALL SETFCB
        CALL FDEL
        LD C,F_MAKE
        CALL FCALL
        CALL REPORT
        DB "make=$"
        ; 300 records one after the other
        LD HL,300
        CALL WRSEQ
        CALL REPORT
        DB "seq=$"
        LD HL,1000
        LD A,'R'
        CALL RANW
        CALL REPORT
        DB "ranw=$"
        LD HL,64
        LD A,'Z'
        CALL RANW
        CALL REPORT
        DB "ranw64=$"
        LD HL,1215
        LD (FCB+33),HL
        LD A,'X'
        CALL FILL
        LD C,F_WRZF
        CALL FCALL
        CALL REPORT
        DB "zfill=$"
        LD C,F_CLOSE
        CALL FCALL
        CALL REPORT
        DB "close=$"
        CALL CRLF

        ; read it back from the start
        LD HL,N_TEST
        CALL SETFCB
        LD C,F_OPEN
        CALL FCALL
        CALL REPORT
        DB "open=$"
        LD HL,0
        LD (COUNT),HL
        LD (BAD),HL
RD1:    LD DE,RBUF
        LD C,F_DMA
        CALL 5
        LD C,F_READ
        CALL FCALL
        OR A
        JR NZ,RD2
        LD HL,(COUNT)
        LD A,0
        LD DE,64
        OR A
        SBC HL,DE
        ADD HL,DE
        JR NZ,RD3
        LD A,'Z'
RD3:    CALL FILL
        CALL CHECK
        LD HL,(COUNT)
        INC HL
        LD (COUNT),HL
        JR RD1
RD2:    PUSH AF
        CALL PRINTI
        DB "read=$"
        LD HL,(COUNT)
        CALL PDEC
        CALL PRINTI
        DB " bad=$"
        LD HL,(BAD)
        CALL PDEC
        POP AF
        CALL REPORT
        DB " end=$"
        CALL CRLF
        ; random reads
        LD HL,1000
        LD A,'R'
        CALL RANR
        CALL REPORT
        DB "rr1000=$"
        LD HL,1010      ; an unwritten record of a written extent
        CALL RANR0
        CALL REPORT
        DB "rr1010=$"
        LD HL,2000      ; an extent never written
        CALL RANR0
        CALL REPORT
        DB "rr2000=$"
        LD HL,1215
        LD A,'X'
        CALL RANR
        CALL REPORT
        DB "rr1215=$"
        LD HL,1200      ; zero-filled
        LD A,1
        CALL RANR
        CALL REPORT
        DB "rr1200=$"
        CALL CRLF
        CALL PRINTI
        DB "badrec=$"
        LD HL,(BAD)
        CALL PDEC
        CALL CRLF
        ; size, and the random record of a sequential position
        LD C,F_SIZE
        CALL FCALL
        PUSH AF
        CALL PRINTI
        DB "size=$"
        LD HL,(FCB+33)
        CALL PDEC
        POP AF
        CALL REPORT
        DB " $"
        LD HL,N_TEST
        CALL SETFCB
        LD C,F_OPEN
        CALL FCALL
        LD B,3
SR1:    PUSH BC
        LD C,F_READ
        CALL FCALL
        POP BC
        DJNZ SR1
        LD C,F_SETR
        CALL FCALL
        CALL PRINTI
        DB "setr=$"
        LD HL,(FCB+33)
        CALL PDEC
        CALL PRINTI
        DB " $"
        LD C,F_CLOSE
        CALL FCALL
        CALL REPORT
        DB "close=$"
        ; extents: search first and next with '?' as the extent count the directory entries
        LD HL,N_TEST
        CALL SETFCB
        LD A,'?'
        LD (FCB+12),A
        LD DE,RBUF
        LD C,F_DMA
        CALL 5
        LD DE,FCB
        LD C,F_FIRST
        LD HL,0
EX1:    PUSH HL
        CALL 5
        POP HL
        INC A
        JR Z,EX2
        INC HL
        LD C,F_NEXT
        JR EX1
EX2:    PUSH HL
        CALL PRINTI
        DB "entries=$"
        POP HL
        CALL PDEC
        CALL CRLF

        ; rename TEST.DAT to KEEP.DAT
        LD HL,N_TEST
        CALL SETFCB
        LD HL,N_KEEP
        LD DE,FCB+17
        LD BC,11
        LDIR
        LD C,F_REN
        CALL FCALL
        CALL REPORT
        DB "ren=$"
        LD HL,N_TEST
        CALL SETFCB
        LD C,F_OPEN
        CALL FCALL
        CALL REPORT
        DB "old=$"
        LD HL,N_KEEP
        CALL SETFCB
        LD C,F_OPEN
        CALL FCALL
        CALL REPORT
        DB "new=$"
        ; a file made, written, closed and deleted
        LD HL,N_DEL
        CALL SETFCB
        LD C,F_MAKE
        CALL FCALL
        LD HL,7
        LD A,0
        CALL FILL
        LD C,F_WRITE
        CALL FCALL
        LD C,F_CLOSE
        CALL FCALL
        CALL FDEL
        CALL REPORT
        DB "del=$"
        LD HL,N_DEL
        CALL SETFCB
        LD C,F_OPEN
        CALL FCALL
        CALL REPORT
        DB "gone=$"
        CALL CRLF
        CALL PRINTI
        DB "done",13,10,'$'
        JP 0

N_TEST: DB "TEST    DAT"
N_KEEP: DB "KEEP    DAT"
N_DEL:  DB "DEL     DAT"

        INCLUDE "fileutil.inc"
