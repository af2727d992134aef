; Tarvel system image for the Okean-240.2: a CP/M-compatible console BDOS and a BIOS jump table, so
; that plain CP/M console programs loaded at 0100h run. Shown at C000h-DFFFh whenever bit 4 of the
; memory configuration is clear; the console itself is the monitor's (entry points in layout.inc).

        INCLUDE "layout.inc"

USRSP   EQU WORK+08h    ; the caller's SP during a BDOS call
DIRECT  EQU WORK+0Ah    ; scratch of the line editor: buffer start

CTRLC   EQU 03h

        ORG 0C000h

        JP BDOS         ; C000h (TPATOP jumps here)

; C003h: the BIOS jump table in its usual order. JP 0000h goes to WBOOT.
        JP BOOT
        JP WBOOT
        JP CONST
        JP CONIN
        JP CONOUT
        JP LIST
        JP PUNCH
        JP READER
        JP HOME
        JP SELDSK
        JP SETTRK
        JP SETSEC
        JP SETDMA
        JP READ
        JP WRITE
        JP LISTST
        JP SECTRAN

        DB "TARVEL BDOS 1.0",0

BOOT:
WBOOT:  JP M_WARM
CONST:  JP M_CONST
CONIN:  JP M_CONIN
CONOUT: JP M_CONOUT
LIST:
PUNCH:
HOME:
SETTRK:
SETSEC:
SETDMA: RET
READER: LD A,1Ah        ; end of file: there is no reader
        RET
SELDSK: LD HL,0         ; no disks
        RET
READ:
WRITE:  LD A,1          ; error: no disks
        RET
LISTST: XOR A           ; the printer is never ready
        RET
SECTRAN:
        LD H,B
        LD L,C
        RET

; CALL 0005h: function in C, argument in DE (or E). Results in A and HL (with L = A, H = B as CP/M
; programs expect). Runs on its own stack, so callers need little stack of their own.
BDOS:   LD (USRSP),SP
        LD SP,BDOSSTK
        LD HL,BDRET
        PUSH HL
        LD A,C
        CP 13
        JR NC,BDOTHER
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
BDRET:  LD L,A          ; A is the one-byte result
        LD H,0
        LD B,H
        LD SP,(USRSP)
        RET
BDRET2: LD SP,(USRSP)   ; HL is the result
        LD A,L
        LD B,H
        RET

FNTAB:  DW F_RESET, F_CONIN, F_CONOUT, F_NONE, F_NONE, F_NONE, F_DIRECT
        DW F_NONE, F_NONE, F_PRINT, F_READLN, F_STATUS, F_VERSION

; 13 (reset disks) and 14 (select disk) succeed trivially, 25 (current disk) answers drive A; every
; other function is not served here and answers FFh (so a file open reports "not found").
BDOTHER:
        CP 13
        JR Z,F_ZERO
        CP 14
        JR Z,F_ZERO
        CP 25
        JR Z,F_ZERO
F_NONE: LD A,0FFh
        RET
F_ZERO: XOR A
        RET

F_RESET:
        JP M_WARM

F_CONIN:
        CALL M_CONIN
        PUSH AF
        LD C,A
        CALL ECHO
        POP AF
        RET

F_CONOUT:
        LD C,E
        CALL M_CONOUT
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
        JP Z,M_CONIN
        LD C,E
        CALL M_CONOUT
        XOR A
        RET
FD_IN:  CALL M_CONST
        OR A
        RET Z
        JP M_CONIN

F_STATUS:
        JP M_CONST

F_VERSION:
        POP HL          ; the result is a word: leave through BDRET2
        LD HL,BDRET2
        PUSH HL
        LD HL,0022h     ; CP/M 2.2
        RET

; Text at DE up to '$'.
F_PRINT:
        EX DE,HL
FP1:    LD A,(HL)
        CP '$'
        JR Z,FP2
        LD C,A
        CALL M_CONOUT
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
RL1:    CALL M_CONIN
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
        JP Z,M_WARM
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
        CALL M_CONOUT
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
        PUSH BC
        LD C,13
        CALL M_CONOUT
        POP BC
        XOR A
        RET

RUBOUT: PUSH BC
        LD C,8
        CALL M_CONOUT
        LD C,' '
        CALL M_CONOUT
        LD C,8
        CALL M_CONOUT
        POP BC
        RET

; Echo of function 1: printable characters and CR, LF, BS, TAB (no screen clearing by a stray FF).
ECHO:   LD A,C
        CP ' '
        JP NC,M_CONOUT
        CP 13
        JP Z,M_CONOUT
        CP 10
        JP Z,M_CONOUT
        CP 8
        JP Z,M_CONOUT
        CP 9
        JP Z,M_CONOUT
        RET

        IF $ > 0E000h
        .ERROR the system image is over 8 KB
        ENDIF
        DS 0E000h-$, 0FFh
