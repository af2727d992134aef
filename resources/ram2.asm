; MEMTEST: tests the free program memory (toolbar button "2" loads it at 0100h; run it with G 100).
; Each pass writes and checks five patterns over the area from the end of this program to the top of
; program memory that (0006h) announces, and runs until a key is pressed.
        ORG 0100h

START:  LD SP,STACK
        CALL PRINTI
        DB 13,10,"Tarvel memory test",13,10,'$'
        ; first = the page after this program, last = (0006h) - 1
        LD HL,(0006h)
        DEC HL
        LD (LAST),HL
        CALL PRINTI
        DB "Testing $"
        LD HL,FIRST
        CALL PHEX4
        CALL PRINTI
        DB "h-$"
        LD HL,(LAST)
        CALL PHEX4
        CALL PRINTI
        DB "h, a key stops.",13,10,'$'
        LD HL,0
        LD (PASSES),HL
PASS:   LD HL,PATS
P1:     LD A,(HL)
        CP 1
        JR Z,P3
        LD (PAT),A
        PUSH HL
        CALL FILL
        CALL CHECK
        POP HL
        JR C,FAIL
        INC HL
        JR P1
P3:     ; the address pattern: each byte holds the sum of its address bytes
        CALL AFILL
        CALL ACHECK
        JR C,FAIL
        LD HL,(PASSES)
        INC HL
        LD (PASSES),HL
        CALL PRINTI
        DB "Pass $"
        LD HL,(PASSES)
        CALL PDEC
        CALL PRINTI
        DB " OK",13,10,'$'
        CALL GETKEY
        OR A
        JR Z,PASS
        CALL PRINTI
        DB "Stopped, no errors.",13,10,'$'
        JP 0

; HL = failing address, A = read, (PAT) = expected.
FAIL:   PUSH AF
        PUSH HL
        CALL PRINTI
        DB "Error at $"
        POP HL
        CALL PHEX4
        CALL PRINTI
        DB "h: wrote $"
        LD A,(PAT)
        CALL PHEX2
        CALL PRINTI
        DB "h, read $"
        POP AF
        CALL PHEX2
        CALL PRINTI
        DB "h",13,10,'$'
        JP 0

; BC = number of bytes in the area.
SIZE:   LD HL,(LAST)
        LD DE,FIRST
        OR A
        SBC HL,DE
        INC HL
        LD B,H
        LD C,L
        RET

FILL:   CALL SIZE
        LD HL,FIRST
        LD A,(PAT)
        LD E,A
F1:     LD (HL),E
        INC HL
        DEC BC
        LD A,B
        OR C
        JR NZ,F1
        RET

; Carry and HL = address, A = value on a mismatch.
CHECK:  CALL SIZE
        LD HL,FIRST
        LD A,(PAT)
        LD E,A
K1:     LD A,(HL)
        CP E
        JR NZ,K2
        INC HL
        DEC BC
        LD A,B
        OR C
        JR NZ,K1
        RET
K2:     SCF
        RET

AFILL:  CALL SIZE
        LD HL,FIRST
A1:     LD A,H
        ADD A,L
        LD (HL),A
        INC HL
        DEC BC
        LD A,B
        OR C
        JR NZ,A1
        RET

ACHECK: CALL SIZE
        LD HL,FIRST
A2:     LD A,H
        ADD A,L
        LD (PAT),A
        LD E,A
        LD A,(HL)
        CP E
        JR NZ,K2
        INC HL
        DEC BC
        LD A,B
        OR C
        JR NZ,A2
        RET

PATS:   DB 00h, 0FFh, 55h, 0AAh, 1     ; 1 ends the list (and is the address pattern)

        INCLUDE "cpm.inc"

LAST:   DW 0
PASSES: DW 0
PAT:    DB 0
        DS 64
STACK:
        DS 256-(($-0100h) AND 0FFh)
FIRST:
