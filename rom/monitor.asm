; Tarvel monitor for the Okean-240.2: console on the bit-mapped screen, keyboard and timer polling,
; memory commands, Intel HEX loader over the serial line, floppy boot, colour demonstration.
;
; At power-on the memory configuration is 20h: this image shows in every 8 KB window, so the first
; instruction (a jump to E0xxh) lands in the copy at E000h. From there the code switches to RUNCFG, in
; which the monitor still shows at E000h-FFFFh. The whole image is assembled for ORG E000h. Once the
; hardware is set up, power-on goes on to the system image's cold boot (the CP/M prompt); the CCP's
; MON command comes here, and X goes back.

        INCLUDE "layout.inc"
        INCLUDE "font.asm"      ; macros only: placed at the end

VERSION EQU 50h         ; shown as 5.0

; Monitor variables in the work area (the console's are in console.asm).
ENTRY   EQU WORK+17h    ; how the monitor was last entered: 0 cold, 1 warm, 2 break, 3 from CP/M
SAVAF   EQU WORK+18h    ; registers at the last entry
SAVBC   EQU WORK+1Ah
SAVDE   EQU WORK+1Ch
SAVHL   EQU WORK+1Eh
SAVIX   EQU WORK+20h
SAVIY   EQU WORK+22h
SAVSP   EQU WORK+24h
SAVPC   EQU WORK+26h
ARGC    EQU WORK+28h    ; number of arguments parsed
ARG1    EQU WORK+2Ah
ARG2    EQU WORK+2Ch
ARG3    EQU WORK+2Eh
RECNO   EQU WORK+30h    ; HEX loader: record number (from 1)
LOADLO  EQU WORK+32h    ; HEX loader: lowest and highest+1 address written
LOADHI  EQU WORK+34h
MARKS   EQU WORK+36h    ; progress marks on the current line
RECLEN  EQU WORK+37h
RECADR  EQU WORK+38h
RECTYP  EQU WORK+3Ah
RECSUM  EQU WORK+3Bh

LINMAX  EQU 62          ; longest command line

        ORG 0E000h

; ---- fixed entry points (see layout.inc) ----
        JP COLD
        JP WARM
        JP CONST
        JP CONIN
        JP CONOUT
        JP PRINT
        JP BREAK
        DW M_FONT       ; E015h: where the font lives
        DB VERSION      ; E017h
        JP PAGE0        ; E018h
        JP MONENT       ; E01Bh
        JP KPEEK        ; E01Eh

; Switches RAM in, keeping the caller's AF in AF' (the stack is not usable before this).
RAMIN   MACRO
        EX AF,AF'
        LD A,80h
        OUT (P_SYSEN),A
        LD A,RUNCFG
        OUT (P_MCFG),A
        EX AF,AF'
        ENDM

; Saves the registers of the entry and moves to the monitor stack.
SAVEREG MACRO
        LD (SAVHL),HL
        LD (SAVSP),SP
        LD SP,MONSTK
        PUSH AF
        POP HL
        LD (SAVAF),HL
        LD (SAVBC),BC
        LD (SAVDE),DE
        LD (SAVIX),IX
        LD (SAVIY),IY
        ENDM

COLD:   DI
        RAMIN
        SAVEREG
        LD HL,0
        LD (SAVPC),HL
        XOR A
        LD (ENTRY),A
        LD (CURON),A
        ; page zero first: a processor reset from here on (which keeps the memory map) lands in the
        ; warm start through 0000h
        CALL PAGE0
        ; Timer: channel 0 square wave of 30000 clocks (request 4 at about 50 Hz),
        ; channel 1 the serial clock (16 x 9600 baud from 1.5 MHz).
        LD A,36h
        OUT (P_PITC),A
        LD A,30h
        OUT (P_PIT0),A
        LD A,75h
        OUT (P_PIT0),A
        LD A,76h
        OUT (P_PITC),A
        LD A,10
        OUT (P_PIT1),A
        XOR A
        OUT (P_PIT1),A
        OUT (P_CSW),A
        CALL SERINIT
        XOR A
        LD (TICKS),A
        LD (KHEAD),A
        LD (KTAIL),A
        CALL VIDINIT
        JP S_BIOS       ; the system's cold boot: RAM disk, CP/M prompt

; The CCP's MON command: the monitor as power-on used to show it.
MONENT: DI
        SAVEREG
        LD HL,0
        LD (SAVPC),HL
        LD A,3
        LD (ENTRY),A
        CALL VIDRESTORE
        CALL CLS
        CALL PRINTI
        DB "Tarvel monitor v5.0 for the Okean-240.2",13,10
        DB "RAM 0100h-BBFFh for programs, BDOS at 0005h. H for help.",13,10
        DB "Toolbar 1 or 2 or command L load a program, G 100 runs it.",13,10,0
        JP PROMPT

WARM:   DI
        RAMIN
        SAVEREG
        LD HL,0
        LD (SAVPC),HL
        LD A,1
        LD (ENTRY),A
        CALL VIDRESTORE
        ; a new row even when the program's last line ended with a carriage return alone
        CALL CRLF
        JR PROMPT

; RST 38h: the return address tells where the program stopped.
BREAK:  DI
        RAMIN
        LD (SAVHL),HL
        POP HL
        DEC HL
        LD (SAVPC),HL
        LD (SAVSP),SP
        LD SP,MONSTK
        PUSH AF
        POP HL
        LD (SAVAF),HL
        LD (SAVBC),BC
        LD (SAVDE),DE
        LD (SAVIX),IX
        LD (SAVIY),IY
        LD A,2
        LD (ENTRY),A
        CALL VIDRESTORE
        CALL PRINTI
        DB 13,10,"Break at ",0
        LD HL,(SAVPC)
        CALL PHEX4
        CALL CRLF
        CALL SHOWREGS

; ---- command loop ----
PROMPT: LD SP,MONSTK
        CALL PAGE0
        LD A,1
        LD (WBMODE),A   ; JP 0000h comes back here
        LD A,(CURX)
        OR A
        CALL NZ,CRLF
        LD C,'>'
        CALL CONOUT
        CALL GETLINE
        CALL CRLF
        LD HL,LINBUF
        CALL SKIPSP
        OR A
        JR Z,PROMPT
        CALL UPCASE
        INC HL
        LD B,A
        PUSH BC
        CALL PARSEARGS
        POP BC
        JR C,PROMPT     ; the parser reported the error
        LD HL,PROMPT
        PUSH HL         ; every command returns to the prompt
        LD A,B
        LD HL,CMDTAB
CMDF:   LD C,(HL)
        INC HL
        LD E,(HL)
        INC HL
        LD D,(HL)
        INC HL
        INC C
        DEC C
        JR Z,CMDBAD
        CP C
        JR NZ,CMDF
        EX DE,HL
        JP (HL)
CMDBAD: PUSH AF
        CALL PRINTI
        DB "?Unknown command ",0
        POP AF
        LD C,A
        CALL CONOUT
        CALL PRINTI
        DB "; type H for help",0
        RET

CMDTAB: DB 'D'
        DW CMD_D
        DB 'M'
        DW CMD_M
        DB 'F'
        DW CMD_F
        DB 'G'
        DW CMD_G
        DB 'L'
        DW CMD_L
        DB 'B'
        DW CMD_B
        DB 'R'
        DW CMD_R
        DB 'C'
        DW CMD_C
        DB 'X'
        DW CMD_X
        DB 'H'
        DW CMD_H
        DB '?'
        DW CMD_H
        DB 0

; Page zero for CP/M programs: JP 0000h leads to the warm start, CALL 0005h to the BDOS, RST 38h to
; the break entry. TPATOP holds the jump on to the BDOS, so (0006h) is the top of program memory.
; 0000h and the BIOS table it names live in RAM that VIDCFG maps too, so a processor reset (which
; keeps the memory map) reaches the warm start even while the text screen is mapped. The RAM kit is
; copied next to them. The system's warm boot calls this too (M_PAGE0), and it ends with the
; console's warm start (TRESET).
PAGE0:  LD A,0C3h
        LD (0000h),A
        LD (0005h),A
        LD (0038h),A
        LD (TPATOP),A
        LD HL,RBIOS+3
        LD (0001h),HL
        LD HL,TPATOP
        LD (0006h),HL
        LD HL,S_BDOS
        LD (TPATOP+1),HL
        LD HL,M_BREAK
        LD (0039h),HL
        ; the BIOS table: cold and warm start through the stub, the console straight to the monitor's,
        ; the rest on to the system image
        LD HL,RBIOS
        LD DE,R_WSTUB
        CALL PJUMP
        CALL PJUMP
        LD DE,CONST
        CALL PJUMP
        LD DE,CONIN
        CALL PJUMP
        LD DE,CONOUT
        CALL PJUMP
        LD DE,S_BIOS+15
        LD B,12
PG1:    CALL PJUMP
        INC DE
        INC DE
        INC DE
        DJNZ PG1
        LD HL,KITSRC
        LD DE,RAMKIT
        LD BC,KITLEN
        LDIR
        JP TRESET
; JP DE at HL, HL moved on.
PJUMP:  LD (HL),0C3h
        INC HL
        LD (HL),E
        INC HL
        LD (HL),D
        INC HL
        RET

; The RAM kit, run at RAMKIT: only relative jumps and fixed addresses inside. VIDCFG maps RAM alone,
; block 3 in place of the ROMs, so every store into the text screen runs from here, between an OUT
; that maps block 3 and one that maps the ROMs back; the programs' memory stays mapped meanwhile.
        IF RUNCFG != 0
        .ERROR the kit maps RUNCFG with XOR A
        ENDIF
KITSRC:
K_WSTUB:
        DI
        LD A,80h
        OUT (P_SYSEN),A
        XOR A           ; RUNCFG
        OUT (P_MCFG),A
        JP S_WBOOT      ; the BIOS warm boot: the CP/M prompt or the monitor's, as WBMODE says
; The cell stores, entered with A = VIDCFG and HL = the page of a byte column and the cell's last line.
; On the stack: the bytes to store, a word for two lines from the bottom up, then the BC, DE and HL that
; they restore before they return (CONOUT's own: the stores end its way back).
; K_PUT1: one byte column, 2B lines up from HL, each (HL) AND C XOR its byte.
K_PUT1: OUT (P_MCFG),A
KP1:    POP DE
        LD A,(HL)
        AND C
        XOR E
        LD (HL),A
        DEC L
        LD A,(HL)
        AND C
        XOR D
        LD (HL),A
        DEC L
        DJNZ KP1
        JR K_OUTX
; K_PUT2: a cell's 8 lines in the byte columns H and H+1 (HL's line is 7 above a multiple of 8): the
; bits of B in column H and those of C in column H+1 stay, the others take the byte's (a glyph row
; turned to the cell's place), line by line, zigzag between the two columns.
K_PUT2: OUT (P_MCFG),A
KQ1:    POP DE
        LD A,(HL)
        XOR E
        AND B
        XOR E
        LD (HL),A
        INC H
        LD A,(HL)
        XOR E
        AND C
        XOR E
        LD (HL),A
        DEC L
        LD A,(HL)
        XOR D
        AND C
        XOR D
        LD (HL),A
        DEC H
        LD A,(HL)
        XOR D
        AND B
        XOR D
        LD (HL),A
        LD A,L
        DEC L
        AND 7
        JR NZ,KQ1
K_OUTX: POP BC
        POP DE
        POP HL
K_OUT:  XOR A           ; RUNCFG
        OUT (P_MCFG),A
        RET
; K_FILL, entered at K_OUT+1 with A = VIDCFG and its address on the stack (the OUT maps block 3, the
; RET comes here): DE into the 8 bytes below HL, B times, HL a page on each time. The stack pointer
; carries the stores; IX is where it goes back to, on the return address.
K_FILL: LD SP,HL
        PUSH DE
        PUSH DE
        PUSH DE
        PUSH DE
        INC H
        DJNZ K_FILL
        LD SP,IX
        JR K_OUT
KITLEN  EQU $-KITSRC
R_WSTUB EQU RAMKIT+(K_WSTUB-KITSRC)
R_PUT1  EQU RAMKIT+(K_PUT1-KITSRC)
R_PUT2  EQU RAMKIT+(K_PUT2-KITSRC)
PUT2LEN EQU K_OUTX-K_PUT2
R_OUT   EQU RAMKIT+(K_OUT-KITSRC)
R_FILL  EQU RAMKIT+(K_FILL-KITSRC)
        IF RAMKIT+KITLEN > KITTOP
        .ERROR the RAM kit outgrows its room
        ENDIF

; Copied over K_PUT2 while rows move (console.asm: KCOPYIN), entered as K_FILL is: the 8 lines from
; HL's to DE's in BC/8 byte columns, both a page on each time (SP steps them: 8 bytes on, then 248).
CPYSRC: LD SP,100h-8
CPY1:   REPT 8
        LDI
        ENDM
        ADD HL,SP
        EX DE,HL
        ADD HL,SP
        EX DE,HL
        JP PE,R_COPY+(CPY1-CPYSRC)
        LD SP,IX
        JP R_OUT
R_COPY  EQU R_PUT2
        IF $-CPYSRC > PUT2LEN
        .ERROR the row copy does not fit in place of K_PUT2
        ENDIF

; Copied over K_PUT2 to invert the cursor's cell (console.asm: KXORIN), entered with A = VIDCFG: the 8
; lines up from HL, the bits of E in the byte column H and those of D in H+1. ANDSRC, the same with
; AND, clears parts of rows (KANDIN).
XORSRC: OUT (P_MCFG),A
        LD B,8
KX1:    LD A,(HL)
        XOR E
        LD (HL),A
        INC H
        LD A,(HL)
        XOR D
        LD (HL),A
        DEC H
        DEC L
        DJNZ KX1
        JP R_OUT
R_XOR   EQU R_PUT2
        IF $-XORSRC > PUT2LEN
        .ERROR the cursor's inversion does not fit in place of K_PUT2
        ENDIF
ANDSRC: OUT (P_MCFG),A
        LD B,8
KA1:    LD A,(HL)
        AND E
        LD (HL),A
        INC H
        LD A,(HL)
        AND D
        LD (HL),A
        DEC H
        DEC L
        DJNZ KA1
        JP R_OUT
R_AND   EQU R_PUT2

; Copied over K_PUT2 to clear the screen (console.asm: KCLRIN), entered as K_FILL is: DE into the
; 32*B bytes below HL (B = 0: 256 times).
CLRSRC: LD SP,HL
KZ1:    REPT 16
        PUSH DE
        ENDM
        DJNZ KZ1
        LD SP,IX
        JP R_OUT
R_CLR   EQU R_PUT2
        IF $-CLRSRC > PUT2LEN
        .ERROR the screen's clearing does not fit in place of K_PUT2
        ENDIF

; ---- argument parsing ----
; HL points after the command letter. Reads up to three hex numbers into ARG1..ARG3 and their count
; into ARGC. Carry set (with the message printed) on a malformed line.
PARSEARGS:
        XOR A
        LD (ARGC),A
        LD DE,ARG1
PA1:    CALL SKIPSP
        OR A
        RET Z           ; end of line, carry clear
        LD A,(ARGC)
        CP 3
        JR NC,PATOO
        PUSH DE
        CALL GETHEX     ; BC = value, carry on error
        POP DE
        JR C,PABAD
        LD A,C
        LD (DE),A
        INC DE
        LD A,B
        LD (DE),A
        INC DE
        LD A,(ARGC)
        INC A
        LD (ARGC),A
        JR PA1
PATOO:  CALL PRINTI
        DB "?Too many arguments",0
        SCF
        RET
PABAD:  CALL PRINTI
        DB "?Bad number (1 to 4 hex digits expected)",0
        SCF
        RET

; Reads 1..4 hex digits at HL into BC; stops at a space or the end. Carry on a bad digit or > 4 digits.
GETHEX: LD BC,0
        LD E,0          ; digits seen
GH1:    LD A,(HL)
        OR A
        JR Z,GHEND
        CP ' '
        JR Z,GHEND
        CALL UPCASE
        CALL HEXVAL
        RET C
        INC E
        PUSH AF
        LD A,E
        CP 5
        JR NC,GHLONG
        POP AF
        ; BC = BC * 16 + A
        PUSH HL
        LD H,B
        LD L,C
        ADD HL,HL
        ADD HL,HL
        ADD HL,HL
        ADD HL,HL
        OR L
        LD C,A
        LD B,H
        POP HL
        INC HL
        JR GH1
GHLONG: POP AF
        SCF
        RET
GHEND:  LD A,E
        OR A
        RET NZ
        SCF
        RET

; A = '0'..'9' or 'A'..'F' (upper case) -> A = 0..15; carry when it is not a hex digit.
HEXVAL: SUB '0'
        RET C
        CP 10
        CCF
        RET NC
        SUB 'A'-'0'
        RET C
        CP 6
        CCF
        RET C
        ADD A,10
        RET

; Needs exactly n arguments (n in A, or n and n-1 optional via NEEDR); prints the usage on failure.
; In: A = least, B = most, HL = usage text. Carry set when the count is outside.
NEEDARGS:
        LD C,A
        LD A,(ARGC)
        CP C
        JR C,NAUSE
        LD C,A
        LD A,B
        CP C
        RET NC
NAUSE:  PUSH HL
        CALL PRINTI
        DB "?Usage: ",0
        POP HL
        CALL PRINT
        SCF
        RET

SKIPSP: LD A,(HL)
        CP ' '
        RET NZ
        INC HL
        JR SKIPSP

UPCASE: CP 'a'
        RET C
        CP 'z'+1
        RET NC
        SUB 20h
        RET

; ---- commands ----
CMD_H:  LD HL,HELPTX
        JP PRINT

HELPTX: DB "D addr [len]     dump memory (len defaults to 80h)",13,10
        DB "M addr           modify: hex byte, Enter next, - back, . ends",13,10
        DB "F addr len byte  fill memory",13,10
        DB "G addr           run from addr (RET or JP 0000h come back)",13,10
        DB "L                load Intel HEX from the serial line",13,10
        DB "B                boot drive B: track 0 side 0 to 0100h, run it",13,10
        DB "R                registers at the last entry to the monitor",13,10
        DB "C                colour mode demonstration of all palettes",13,10
        DB "X                back to CP/M (its warm boot)",13,10
        DB "H                this help; numbers are hex, 1 to 4 digits",0

; D addr [len]
CMD_D:  LD A,1
        LD B,2
        LD HL,USE_D
        CALL NEEDARGS
        RET C
        LD HL,80h
        LD A,(ARGC)
        CP 2
        JR C,D0
        LD HL,(ARG2)
D0:     EX DE,HL        ; DE = bytes left
        LD HL,(ARG1)
D1:     LD A,D
        OR E
        RET Z
        CALL CONST
        OR A
        JR NZ,DSTOP
        CALL PHEX4
        CALL PRINTI
        DB ": ",0
        ; B = bytes on this line: min(8, DE, up to FFFFh)
        LD B,8
        LD A,D
        OR A
        JR NZ,D2
        LD A,E
        CP 8
        JR NC,D2
        LD B,E
D2:     PUSH HL
        PUSH BC
D3:     LD A,(HL)
        CALL PHEX2
        LD C,' '
        CALL CONOUT
        INC HL
        DJNZ D3
        POP BC
        POP HL
        LD C,' '
        CALL CONOUT
        PUSH BC
D4:     LD A,(HL)
        CP ' '
        JR C,D5
        CP 7Fh
        JR C,D6
D5:     LD A,'.'
D6:     LD C,A
        CALL CONOUT
        DEC DE
        INC HL
        LD A,H
        OR L
        JR Z,D7         ; passed FFFFh: stop
        DJNZ D4
        POP BC
        CALL CRLF
        JR D1
D7:     POP BC
        RET
DSTOP:  CALL CONIN
        RET
USE_D:  DB "D addr [len]",0

; M addr
CMD_M:  LD A,1
        LD B,1
        LD HL,USE_M
        CALL NEEDARGS
        RET C
        LD HL,(ARG1)
M1:     CALL PHEX4
        LD C,' '
        CALL CONOUT
        LD A,(HL)
        CALL PHEX2
        LD C,' '
        CALL CONOUT
        PUSH HL
        CALL GETLINE
        CALL CRLF
        LD HL,LINBUF
        CALL SKIPSP
        POP DE          ; DE = address
        OR A
        JR Z,MNEXT
        CP '.'
        RET Z
        CP '-'
        JR Z,MBACK
        PUSH DE
        CALL GETHEX
        POP DE
        JR C,MBAD
        LD A,B
        OR A
        JR NZ,MBAD
        CALL SKIPSP
        OR A
        JR NZ,MBAD
        LD A,C
        LD (DE),A
MNEXT:  INC DE
        EX DE,HL
        JR M1
MBACK:  DEC DE
        EX DE,HL
        JR M1
MBAD:   CALL PRINTI
        DB "?Type a hex byte, Enter, - or .",13,10,0
        EX DE,HL
        JR M1
USE_M:  DB "M addr",0

; F addr len byte
CMD_F:  LD A,3
        LD B,3
        LD HL,USE_F
        CALL NEEDARGS
        RET C
        LD A,(ARG3+1)
        OR A
        JR NZ,FBYTE
        LD BC,(ARG2)
        LD A,B
        OR C
        RET Z
        LD HL,(ARG1)
        CALL CHKRANGE
        RET C
        LD A,(ARG3)
        LD HL,(ARG1)
        LD BC,(ARG2)
F1:     LD (HL),A
        INC HL
        DEC BC
        LD E,A
        LD A,B
        OR C
        LD A,E
        JR NZ,F1
        RET
FBYTE:  CALL PRINTI
        DB "?The fill value must be one byte",0
        RET
USE_F:  DB "F addr len byte",0

; Refuses HL..HL+BC-1 unless it lies below TPATOP: above are the monitor's own stack and
; variables and the ROM it runs from. Carry with the message printed.
CHKRANGE:
        DEC BC
        ADD HL,BC       ; HL = last address
        INC BC
        JR C,CRBAD
        LD A,H
        CP TPATOP/256
        CCF
        RET NC
CRBAD:  CALL PRINTI
        DB "?Only 0000h-BBFFh can be filled (work area and ROM above)",0
        SCF
        RET

; G addr: the program runs on a stack just below the work area; RET comes back to the prompt.
CMD_G:  LD A,1
        LD B,1
        LD HL,USE_G
        CALL NEEDARGS
        RET C
        LD HL,(ARG1)
RUNAT:  LD SP,TPATOP
        ; a program at 0100h or above finds what CP/M would give it: an empty command tail at 0080h
        ; and a blank file control block at 005Ch
        LD A,H
        OR A
        JR Z,RUN2
        XOR A
        LD (0080h),A
        LD (0081h),A
        LD DE,005Ch
        LD (DE),A
        INC DE
        LD B,11
        LD A,' '
RUN1:   LD (DE),A
        INC DE
        DJNZ RUN1
        XOR A
        LD B,24
RUN3:   LD (DE),A
        INC DE
        DJNZ RUN3
RUN2:   LD DE,M_WARM
        PUSH DE
        JP (HL)
USE_G:  DB "G addr",0

; R
CMD_R:  LD A,0
        LD B,0
        LD HL,USE_R
        CALL NEEDARGS
        RET C
        LD A,(ENTRY)
        LD HL,ENTTX0
        OR A
        JR Z,R1
        LD HL,ENTTX1
        DEC A
        JR Z,R1
        LD HL,ENTTX2
        DEC A
        JR Z,R1
        LD HL,ENTTX3
R1:     CALL PRINT
        CALL CRLF
SHOWREGS:
        LD HL,REGTAB
SR1:    LD A,(HL)
        OR A
        RET Z
        LD C,A
        CALL CONOUT
        INC HL
        LD C,(HL)
        CALL CONOUT
        INC HL
        LD C,'='
        CALL CONOUT
        LD E,(HL)
        INC HL
        LD D,(HL)
        INC HL
        PUSH HL
        EX DE,HL
        LD A,(HL)
        INC HL
        LD H,(HL)
        LD L,A
        CALL PHEX4
        LD C,' '
        CALL CONOUT
        POP HL
        JR SR1
REGTAB: DB "AF"
        DW SAVAF
        DB "BC"
        DW SAVBC
        DB "DE"
        DW SAVDE
        DB "HL"
        DW SAVHL
        DB "IX"
        DW SAVIX
        DB "IY"
        DW SAVIY
        DB "SP"
        DW SAVSP
        DB "PC"
        DW SAVPC
        DB 0
ENTTX0: DB "Entered at power-on:",0
ENTTX1: DB "Entered by a warm start:",0
ENTTX2: DB "Entered by RST 38h:",0
ENTTX3: DB "Entered from CP/M:",0
USE_R:  DB "R",0

        INCLUDE "console.asm"

; ---- printing ----
CRLF:   LD C,13
        CALL CONOUT
        LD C,10
        JP CONOUT

; Prints the zero-terminated text that follows the CALL.
PRINTI: EX (SP),HL
        CALL PRINT
        INC HL
        EX (SP),HL
        RET

; Prints the zero-terminated text at HL; HL is left on the terminating zero.
PRINT:  PUSH BC
PR1:    LD A,(HL)
        OR A
        JR Z,PR2
        LD C,A
        CALL CONOUT
        INC HL
        JR PR1
PR2:    POP BC
        RET

PHEX4:  LD A,H
        CALL PHEX2
        LD A,L
PHEX2:  PUSH AF
        RRCA
        RRCA
        RRCA
        RRCA
        CALL PHEX1
        POP AF
PHEX1:  AND 0Fh
        ADD A,90h
        DAA
        ADC A,40h
        DAA
        PUSH BC
        LD C,A
        CALL CONOUT
        POP BC
        RET

; Prints HL in decimal.
PDEC:   PUSH BC
        PUSH DE
        LD B,0          ; digits printed
        LD DE,10000
        CALL PDIG
        LD DE,1000
        CALL PDIG
        LD DE,100
        CALL PDIG
        LD DE,10
        CALL PDIG
        LD A,L
        ADD A,'0'
        LD C,A
        CALL CONOUT
        POP DE
        POP BC
        RET
PDIG:   LD A,'0'-1
PD1:    INC A
        OR A
        SBC HL,DE
        JR NC,PD1
        ADD HL,DE
        CP '0'
        JR NZ,PD2
        INC B
        DEC B
        RET Z           ; no leading zeros
PD2:    LD B,1
        LD C,A
        JP CONOUT

; Reads a line into LINBUF (zero-terminated). BS and DEL erase, Ctrl+C clears the line; the other
; control keys (the cursor keys among them: 18h right, 19h up) are not taken.
GETLINE:
        LD HL,LINBUF
        LD B,0
GL_1:   CALL CONIN
        CP 13
        JR Z,GL_END
        CP 10
        JR Z,GL_END
        CP 8
        JR Z,GL_BS
        CP 7Fh
        JR Z,GL_BS
        CP 3
        JR Z,GL_CAN
        CP ' '
        JR C,GL_1
        LD C,A
        LD A,B
        CP LINMAX
        JR NC,GL_1
        LD (HL),C
        INC HL
        INC B
        CALL CONOUT
        JR GL_1
GL_BS:  LD A,B
        OR A
        JR Z,GL_1
        DEC HL
        DEC B
        CALL BSERASE
        JR GL_1
GL_CAN: LD A,B
        OR A
        JR Z,GL_C2
        DEC HL
        DEC B
        CALL BSERASE
        JR GL_CAN
GL_C2:  LD A,(HL)
        JR GL_1
GL_END: LD (HL),0
        RET

BSERASE:
        LD C,8
        CALL CONOUT
        LD C,' '
        CALL CONOUT
        LD C,8
        JP CONOUT

; ---- serial line ----
; Works from either state of the interface: as a mode word 8Eh is asynchronous 8 bits, and as a command
; word it has no internal-reset bit, so the text waiting in the receiver is never thrown away.
SERINIT:
        LD A,8Eh
        OUT (P_SCTL),A
        LD A,05h        ; receiver and transmitter on
        OUT (P_SCTL),A
        RET

; A = next received byte. Carry when a key was pressed instead (the key is consumed).
SERIN:  IN A,(P_SCTL)
        AND 02h
        JR NZ,SI1
        CALL CONST
        OR A
        JR Z,SERIN
        CALL CONIN
        SCF
        RET
SI1:    IN A,(P_SDATA)
        OR A
        RET

; ---- L: Intel HEX from the serial line ----
CMD_L:  LD A,0
        LD B,0
        LD HL,USE_L
        CALL NEEDARGS
        RET C
        CALL SERINIT
        CALL PRINTI
        DB "Loading Intel HEX from the serial line (a key aborts)",13,10,0
        LD HL,0
        LD (RECNO),HL
        LD HL,0FFFFh
        LD (LOADLO),HL
        LD HL,0
        LD (LOADHI),HL
        XOR A
        LD (MARKS),A
L_REC:  LD HL,(RECNO)
        INC HL
        LD (RECNO),HL
L_COL:  CALL SERIN
        JP C,L_ABORT
        CP ':'
        JR Z,L_HDR
        CP ' '+1
        JR C,L_COL      ; line ends and blanks between records
        LD HL,ERR_COLON
        JP L_ERR
L_HDR:  XOR A
        LD (RECSUM),A
        CALL L_BYTE
        LD (RECLEN),A
        CALL L_BYTE
        LD (RECADR+1),A
        CALL L_BYTE
        LD (RECADR),A
        CALL L_BYTE
        LD (RECTYP),A
        LD A,(RECLEN)
        LD B,A
        LD HL,HEXBUF
        OR A
        JR Z,L_SUM
L_DAT:  CALL L_BYTE
        LD (HL),A
        INC HL
        DJNZ L_DAT
L_SUM:  CALL L_BYTE
        LD A,(RECSUM)
        OR A
        LD HL,ERR_SUM
        JP NZ,L_ERR
        LD A,(RECTYP)
        OR A
        JR Z,L_DATA
        DEC A
        JP Z,L_EOF
        DEC A
        JR Z,L_EXT      ; 02: extended segment address
        DEC A
        JR Z,L_MARK     ; 03: start address, not used
        DEC A
        JR Z,L_EXT      ; 04: extended linear address
        DEC A
        JR Z,L_MARK     ; 05: start address, not used
        LD HL,ERR_TYPE
        JP L_ERR
L_EXT:  ; only a base of 0 fits a 64 KB machine
        LD A,(RECLEN)
        CP 2
        LD HL,ERR_LEN
        JP NZ,L_ERR
        LD HL,(HEXBUF)
        LD A,H
        OR L
        LD HL,ERR_BASE
        JP NZ,L_ERR
        JR L_MARK
L_DATA: LD A,(RECLEN)
        OR A
        JR Z,L_MARK
        LD C,A
        LD B,0
        LD HL,(RECADR)
        PUSH HL
        PUSH BC
        DEC BC
        ADD HL,BC       ; last address
        POP BC
        POP DE
        JR C,L_RANGE
        LD A,H
        CP TPATOP/256
        JR NC,L_RANGE
        ; lowest and highest+1 so far
        PUSH HL
        LD HL,(LOADLO)
        OR A
        SBC HL,DE
        JR C,L_D1
        LD (LOADLO),DE
L_D1:   POP HL
        INC HL
        PUSH HL
        LD DE,(LOADHI)
        OR A
        SBC HL,DE
        POP HL
        JR C,L_D2
        LD (LOADHI),HL
L_D2:   LD HL,HEXBUF
        LD DE,(RECADR)
        LDIR
L_MARK: LD C,'.'
        CALL CONOUT
        LD HL,MARKS
        INC (HL)
        LD A,(HL)
        CP 60
        JP C,L_REC
        LD (HL),0
        CALL CRLF
        JP L_REC
L_RANGE:
        LD HL,ERR_RANGE
        JP L_ERR
L_EOF:  CALL CRLF
        LD HL,(RECNO)
        CALL PDEC
        CALL PRINTI
        DB " records read",0
        LD HL,(LOADHI)
        LD A,H
        OR L
        JR Z,L_E1
        CALL PRINTI
        DB ", loaded ",0
        LD HL,(LOADLO)
        CALL PHEX4
        CALL PRINTI
        DB "h-",0
        LD HL,(LOADHI)
        DEC HL
        CALL PHEX4
        LD C,'h'
        CALL CONOUT
L_E1:   RET

; Two hex digits from the line into A, added to the record's checksum. A bad digit ends the load.
L_BYTE: CALL L_DIGIT
        RLCA
        RLCA
        RLCA
        RLCA
        LD C,A
        CALL L_DIGIT
        OR C
        LD C,A
        LD A,(RECSUM)
        ADD A,C
        LD (RECSUM),A
        LD A,C
        RET
L_DIGIT:
        PUSH HL
        PUSH BC
        CALL SERIN
        POP BC
        POP HL
        JR C,L_ABT2
        CALL UPCASE
        CALL HEXVAL
        RET NC
        POP HL          ; drop the returns into L_BYTE and the record parser
        POP HL
        LD HL,ERR_DIGIT
        JR L_ERR
L_ABT2: POP HL
        POP HL
L_ABORT:
        CALL CRLF
        CALL PRINTI
        DB "?Load aborted at record ",0
        LD HL,(RECNO)
        JP PDEC
; HL = message; reported with the record number.
L_ERR:  PUSH HL
        CALL CRLF
        POP HL
        CALL PRINT
        CALL PRINTI
        DB " in record ",0
        LD HL,(RECNO)
        JP PDEC
ERR_COLON: DB "?Record does not start with ':'",0
ERR_SUM:   DB "?Checksum error",0
ERR_TYPE:  DB "?Unknown record type",0
ERR_LEN:   DB "?Bad length of an address record",0
ERR_BASE:  DB "?Address above 64K",0
ERR_RANGE: DB "?Data outside 0000h-BBFFh",0
        IF TPATOP != 0BC00h
        .ERROR the texts that name the programs' memory (0100h-BBFFh) want TPATOP
        ENDIF
ERR_DIGIT: DB "?Bad hex digit",0
USE_L:  DB "L",0

; ---- C: colour demonstration ----
; Draws colour bars into block 7 (shown while the text stays in block 3), then shows them with every
; palette in turn. In COLCFG the stack is not mapped, so the drawing loop uses registers only.
CMD_C:  LD A,0
        LD B,0
        LD HL,USE_C
        CALL NEEDARGS
        RET C
        CALL PRINTI
        DB "Colour mode: palettes 0 to 7, a key stops",0
        LD A,COLCFG
        OUT (P_MCFG),A
        ; block 6 is at 0000h now: a reset meanwhile finds the system's reset entry there
        LD A,0C3h
        LD (0000h),A
        LD HL,S_RESET
        LD (0001h),HL
        ; column c (0..31) at c*512: plane 0, then plane 1; colour n = ((c/2) + (line/32)) mod 4
        LD HL,COLWIN
        LD C,0          ; column
C1:     LD D,0          ; plane
C2:     LD E,0          ; line
C3:     LD A,E
        RLCA
        RLCA
        RLCA
        AND 07h         ; line / 32
        LD B,A
        LD A,C
        RRCA
        AND 7Fh         ; c / 2
        ADD A,B
        AND 3
        BIT 0,D
        JR Z,C4
        RRCA
C4:     RRCA            ; the plane's bit into carry
        SBC A,A         ; FFh or 00h
        LD (HL),A
        INC HL
        INC E
        JR NZ,C3
        INC D
        BIT 1,D
        JR Z,C2
        INC C
        BIT 5,C
        JR Z,C1
        LD A,RUNCFG
        OUT (P_MCFG),A
        LD HL,COLTAB
C5:     LD A,(HL)
        OR A
        JR Z,C7
        OUT (P_VIDEO),A
        LD A,(TICKS)
        ADD A,50        ; about a second each
        LD B,A
C6:     CALL CONST
        OR A
        JR NZ,C8
        LD A,(TICKS)
        CP B
        JR NZ,C6
        INC HL
        JR C5
C8:     CALL CONIN
C7:     CALL VIDRESTORE
        JP CRLF
; E1h values: block 7, colour mode, background and palette.
COLTAB: DB 0C0h+00h+0, 0C0h+00h+1, 0C0h+00h+2, 0C0h+00h+3
        DB 0C0h+00h+4, 0C0h+00h+5, 0C0h+08h+6, 0C0h+38h+7
        DB 0
USE_C:  DB "C",0

        IF $ > M_FONT
        .ERROR the monitor code runs into the font
        ENDIF
        DS M_FONT-$, 0FFh
; The font: the glyph of code X at M_FONT + 8*X. The places of the codes without a glyph hold tables.
; M_FONT + 00h*8 .. 1Fh*8: control codes.
; The glyph rows turned right by 4 (the console's phase 2), at the start of a page.
NIBTAB:
NB      DEFL 0
        REPT 64
        DB ((NB SHL 4) OR (NB SHR 4)) AND 0FFh
NB      DEFL NB+1
        ENDM
        INCLUDE "contab.asm"

; ---- X: back to CP/M ----
CMD_X:  LD A,0
        LD B,0
        LD HL,USE_X
        CALL NEEDARGS
        RET C
        XOR A
        LD (WBMODE),A
        JP S_WBOOT
USE_X:  DB "X",0

        IF $ > M_FONT+20h*8
        .ERROR the tables and commands run into the font
        ENDIF
        DS M_FONT+20h*8-$, 0FFh
        FONT_ASCII
; M_FONT + 80h*8 .. BFh*8: only A3h and B3h (KOI-8 ё and Ё) have glyphs.

; ---- B: boot drive B ----
BOOTAT  EQU 0100h
CMD_B:  LD A,0
        LD B,0
        LD HL,USE_B
        CALL NEEDARGS
        RET C
        LD A,14h+03h    ; drive B (bit 2), side 0, double density, motors on
        OUT (P_FDCTL),A
        XOR A
        OUT (P_FDCMD),A ; restore: head to track 0
        LD A,1
        OUT (P_FDSEC),A
        LD A,90h        ; read the nine sectors of the track
        OUT (P_FDCMD),A
        LD HL,BOOTAT
        LD DE,9*512
B1:     IN A,(P_FDDRQ)
        OR A
        JR Z,B2
        IN A,(P_FDDAT)
        LD (HL),A
        INC HL
        DEC DE
        LD A,D
        OR E
        JR NZ,B1
B2:     LD A,D
        OR E
        JR Z,B3
        CALL PRINTI
        DB "?Drive B: track 0 could not be read, status ",0
        IN A,(P_FDCMD)
        CALL PHEX2
        LD C,'h'
        JP CONOUT
B3:     ; a track of one repeated byte (a blank or freshly formatted disk) has nothing to run
        LD HL,BOOTAT
        LD A,(HL)
        LD BC,9*512-1
B4:     INC HL
        CP (HL)
        JR NZ,B5
        DEC BC
        LD E,A
        LD A,B
        OR C
        LD A,E
        JR NZ,B4
        CALL PRINTI
        DB "?The disk in drive B is blank (no boot track)",0
        RET
B5:     CALL PRINTI
        DB "Booting drive B",13,10,0
        LD HL,BOOTAT
        JP RUNAT
USE_B:  DB "B",0

        IF $ > M_FONT+0A3h*8
        .ERROR the code runs into the glyph of A3h
        ENDIF
        DS M_FONT+0A3h*8-$, 0FFh
        FONT_YO

; The console's cell handler for phase 3 in reverse video (console.asm).
GR_P3:  CELLCHK
        CELL3 1, GR_P0, GR_FULL

        IF $ > M_FONT+0B3h*8
        .ERROR the code runs into the glyph of B3h
        ENDIF
        DS M_FONT+0B3h*8-$, 0FFh
        FONT_YOC

; And the one for phase 0.
GR_P0:  CELLCHK
        CELL0 1, GR_P1

        IF $ > M_FONT+0C0h*8
        .ERROR the code runs into the glyph of C0h
        ENDIF
        DS M_FONT+0C0h*8-$, 0FFh
        FONT_KOI
        IF $ != 0
        .ERROR the monitor image is not 8 KB
        ENDIF
