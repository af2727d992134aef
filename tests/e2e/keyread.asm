; KEYREAD.COM: computes for a while without a look at the console, then reads keys the way the test
; asks and stores them from 4000h. At 0300h the way: 1 BDOS function 1; 6 function 6 with E = FFh
; until a key comes; 11 function 11 until a key waits, then function 1; 0 the BIOS's CONST until a key
; waits, then its CONIN; 10 function 10, a line at a time, each stored with a CR after it. Ways 6 and 0
; echo each key through function 2 (1 and 10 echo by themselves). At 0301h how long to compute, in
; tenths of a second at 2.5 MHz; at 0303h how many bytes to store. When they are stored, 0305h becomes
; 1 and the program waits for ever; 0306h is the address after the last byte stored.
        ORG 0100h

WAY     EQU 0300h
BUSY    EQU 0301h
COUNT   EQU 0303h
DONE    EQU 0305h
STORED  EQU 0306h
STORE   EQU 4000h

START:  LD SP,STACK
        LD HL,STORE
        LD (STORED),HL
        LD A,(BUSY)
        OR A
        JR Z,READ
        LD B,A
B1:     LD DE,9615      ; 26 T-states a turn: a tenth of a second
B2:     DEC DE
        LD A,D
        OR E
        JR NZ,B2
        DJNZ B1
READ:   LD HL,(STORED)
        LD DE,STORE
        OR A
        SBC HL,DE
        LD DE,(COUNT)
        OR A
        SBC HL,DE
        JR NC,FIN
        LD A,(WAY)
        CP 10
        JR Z,LINE
        CALL KEY
        LD HL,(STORED)
        LD (HL),A
        INC HL
        LD (STORED),HL
        JR READ
LINE:   LD DE,LBUF
        LD C,10
        CALL 5
        LD HL,LBUF+1
        LD C,(HL)
        LD B,0
        INC HL
        LD DE,(STORED)
        LD A,C
        OR A
        JR Z,L1
        LDIR
L1:     LD A,13
        LD (DE),A
        INC DE
        LD (STORED),DE
        JR READ
FIN:    LD A,1
        LD (DONE),A
        JR $

; A = the next key, read the way WAY says.
KEY:    LD A,(WAY)
        CP 1
        JR Z,K_B1
        CP 11
        JR Z,K_B11
        CP 6
        JR Z,K_B6
K_BIOS: LD DE,3         ; CONST, 3 bytes on from the warm boot entry at (0001h)
        CALL BIOS
        OR A
        JR Z,K_BIOS
        LD DE,6         ; CONIN
        CALL BIOS
        JR ECHO
K_B6:   LD C,6
        LD E,0FFh
        CALL 5
        OR A
        JR Z,K_B6
ECHO:   PUSH AF
        LD E,A
        LD C,2
        CALL 5
        POP AF
        RET
K_B11:  LD C,11
        CALL 5
        OR A
        JR Z,K_B11
K_B1:   LD C,1
        JP 5

BIOS:   LD HL,(0001h)
        ADD HL,DE
        JP (HL)

LBUF:   DB 126
        DS 128
        DS 64
STACK:
        IF $ > WAY
        .ERROR the program runs into its parameters
        ENDIF
