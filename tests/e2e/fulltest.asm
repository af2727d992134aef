; FULLTEST.COM: a full directory, then a full disk, on the current drive, each result printed as
; name=value. Leaves KEEP.DAT (10 records) and BIG.DAT (as many records as fitted) for the host.
        ORG 0100h

START:  LD SP,STACK
        LD HL,N_KEEP
        CALL SETFCB
        CALL FDEL
        LD C,F_MAKE
        CALL FCALL
        LD HL,10
        CALL WRSEQ
        LD C,F_CLOSE
        CALL FCALL
        CALL REPORT
        DB "keep=$"

        ; F000.DAT, F001.DAT, ... until the directory is full
        LD HL,0
        LD (COUNT),HL
MK1:    CALL FNAME
        LD C,F_MAKE
        CALL FCALL
        INC A
        JR Z,MK2
        LD HL,(COUNT)
        INC HL
        LD (COUNT),HL
        JR MK1
MK2:    CALL PRINTI
        DB "made=$"
        LD HL,(COUNT)
        CALL PDEC
        CALL CRLF
        ; KEEP.DAT cannot grow into a new extent now
        LD HL,N_KEEP
        CALL SETFCB
        LD C,F_OPEN
        CALL FCALL
        LD HL,200
        LD A,'M'
        CALL RANW
        CALL REPORT
        DB "ranw=$"
        LD C,F_CLOSE
        CALL FCALL
        CALL REPORT
        DB "close=$"
        LD HL,N_FILES
        CALL SETFCB
        CALL FDEL
        CALL REPORT
        DB "del=$"
        CALL CRLF

        ; BIG.DAT until the disk is full
        LD HL,N_BIG
        CALL SETFCB
        CALL FDEL
        LD C,F_MAKE
        CALL FCALL
        LD HL,0FFFFh
        CALL WRSEQ
        PUSH AF
        PUSH HL
        CALL PRINTI
        DB "big=$"
        POP HL
        CALL PDEC
        POP AF
        CALL REPORT
        DB " end=$"
        LD C,F_CLOSE
        CALL FCALL
        CALL REPORT
        DB "close=$"
        ; nor does any other file get a block
        LD HL,N_NEXT
        CALL SETFCB
        LD C,F_MAKE
        CALL FCALL
        LD HL,0
        LD A,'N'
        CALL FILL
        LD C,F_WRITE
        CALL FCALL
        CALL REPORT
        DB "next=$"
        LD C,F_CLOSE
        CALL FCALL
        CALL FDEL
        CALL CRLF
        CALL PRINTI
        DB "done",13,10,'$'
        JP 0

; FCB = Fnnn.DAT with nnn the decimal COUNT.
FNAME:  LD HL,N_FILE
        CALL SETFCB
        LD HL,(COUNT)
        LD DE,FCB+2
        LD BC,100
        CALL FDIG
        LD BC,10
        CALL FDIG
        LD A,L
        ADD A,'0'
        LD (DE),A
        RET
FDIG:   LD A,'0'-1
FD1:    INC A
        OR A
        SBC HL,BC
        JR NC,FD1
        ADD HL,BC
        LD (DE),A
        INC DE
        RET

N_KEEP: DB "KEEP    DAT"
N_BIG:  DB "BIG     DAT"
N_NEXT: DB "NEXT    DAT"
N_FILE: DB "F000    DAT"
N_FILES: DB "F???    DAT"

        INCLUDE "fileutil.inc"
