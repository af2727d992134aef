; SCRIPT.COM: runs the list of operations a test has put into memory at OPLIST, eight bytes each, and
; stores four result bytes for each at RESULTS (A, L, H, B), so that a test can be a table of BDOS and
; BIOS calls. When the list ends, DONE holds A5h and the program returns to the CCP.
;
;   byte 0  kind: 0 end, 1 BDOS, 2 BIOS, 3 fill, 4 check, 5 poke, 6 copy, 7 wait
;   byte 1  A: the BDOS function, the BIOS entry (0 BOOT .. 16 SECTRAN), the byte to poke, the count
;   2-3     W1: DE for the BDOS, BC for the BIOS, the buffer, the address, the destination
;   4-5     W2: DE for the BIOS, the record number's low word, the source
;   6       the record number's high byte
;   7       the record's tag
;
; A record of the pattern of record n with tag t holds n (three bytes, low first) and t, then from
; offset j = 4 on the byte (j + 7*n0 + 13*n1 + 29*t) mod 256. Check gives the number of bytes of the
; buffer that differ from it. Wait sets WAITING to 1 and spins until the test clears it.
        ORG 0100h

OPLIST  EQU 2000h       ; up to 512 operations
RESULTS EQU 3000h
DONE    EQU 3800h
WAITING EQU 3801h

START:  LD HL,OPLIST
        LD (OPP),HL
        LD HL,RESULTS
        LD (RESP),HL
        XOR A
        LD (DONE),A
        LD (WAITING),A
NEXT:   LD HL,(OPP)
        LD DE,CUR
        LD BC,8
        LDIR
        LD (OPP),HL
        LD A,(CUR)
        OR A
        JR Z,FINISH
        CP 8
        JR NC,FINISH
        LD HL,STORE
        PUSH HL
        ADD A,A
        LD E,A
        LD D,0
        LD HL,KINDS-2
        ADD HL,DE
        LD A,(HL)
        INC HL
        LD H,(HL)
        LD L,A
        JP (HL)

; A, L, H and B of the operation.
STORE:  PUSH HL
        LD HL,(RESP)
        LD (HL),A
        INC HL
        POP DE
        LD (HL),E
        INC HL
        LD (HL),D
        INC HL
        LD (HL),B
        INC HL
        LD (RESP),HL
        JR NEXT

FINISH: LD A,0A5h
        LD (DONE),A
        RET

KINDS:  DW OBDOS, OBIOS, OFILL, OCHECK, OPOKE, OCOPY, OWAIT

OBDOS:  LD A,(CUR+1)
        LD C,A
        LD DE,(CUR+2)
        JP 5

; The BIOS entry through the jump at 0000h, as programs find it.
OBIOS:  LD A,(CUR+1)
        LD E,A
        ADD A,A
        ADD A,E
        LD E,A
        LD D,0
        LD HL,(0001h)
        DEC HL
        DEC HL
        DEC HL
        ADD HL,DE
        LD BC,(CUR+2)
        LD DE,(CUR+4)
        JP (HL)

OFILL:  LD HL,(CUR+2)
        CALL PATTERN
        JR ZERO

OCHECK: LD HL,PBUF
        CALL PATTERN
        LD HL,(CUR+2)
        LD DE,PBUF
        LD BC,128*256+0
OC1:    LD A,(DE)
        CP (HL)
        JR Z,OC2
        INC C
OC2:    INC HL
        INC DE
        DJNZ OC1
        LD A,C
        LD HL,0
        RET

OPOKE:  LD HL,(CUR+2)
        LD A,(CUR+1)
        LD (HL),A
        JR ZERO

OCOPY:  LD DE,(CUR+2)
        LD HL,(CUR+4)
        LD A,(CUR+1)
        LD C,A
        LD B,0
        OR A
        JR Z,ZERO
        LDIR
        JR ZERO

OWAIT:  LD HL,WAITING
        LD (HL),1
OW1:    LD A,(HL)
        OR A
        JR NZ,OW1
ZERO:   XOR A
        LD B,A
        LD H,A
        LD L,A
        RET

; The pattern of record CUR+4..6 with tag CUR+7 into the 128 bytes at HL.
PATTERN:
        PUSH HL
        LD A,(CUR+4)
        LD B,7
        CALL MULA
        LD C,A
        LD A,(CUR+5)
        LD B,13
        CALL MULA
        ADD A,C
        LD C,A
        LD A,(CUR+7)
        LD B,29
        CALL MULA
        ADD A,C
        LD (BASE),A
        POP DE
        LD HL,CUR+4
        LD BC,4
        LDIR
        EX DE,HL
        LD B,4
PT1:    LD A,(BASE)
        ADD A,B
        LD (HL),A
        INC HL
        INC B
        BIT 7,B
        JR Z,PT1
        RET

; A = A * B mod 256 (B > 0).
MULA:   LD D,A
        XOR A
ML1:    ADD A,D
        DJNZ ML1
        RET

OPP:    DW 0
RESP:   DW 0
CUR:    DS 8
BASE:   DB 0
PBUF:   DS 128
