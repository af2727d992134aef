; The console: a terminal of 80 columns x 32 rows of 6 x 8 pixel cells on the monochrome screen, with
; the control codes and escape sequences of the ADM-3A/Kaypro, VT52/H19 and ANSI terminals at once
; (the table is in rom/README.md), and the keyboard with its key ring. Included by monitor.asm.
;
; The text screen is RAM block 7. TXTCFG maps it at 4000h together with the ROMs (and block 6 at 0000h
; and 8000h), so the drawing code runs from ROM and reads the font directly. Nothing of blocks 0-2 is
; mapped meanwhile: between its OUTs to P_MCFG the drawing code touches no stack and no variable.
; Column c of the screen is pixels 6c..6c+5: four cells share three byte columns, so a cell is either
; six bits of one byte column (phases 0 and 3) or parts of two (phases 1 and 2).

; Console variables; CURX (column 0..79, 80 while the row is full) is in layout.inc, the CCP reads it.
CURY    EQU WORK+11h    ; row 0..31
VSH     EQU WORK+12h    ; the vertical scroll register's value: row r is lines VSH+8r..VSH+8r+7
CURON   EQU WORK+13h    ; 1 while the cursor is drawn
TICKS   EQU WORK+14h    ; timer requests seen (counts up, wraps)
KHEAD   EQU WORK+15h    ; key ring: next slot to fill
KTAIL   EQU WORK+16h    ; key ring: next slot to take (follows KHEAD)
KRING   EQU WORK+40h    ; 16-byte key ring
KMASK   EQU 0Fh
TSTATE  EQU WORK+50h    ; within an escape sequence: where its next byte goes (0: none)
CURL    EQU WORK+52h    ; the cursor cell: its first line (VSH + 8*CURY),
CURH    EQU WORK+53h    ;   the page of its first byte column in TXTCFG,
CURPH   EQU WORK+54h    ;   its phase (CURX mod 4) + 4 while the row is full + 8 in reverse video
TATTR   EQU WORK+55h    ; 8 in reverse video, else 0
TCURV   EQU WORK+56h    ; 1 while the cursor is hidden
TVAL    EQU WORK+57h    ; the parameter being read
TPAR1   EQU WORK+58h    ; the first two parameters
TPAR2   EQU WORK+59h
TPN     EQU WORK+5Ah    ; parameters finished so far (up to 2)
TPRIV   EQU WORK+5Bh    ; bit 0: '?' seen; bit 1: an intermediate byte (the sequence is not ours)
TSGR    EQU WORK+5Ch    ; what ESC [ ... m sets: 0 normal, 8 reverse, FFh no change
SAVX    EQU WORK+5Dh    ; ESC 7: the cursor and the reverse video
SAVY    EQU WORK+5Eh
SAVATT  EQU WORK+5Fh

TXTPAGE EQU TXTWIN/256
RVBUF   EQU 0008h       ; block 6 in TXTCFG: a glyph inverted for reverse video
COLS    EQU 80
ROWS    EQU 32
        IF COLS != CONCOLS
        .ERROR layout.inc's CONCOLS (what the CCP's DIR fits its rows to) is not the console's width
        ENDIF

; ---- output ----
; CONOUT: prints C (the codes: rom/README.md). Keeps BC, DE, HL.
CONOUT: PUSH HL
        PUSH DE
        PUSH BC
        LD A,(TSTATE+1)
        OR A
        JP NZ,CO_SEQ
        LD A,C
CO_BYTE:
        CP ' '
        JP C,CO_CTL
        CP 80h
        JR NC,CO_HI
; A = a code with a glyph: DE = its rows (M_FONT + 8*code), HL = the cursor cell.
CO_GL:  LD L,A
        LD H,M_FONT/2048
        ADD HL,HL
        ADD HL,HL
        ADD HL,HL
        EX DE,HL
        LD HL,(CURL)
        LD A,(CURPH)
CO_PH:  OR A
        JR Z,GL_P0
        DEC A
        JP Z,GL_P1
        DEC A
        JP Z,GL_P2
        DEC A
        JP Z,GL_P3
        JP GL_SLOW
; KOI-8: C0h-FFh and A3h, B3h (ё, Ё) are drawn, the rest of 80h-BFh is not.
CO_HI:  CP 0C0h
        JR NC,CO_GL
        CP 0A3h
        JR Z,CO_GL
        CP 0B3h
        JR Z,CO_GL
CO_END: POP BC
        POP DE
        POP HL
        RET

; One line of a phase-0 or phase-3 cell: the glyph row (turned left by 2 when trn) into the bits
; of the mask msk.
ROW1    MACRO msk, trn, lst
        LD A,(DE)
        IF trn
        RLCA
        RLCA
        ENDIF
        XOR (HL)
        AND msk
        XOR (HL)
        LD (HL),A
        IF lst = 0
        INC L
        INC E
        ENDIF
        ENDM

; Two lines of a phase-1 or phase-2 cell (msk0 in the first byte column, msk1 in the next), the
; glyph rows turned right by trn, 2 or 4.
ROW2    MACRO msk0, msk1, trn, lst
        LD A,(DE)
        RRCA
        RRCA
        IF trn = 4
        RRCA
        RRCA
        ENDIF
        LD C,A
        XOR (HL)
        AND msk0
        XOR (HL)
        LD (HL),A
        INC H
        LD A,C
        XOR (HL)
        AND msk1
        XOR (HL)
        LD (HL),A
        INC L
        INC E
        LD A,(DE)
        RRCA
        RRCA
        IF trn = 4
        RRCA
        RRCA
        ENDIF
        LD C,A
        XOR (HL)
        AND msk1
        XOR (HL)
        LD (HL),A
        DEC H
        LD A,C
        XOR (HL)
        AND msk0
        XOR (HL)
        LD (HL),A
        IF lst = 0
        INC L
        INC E
        ENDIF
        ENDM

GL_P0:  LD A,TXTCFG
        OUT (P_MCFG),A
        REPT 7
        ROW1 03Fh, 0, 0
        ENDM
        ROW1 03Fh, 0, 1
        LD A,RUNCFG
        OUT (P_MCFG),A
        LD HL,CURPH     ; phase 1 in the same byte column
        INC (HL)
        LD HL,CURX
        INC (HL)
        JP CO_END

GL_P1:  LD A,TXTCFG
        OUT (P_MCFG),A
        REPT 3
        ROW2 0C0h, 0Fh, 2, 0
        ENDM
        ROW2 0C0h, 0Fh, 2, 1
GL_NXT: LD A,RUNCFG
        OUT (P_MCFG),A
        LD HL,CURPH     ; the next phase starts in the next byte column
        INC (HL)
        LD HL,CURH
        INC (HL)
        LD HL,CURX
        INC (HL)
        JP CO_END

GL_P2:  LD A,TXTCFG
        OUT (P_MCFG),A
        REPT 3
        ROW2 0F0h, 03h, 4, 0
        ENDM
        ROW2 0F0h, 03h, 4, 1
        JP GL_NXT

GL_P3:  LD A,TXTCFG
        OUT (P_MCFG),A
        REPT 7
        ROW1 0FCh, 1, 0
        ENDM
        ROW1 0FCh, 1, 1
        LD A,RUNCFG
        OUT (P_MCFG),A
        LD HL,CURX
        INC (HL)
        LD A,(HL)
        LD HL,CURPH
        CP COLS
        JR Z,GL_FULL
        LD A,(HL)       ; phase 0 of the next group
        AND 0F8h
        LD (HL),A
        LD HL,CURH
        INC (HL)
        JP CO_END
GL_FULL:
        SET 2,(HL)      ; the row is full: the cursor stays on its last cell until the next character
        JP CO_END

; The row is full (the next character starts a new one), or reverse video.
GL_SLOW:
        LD A,(CURPH)
        BIT 2,A
        JR Z,GS1
        PUSH DE
        CALL NEWLINE
        POP DE
        LD A,(CURPH)
GS1:    BIT 3,A
        JR Z,GS2
        ; the glyph inverted into block 6, drawn from there
        LD HL,RVBUF
        LD A,TXTCFG
        OUT (P_MCFG),A
        LD B,8
GS3:    LD A,(DE)
        CPL
        LD (HL),A
        INC E
        INC L
        DJNZ GS3
        LD A,RUNCFG
        OUT (P_MCFG),A
        LD DE,RVBUF
        LD A,(CURPH)
GS2:    AND 3
        LD HL,(CURL)
        JP CO_PH

; ---- control codes ----
CO_CTL: LD HL,CTLTAB
        CALL DISPATCH   ; the handlers end at CO_END
        JP CO_END       ; the others are ignored

; Jumps to the handler of A in the table at HL (entries: the byte, the handler's address; a zero ends
; the table), dropping the caller's return address; returns when A is not in the table. Keeps C.
DISPATCH:
        LD E,(HL)
        INC E
        DEC E
        RET Z
        INC HL
        CP E
        JR Z,DP2
        INC HL
        INC HL
        JR DISPATCH
DP2:    LD E,(HL)
        INC HL
        LD D,(HL)
        EX DE,HL
        POP DE
        JP (HL)

C_CR:   XOR A
        LD (CURX),A
        CALL CURSET
        JP CO_END
C_LF:   CALL LINEFEED
        JP CO_END
C_BS:   CALL BACKSP
        JP CO_END
C_TAB:  CALL CURCOL
        ADD A,8
        AND 0F8h
        CP COLS
        JR C,CT1
        LD A,COLS-1
CT1:    LD (CURX),A
        CALL CURSET
        JP CO_END
C_UP:   LD B,1
        CALL MVUP
        JP CO_END
C_RIGHT:
        CALL CURCOL     ; at the last column: the start of the next row, as a printed character goes
        CP COLS-1
        JR NC,CR2
        INC A
        LD (CURX),A
        CALL CURSET
        JP CO_END
CR2:    CALL NEWLINE
        JP CO_END
C_EOL:  CALL ERAEOL
        JP CO_END
C_EOS:  CALL ERAEOS
        JP CO_END
C_CLS:  CALL CLS
        JP CO_END
C_HOME: CALL HOME
        JP CO_END
C_ESC:  LD HL,ST_ESC
SETST:  LD (TSTATE),HL
        JP CO_END

; ---- escape sequences ----
; A byte within a sequence goes to the sequence's state. Most states first pass it through SQCTL.
CO_SEQ: LD HL,(TSTATE)
        LD A,C
        JP (HL)

; ESC starts a new sequence, CAN (^X) and SUB (^Z) end it, other control codes act as usual and the
; sequence goes on, DEL is ignored: for those SQCTL does not return to the state. Other bytes: returns.
SQCTL:  CP 7Fh
        JR Z,SQ_DEL
        CP ' '
        RET NC
        POP HL
        CP 1Bh
        JR Z,C_ESC
        CP 18h
        JR Z,SQ_END
        CP 1Ah
        JR Z,SQ_END
        JP CO_CTL
SQ_DEL: POP HL
        JP CO_END
SQ_END: LD HL,0
        JR SETST

; Ends the sequence (keeps A and C).
SQDONE: LD HL,0
        LD (TSTATE),HL
        RET

; After ESC.
ST_ESC: CALL SQCTL
        CALL SQDONE
        LD HL,ESCTAB
        CALL DISPATCH
        CP 30h
        JP NC,CO_END    ; a final byte the console does not know: the sequence is swallowed
        LD HL,ST_INT    ; an intermediate byte: swallowed up to the final one
        JR SETST
ST_INT: CALL SQCTL
        CP 30h
        JP C,CO_END
        JR SQ_END

; ESC = row col (ADM-3A, Kaypro) and ESC Y row col (VT52): both +32.
E_ADDR: LD HL,ST_ROW
        JR SETST
ST_ROW: CALL SQCTL
        SUB ' '
        LD (TPAR1),A
        LD HL,ST_COL
        JR SETST
ST_COL: CALL SQCTL
        CALL SQDONE
        SUB ' '
        LD E,A
        LD A,(TPAR1)
        LD D,A
        CALL GOTOXY
        JP CO_END

; ESC B and ESC C: with a digit after them Kaypro's attributes (0 reverse video, 4 the cursor), else
; VT52's cursor down and right, and the byte is taken as itself.
E_B:    LD HL,ST_B
        JR SETST
E_C:    LD HL,ST_C
        JP SETST
ST_B:   CALL SQDONE
        SUB '0'
        CP 10
        JR NC,SB1
        OR A
        JR Z,A_REVON
        CP 4
        JR Z,A_CURON
        JP CO_END
SB1:    PUSH BC
        LD B,1
        CALL MVDOWN
        POP BC
        JR REBYTE
ST_C:   CALL SQDONE
        SUB '0'
        CP 10
        JR NC,SC1
        OR A
        JR Z,A_REVOFF
        CP 4
        JR Z,A_CUROFF
        JP CO_END
SC1:    PUSH BC
        LD B,1
        CALL MVRIGHT
        POP BC
REBYTE: LD A,C
        JP CO_BYTE

; ESC x 5 / ESC y 5 (H19): the cursor off / on; other parameters are swallowed.
E_X:    LD HL,ST_X
        JP SETST
E_Y:    LD HL,ST_Y
        JP SETST
ST_X:   CALL SQCTL
        CALL SQDONE
        CP '5'
        JP NZ,CO_END
A_CUROFF:
        LD A,1
        JR SETCV
ST_Y:   CALL SQCTL
        CALL SQDONE
        CP '5'
        JP NZ,CO_END
A_CURON:
        XOR A
SETCV:  LD (TCURV),A
        JP CO_END

A_REVON:
        LD A,8
        JR SETREV
A_REVOFF:
        XOR A
SETREV: LD (TATTR),A
        CALL CURSET
        JP CO_END

A_UP:   LD B,1
        CALL MVUP
        JP CO_END
A_DOWN: LD B,1
        CALL MVDOWN
        JP CO_END
A_LEFT: LD B,1
        CALL MVLEFT
        JP CO_END
A_INSL: LD B,1
        CALL INSLINES
        JP CO_END
A_DELL: LD B,1
        CALL DELLINES
        JP CO_END
A_SAVE: LD HL,(CURX)    ; CURX and CURY
        LD (SAVX),HL
        LD A,(TATTR)
        LD (SAVATT),A
        JP CO_END
A_REST: LD HL,(SAVX)
        LD (CURX),HL
        LD A,(SAVATT)
        LD (TATTR),A
        CALL CURSET
        JP CO_END

; ESC [: ANSI. Parameters are decimal numbers (up to 255) separated by ';'.
E_CSI:  XOR A
        LD (TVAL),A
        LD (TPAR1),A
        LD (TPAR2),A
        LD (TPN),A
        LD (TPRIV),A
        DEC A
        LD (TSGR),A
        LD HL,ST_CSI
        JP SETST
ST_CSI: CALL SQCTL
        SUB '0'
        CP 10
        JR NC,CS_NOD
        LD B,A          ; a digit: TVAL = TVAL * 10 + digit, at most 255
        LD A,(TVAL)
        CP 26
        LD A,255
        JR NC,CS_D1
        LD A,(TVAL)
        ADD A,A
        LD E,A
        ADD A,A
        ADD A,A
        ADD A,E
        ADD A,B
        JR NC,CS_D1
        LD A,255
CS_D1:  LD (TVAL),A
        JP CO_END
CS_NOD: ADD A,'0'
        CP ';'
        JR NZ,CS_1
        CALL PARDONE
        JP CO_END
CS_1:   LD HL,TPRIV
        CP '?'
        JR NZ,CS_2
        SET 0,(HL)
        JP CO_END
CS_2:   CP 40h
        JR NC,CS_3
        SET 1,(HL)      ; another parameter or intermediate byte: not a sequence of ours
        JP CO_END
CS_3:   CALL SQDONE     ; the final byte (or a byte of 80h up, which ends the sequence unused)
        CP 7Fh
        JP NC,CO_END
        CALL PARDONE
        LD B,A
        LD A,(TPRIV)
        OR A
        LD A,B
        JR Z,CS_4
        CP 'h'          ; ESC [ ? 25 h / l
        JR Z,CS_HL
        CP 'l'
        JP NZ,CO_END
CS_HL:  LD A,(TPRIV)
        DEC A
        JP NZ,CO_END
        LD A,(TPAR1)
        CP 25
        JP NZ,CO_END
        LD A,B
        CP 'h'
        JP Z,A_CURON
        JP A_CUROFF
CS_4:   LD HL,CSITAB
        CALL DISPATCH
        JP CO_END

; A parameter is finished: the first two are kept, and each one counts for ESC [ ... m.
PARDONE:
        PUSH AF
        LD A,(TVAL)
        LD B,A
        LD HL,TPN
        LD A,(HL)
        CP 2
        JR NC,PN3
        INC (HL)
        OR A
        LD HL,TPAR1
        JR Z,PN2
        INC HL
PN2:    LD (HL),B
PN3:    LD A,B
        LD HL,TSGR
        OR A
        JR Z,PN5        ; 0: normal
        CP 1
        JR Z,PN4        ; 1, 4, 5, 7 (bold, underline, blink, reverse): shown as reverse video
        CP 4
        JR Z,PN4
        CP 5
        JR Z,PN4
        CP 7
        JR NZ,PN6
PN4:    LD A,8
PN5:    LD (HL),A
PN6:    XOR A
        LD (TVAL),A
        POP AF
        RET

; The first parameter as a count: 0 (or none) is 1.
PAR1N:  LD A,(TPAR1)
        OR A
        LD B,A
        RET NZ
        INC B
        RET

S_POS:  LD A,(TPAR1)    ; ESC [ row ; col H (or f): from 1, 0 or none is 1
        OR A
        JR Z,SP1
        DEC A
SP1:    LD D,A
        LD A,(TPAR2)
        OR A
        JR Z,SP2
        DEC A
SP2:    LD E,A
        CALL GOTOXY
        JP CO_END
S_UP:   CALL PAR1N
        CALL MVUP
        JP CO_END
S_DOWN: CALL PAR1N
        CALL MVDOWN
        JP CO_END
S_RIGHT:
        CALL PAR1N
        CALL MVRIGHT
        JP CO_END
S_LEFT: CALL PAR1N
        CALL MVLEFT
        JP CO_END
S_INSL: CALL PAR1N
        CALL INSLINES
        JP CO_END
S_DELL: CALL PAR1N
        CALL DELLINES
        JP CO_END
S_ED:   LD A,(TPAR1)    ; 0 to the end of the screen, 1 from its start, 2 all of it
        OR A
        JR NZ,SE1
        CALL ERAEOS
        JP CO_END
SE1:    DEC A
        JR NZ,SE2
        CALL ERABOS
        JP CO_END
SE2:    DEC A
        JP NZ,CO_END
        CALL CLEAR
        JP CO_END
S_EL:   LD A,(TPAR1)    ; 0 to the end of the line, 1 from its start, 2 all of it
        OR A
        JR NZ,SL1
        CALL ERAEOL
        JP CO_END
SL1:    DEC A
        JR NZ,SL2
        CALL ERABOL
        JP CO_END
SL2:    DEC A
        JP NZ,CO_END
        CALL ERALINE
        JP CO_END
S_SGR:  LD A,(TSGR)
        INC A
        JP Z,CO_END
        DEC A
        JP SETREV

; ---- cursor movement ----
; A = the cursor's column, 79 while the row is full.
CURCOL: LD A,(CURX)
        CP COLS
        RET C
        LD A,COLS-1
        RET

; Moves the cursor up, down, right or left by B (at least 1), stopping at the edges.
MVUP:   LD A,(CURY)
        SUB B
        JR NC,MV1
        XOR A
MV1:    LD (CURY),A
MVX:    CALL CURCOL
        LD (CURX),A
        JP CURSET
MVDOWN: LD A,(CURY)
        ADD A,B
        CP ROWS
        JR C,MV1
        LD A,ROWS-1
        JR MV1
MVRIGHT:
        CALL CURCOL
        ADD A,B
        JR C,MR1
        CP COLS
        JR C,MR2
MR1:    LD A,COLS-1
MR2:    LD (CURX),A
        JP CURSET
MVLEFT: CALL CURCOL
        SUB B
        JR NC,MR2
        XOR A
        JR MR2

; Row D, column E, each kept on the screen.
GOTOXY: LD A,D
        CP ROWS
        JR C,GX1
        LD A,ROWS-1
GX1:    LD (CURY),A
        LD A,E
        CP COLS
        JR C,MR2
        LD A,COLS-1
        JR MR2

HOME:   LD DE,0
        JR GOTOXY

; BS: one column left; from column 0 to the end of the row above (a line input erased back across
; the row it filled); from a full row onto its last cell.
BACKSP: LD A,(CURX)
        OR A
        JR Z,BS1
        CP COLS
        JR C,BS2
        LD A,COLS
BS2:    DEC A
        JR MR2
BS1:    LD A,(CURY)
        OR A
        RET Z
        DEC A
        LD (CURY),A
        LD A,COLS-1
        JR MR2

NEWLINE:
        XOR A
        LD (CURX),A
; LF: the next row; at the bottom the screen scrolls by one row (the scroll register moves and the row
; that comes in at the bottom is cleared).
LINEFEED:
        CALL CURCOL
        LD (CURX),A
        LD HL,CURY
        LD A,(HL)
        CP ROWS-1
        JR NC,LF1
        INC (HL)
        JR CURSET
LF1:    LD A,(VSH)
        ADD A,8
        LD (VSH),A
        OUT (P_VSCRL),A
        LD B,ROWS-1
        CALL ROWLINE
        LD B,1
        CALL CLRROWS
; CURL, CURH and CURPH from CURX, CURY, VSH and TATTR.
CURSET: LD A,(CURY)
        ADD A,A
        ADD A,A
        ADD A,A
        LD HL,VSH
        ADD A,(HL)
        LD (CURL),A
        LD A,(CURX)
        LD C,0
        CP COLS
        JR C,CS1
        LD A,COLS-1
        LD C,4
CS1:    LD B,A
        AND 3
        OR C
        LD C,A
        LD A,(TATTR)
        OR C
        LD (CURPH),A
        LD A,B
        CALL CELLCOL
        LD (CURH),A
        RET

; A = the page (in TXTCFG) of the first byte column of the cell in column A: 3 * (A div 4) plus 0, 0,
; 1 or 2. Keeps BC, DE and HL.
CELLCOL:
        PUSH BC
        LD B,A
        AND 0FCh
        RRCA
        RRCA
        LD C,A
        ADD A,A
        ADD A,C
        LD C,A
        LD A,B
        AND 3
        JR Z,CC1
        DEC A
CC1:    ADD A,C
        ADD A,TXTPAGE
        POP BC
        RET

; L = the first line of row B.
ROWLINE:
        LD A,B
        ADD A,A
        ADD A,A
        ADD A,A
        LD HL,VSH
        ADD A,(HL)
        LD L,A
        RET

; ---- erasing ----
; The whole screen and the cursor home (^Z).
CLS:    CALL CLEAR
        JP HOME

; The whole screen; the cursor stays where it is. The scroll register goes back to 0.
CLEAR:  LD HL,0
        ADD HL,SP
        LD A,TXTCFG
        OUT (P_MCFG),A
        LD SP,TXTWIN+4000h
        LD DE,0
        LD B,E
CL1:    REPT 32
        PUSH DE
        ENDM
        DJNZ CL1
        LD SP,HL
        LD A,RUNCFG
        OUT (P_MCFG),A
        XOR A
        LD (VSH),A
        LD (CURON),A
        OUT (P_VSCRL),A
        JP CURSET

; Clears B rows (from B = 1) from line L, in all 64 byte columns.
CLRROWS:
        LD H,TXTPAGE
        LD C,64
        LD A,TXTCFG
        OUT (P_MCFG),A
        LD D,L
        LD E,B
        XOR A
CR1:    LD L,D
        LD B,E
CR3:    REPT 8
        LD (HL),A
        INC L
        ENDM
        DJNZ CR3
        INC H
        DEC C
        JR NZ,CR1
        LD A,RUNCFG
        OUT (P_MCFG),A
        RET

; Clears the cells from column D to column E (D <= E) of the cursor's row: the bits of the first and
; the last byte column that belong to other cells stay, the byte columns between are cleared.
ERACELLS:
        LD A,(CURL)
        LD L,A
        LD A,D
        CALL CELLCOL
        LD H,A          ; H = the first byte column
        LD A,D
        AND 3
        LD BC,LKEEP
        CALL TABBYTE
        LD D,A          ; D = the bits it keeps
        LD A,E
        AND 3
        LD BC,LASTOFF
        CALL TABBYTE
        LD B,A
        LD A,E
        CALL CELLCOL
        ADD A,B
        LD B,A          ; B = the last byte column
        LD A,E
        AND 3
        PUSH BC
        LD BC,RKEEP
        CALL TABBYTE
        POP BC
        LD E,A          ; E = the bits it keeps
        LD A,B
        SUB H
        JR NZ,EC1
        LD A,D          ; one byte column
        OR E
        LD C,A
        JR ANDCOL
EC1:    PUSH HL
        LD C,D
        CALL ANDCOL
        POP HL
        LD A,B
        SUB H
        DEC A
        JR Z,EC2
        PUSH HL
        PUSH DE
        PUSH BC
        INC H
        LD C,A
        LD B,1
        CALL CLRCOLS
        POP BC
        POP DE
        POP HL
EC2:    LD H,B
        LD C,E
; ANDs the 8 lines from L of the byte column H with C.
ANDCOL: PUSH BC
        LD A,TXTCFG
        OUT (P_MCFG),A
        LD B,8
AC1:    LD A,(HL)
        AND C
        LD (HL),A
        INC L
        DJNZ AC1
        LD A,RUNCFG
        OUT (P_MCFG),A
        POP BC
        RET
; Clears B rows from line L in C byte columns from H.
CLRCOLS:
        LD A,TXTCFG
        OUT (P_MCFG),A
        LD D,L
        LD E,B
        XOR A
        JP CR1

; A = the byte at BC + A. Keeps the rest.
TABBYTE:
        PUSH HL
        LD L,A
        LD H,0
        ADD HL,BC
        LD A,(HL)
        POP HL
        RET
; By phase: the bits of the first byte column below the cell, the last byte column's offset from the
; first, the bits of the last byte column above the cell.
LKEEP:  DB 00h, 3Fh, 0Fh, 03h
LASTOFF: DB 0, 1, 1, 0
RKEEP:  DB 0C0h, 0F0h, 0FCh, 00h

ERAEOL: CALL CURCOL
        LD D,A
        LD E,COLS-1
        JP ERACELLS
ERABOL: CALL CURCOL
        LD E,A
        LD D,0
        JP ERACELLS
ERALINE:
        LD A,(CURY)
        LD B,A
        CALL ROWLINE
        LD B,1
        JP CLRROWS
; To the end of the screen: the rest of the row and the rows below.
ERAEOS: CALL ERAEOL
        LD A,(CURY)
        CP ROWS-1
        RET NC
        INC A
        LD B,A
        CALL ROWLINE
        LD A,ROWS
        SUB B
        LD B,A
        JP CLRROWS
; From the start of the screen: the rows above and the row up to the cursor.
ERABOS: CALL ERABOL
        LD A,(CURY)
        OR A
        RET Z
        LD C,A
        LD B,0
        CALL ROWLINE
        LD B,C
        JP CLRROWS

; ---- inserting and deleting rows ----
; B rows inserted at the cursor's row: the rows below move down (the last ones drop off) and blank
; rows come in. The cursor goes to column 0. Whichever part of the screen is smaller is moved: the
; rows from the cursor down, or, after the scroll register has moved everything down, those above.
INSLINES:
        CALL LINECOUNT
IL1:    PUSH BC
        LD A,(CURY)
        CP ROWS/2
        JR NC,IL3
        ; scroll down, and bring rows 1..y back up to 0..y-1
        LD A,(VSH)
        SUB 8
        LD (VSH),A
        OUT (P_VSCRL),A
        LD A,(CURY)
        OR A
        JR Z,IL5
        LD C,A
        LD B,1
IL2:    CALL ROWLINE    ; row B to row B-1
        LD A,L
        SUB 8
        LD E,A
        CALL COPYROW
        INC B
        DEC C
        JR NZ,IL2
        JR IL5
IL3:    ; rows 30..y to 31..y+1
        LD B,ROWS-2
IL4:    LD A,(CURY)
        DEC A
        CP B
        JR Z,IL5
        CALL ROWLINE
        LD A,L
        ADD A,8
        LD E,A
        CALL COPYROW
        DEC B
        JR IL4
IL5:    LD A,(CURY)
        LD B,A
        CALL ROWLINE
        LD B,1
        CALL CLRROWS
        POP BC
        DJNZ IL1
        JR LINEDONE

; B rows deleted at the cursor's row: the rows below move up and blank rows come in at the bottom.
DELLINES:
        CALL LINECOUNT
DL1:    PUSH BC
        LD A,(CURY)
        CP ROWS/2
        JR C,DL3
        ; rows y+1..31 to y..30
        LD B,A
DL2:    LD A,B
        CP ROWS-1
        JR NC,DL5
        INC B
        CALL ROWLINE
        LD A,L
        SUB 8
        LD E,A
        CALL COPYROW
        JR DL2
DL3:    ; scroll up, and bring the rows above back down: row k-1 to row k for k = y-1 .. 0 (row -1 is
        ; the old top row, now at the bottom)
        LD A,(VSH)
        ADD A,8
        LD (VSH),A
        OUT (P_VSCRL),A
        LD A,(CURY)
        OR A
        JR Z,DL5
        LD B,A
        DEC B
DL4:    CALL ROWLINE    ; row B-1 (mod 32) to row B
        LD E,L
        LD A,L
        SUB 8
        LD L,A
        CALL COPYROW
        DEC B
        JP P,DL4
DL5:    LD B,ROWS-1
        CALL ROWLINE
        LD B,1
        CALL CLRROWS
        POP BC
        DJNZ DL1
LINEDONE:
        XOR A
        LD (CURX),A
        JP CURSET

; B = the number of rows asked for (at least 1), at most the rows from the cursor's down.
LINECOUNT:
        LD A,(CURY)
        LD C,A
        LD A,ROWS
        SUB C
        CP B
        RET NC
        LD B,A
        RET

; Copies the text row at line L to the one at line E, in the 60 byte columns that hold text.
; Keeps B.
COPYROW:
        PUSH BC
        LD H,TXTPAGE
        LD D,H
        LD C,60
        LD A,TXTCFG
        OUT (P_MCFG),A
CY1:    REPT 8
        LD A,(HL)
        LD (DE),A
        INC L
        INC E
        ENDM
        LD A,L
        SUB 8
        LD L,A
        LD A,E
        SUB 8
        LD E,A
        INC H
        INC D
        DEC C
        JR NZ,CY1
        LD A,RUNCFG
        OUT (P_MCFG),A
        POP BC
        RET

; ---- the cursor ----
; Inverts the cursor's cell. Keeps BC, DE, HL.
CURFLIP:
        PUSH HL
        PUSH DE
        PUSH BC
        LD A,(CURPH)
        AND 3
        ADD A,A
        LD BC,CURMSK
        PUSH AF
        CALL TABBYTE
        LD E,A
        POP AF
        INC A
        CALL TABBYTE
        LD D,A
        LD HL,(CURL)
        LD A,TXTCFG
        OUT (P_MCFG),A
        LD B,8
CF1:    LD A,(HL)
        XOR E
        LD (HL),A
        INC H
        LD A,(HL)
        XOR D
        LD (HL),A
        DEC H
        INC L
        DJNZ CF1
        LD A,RUNCFG
        OUT (P_MCFG),A
        LD HL,CURON
        LD A,(HL)
        XOR 1
        LD (HL),A
        POP BC
        POP DE
        POP HL
        RET
; The cell's bits in its first and its second byte column, by phase.
CURMSK: DB 3Fh, 0, 0C0h, 0Fh, 0F0h, 03h, 0FCh, 0

CURHIDE:
        LD A,(CURON)
        OR A
        RET Z
        JR CURFLIP

; ---- keyboard and timer ----
; Looks at the request register until it holds no key and no timer request, unless the key ring is
; full: then nothing is taken, so a key stays in the latch with its request pending until there is
; room. A read acknowledges the highest pending request only (the timer's is above the key's).
POLL:   PUSH HL
        LD HL,(KHEAD)   ; L = KHEAD, H = KTAIL
        LD A,L
        INC A
        AND KMASK
        CP H
        JR Z,PL_END
PL1:    IN A,(P_IRR)
        CP 10h
        JR NC,PL_TICK   ; request 4, or one above it that nothing here raises
        CP 04h
        JR NC,PL1
        CP 02h
        JR C,PL_END
        ; request 1: a key
        PUSH BC
        IN A,(P_KBD)
        LD C,A
        LD A,(KHEAD)
        LD B,A
        INC A
        AND KMASK
        LD (KHEAD),A
        LD A,B
        ADD A,KRING & 0FFh
        LD L,A
        LD H,KRING/256
        LD (HL),C
        POP BC
PL_END: POP HL
        RET
PL_TICK:
        CP 20h
        JR NC,PL1
        LD HL,TICKS
        INC (HL)
        JR PL1
        IF (KRING & 0FFh) + KMASK > 0FFh
        .ERROR the key ring crosses a page
        ENDIF

; A = FFh when a key is waiting, else 0.
CONST:  CALL POLL
        LD A,(KTAIL)
        PUSH HL
        LD HL,KHEAD
        SUB (HL)
        POP HL
        RET Z
        LD A,0FFh
        RET

; A = the key waiting, carry clear, without taking it; carry set when none is.
KPEEK:  CALL POLL
        PUSH HL
        LD HL,(KHEAD)
        LD A,H
        CP L
        SCF
        JR Z,KK1
        ADD A,KRING & 0FFh
        LD L,A
        LD H,KRING/256
        LD A,(HL)
        OR A
KK1:    POP HL
        RET

; Waits for a key, blinking the cursor on the timer requests (unless it is hidden); A = the key.
CONIN:  PUSH HL
CI1:    CALL CONST
        OR A
        JR NZ,CI2
        ; shown while bit 4 of the tick count is clear: about three blinks a second
        LD A,(TCURV)
        OR A
        JR NZ,CI1
        LD A,(TICKS)
        RRCA
        RRCA
        RRCA
        RRCA
        CPL
        AND 1
        LD HL,CURON
        CP (HL)
        CALL NZ,CURFLIP
        JR CI1
CI2:    CALL CURHIDE
        LD A,(KTAIL)
        LD L,A
        INC A
        AND KMASK
        LD (KTAIL),A
        LD A,L
        ADD A,KRING & 0FFh
        LD L,A
        LD H,KRING/256
        LD A,(HL)
        POP HL
        RET

; ---- set-up ----
; The text screen: block 7 shown in monochrome, light on black, no horizontal shift; block 6 (mapped
; with it) leads a processor reset to the system's reset entry.
VIDREGS:
        LD A,80h
        OUT (P_VIDEO),A
        LD A,7
        OUT (P_HSCRL),A
        LD A,TXTCFG
        OUT (P_MCFG),A
        LD A,0C3h
        LD (0000h),A
        LD HL,S_RESET
        LD (0001h),HL
        LD A,RUNCFG
        OUT (P_MCFG),A
        RET

; A warm start: the text screen shown again as the console left it (a program may have shown another
; block or scrolled), the cursor taken off the screen if a reset came while it was shown, no half-read
; escape sequence, normal video, the cursor shown while waiting.
TRESET: CALL VIDREGS
        LD A,(VSH)
        OUT (P_VSCRL),A
        CALL CURHIDE
        LD HL,0
        LD (TSTATE),HL
        XOR A
        LD (TATTR),A
        LD (TCURV),A
        JP CURSET

; Power-on: the console as a fresh terminal, cleared.
VIDINIT:
        CALL VIDREGS
        XOR A
        LD (CURON),A
        LD (TATTR),A
        LD (TCURV),A
        LD (CURX),A
        LD (CURY),A
        LD HL,0
        LD (TSTATE),HL
        LD (SAVX),HL
        LD (SAVATT),A
        JP CLS

; After a program (or a reset), on the way to the monitor's prompt: the cursor kept on the screen, and
; TRESET.
VIDRESTORE:
        LD A,(CURX)
        CP COLS+1
        JR C,VR1
        XOR A
        LD (CURX),A
VR1:    LD A,(CURY)
        CP ROWS
        JR C,VR2
        LD A,ROWS-1
        LD (CURY),A
VR2:    JP PAGE0        ; the warm-start stub may have been overwritten; TRESET
