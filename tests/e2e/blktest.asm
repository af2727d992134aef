; BLKTEST.COM: random writes into a new block that do not start at its first record, then a write
; into the block after it on the disk, which another file owns. The disk holds HOLE.DAT (one block,
; the first after the directory) and NEXT.DAT (the block after it), each 16 records of FILL's
; pattern; HOLE.DAT is deleted, so NEW.DAT gets its block.
        ORG 0100h

START:  LD SP,STACK
        LD HL,N_HOLE
        CALL SETFCB
        CALL FDEL
        CALL REPORT
        DB "hole=$"
        LD HL,N_NEXT
        CALL SETFCB
        LD C,F_OPEN
        CALL FCALL
        CALL REPORT
        DB "open=$"
        LD HL,FCB
        LD DE,FCB2
        LD BC,36
        LDIR
        LD HL,N_NEW
        CALL SETFCB
        LD C,F_MAKE
        CALL FCALL
        CALL REPORT
        DB "make=$"
        ; records 4..15 of NEW.DAT, one after the other
        LD HL,4
NW1:    PUSH HL
        LD A,'A'
        CALL RANW
        POP HL
        OR A
        JR NZ,NW2
        INC HL
        LD A,L
        CP 16
        JR C,NW1
        XOR A
NW2:    CALL REPORT
        DB "new=$"
        ; then record 0 of NEXT.DAT: the record on the disk right after NEW.DAT's record 15
        LD HL,0
        LD (FCB2+33),HL
        LD A,'B'
        CALL FILL
        LD DE,FCB2
        LD C,F_WRRAN
        CALL 5
        CALL REPORT
        DB "next=$"
        LD DE,FCB2
        LD C,F_CLOSE
        CALL 5
        LD C,F_CLOSE
        CALL FCALL
        CALL REPORT
        DB "close=$"
        CALL CRLF
        CALL PRINTI
        DB "done",13,10,'$'
        JP 0

N_HOLE: DB "HOLE    DAT"
N_NEXT: DB "NEXT    DAT"
N_NEW:  DB "NEW     DAT"

        INCLUDE "fileutil.inc"
FCB2:   DS 36
