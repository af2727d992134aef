; The console: a terminal of 80 columns x 32 rows of 6 x 8 pixel cells on the monochrome screen, with
; the control codes and escape sequences of the ADM-3A/Kaypro, VT52/H19 and ANSI terminals at once
; (the table is in rom/README.md), and the keyboard with its key ring. Included by monitor.asm.
;
; The text screen is RAM block 3. VIDCFG maps it at C000h in place of the ROMs and keeps the programs'
; memory mapped, so the console works out in ROM what a store changes (the glyph's rows turned to the
; cell's place, the bits that stay) and pushes it, then the RAM kit (monitor.asm) maps block 3, makes
; the stores and maps the ROMs back. Column c of the screen is pixels 6c..6c+5: four cells share three
; byte columns, so a cell is either six bits of one byte column (phases 0 and 3) or parts of two
; (phases 1 and 2).

; Console variables; CURX (column 0..79, 80 while the row is full) is in layout.inc, the CCP reads it.
CURY    EQU WORK+11h    ; row 0..31
VSH     EQU WORK+12h    ; the vertical scroll register's value: row r is lines VSH+8r..VSH+8r+7
CURON   EQU WORK+13h    ; 1 while the cursor is drawn
TICKS   EQU WORK+14h    ; timer requests seen (counts up, wraps)
KHEAD   EQU WORK+15h    ; key ring: next slot to fill
KTAIL   EQU WORK+16h    ; key ring: next slot to take (follows KHEAD)
KRING   EQU WORK+40h    ; 16-byte key ring
KMASK   EQU 0Fh
TSTATE  EQU WORK+50h    ; where the next byte goes: a sequence's state, or the cursor cell's handler
CURL    EQU WORK+52h    ; the cursor cell: its last line (VSH + 8*CURY + 7),
CURH    EQU WORK+53h    ;   the page of its first byte column in VIDCFG
TSEQ    EQU WORK+54h    ; 1 while an escape sequence is open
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
ETKEEP  EQU WORK+3Ch    ; while part of a row is cleared: the bits of its last byte column that stay, and
                        ;   that byte column

TXTPAGE EQU VIDWIN/256
COLS    EQU 80
ROWS    EQU 32
        IF COLS != CONCOLS
        .ERROR layout.inc's CONCOLS (what the CCP's DIR fits its rows to) is not the console's width
        ENDIF

; ---- output ----
; CONOUT: prints C (the codes: rom/README.md). Keeps BC, DE, HL. TSTATE is where the byte goes: a state
; of an escape sequence, or, while none is open, the cell handler for where the cursor is (CURSET).
CONOUT: PUSH HL
        PUSH DE
        PUSH BC
        LD HL,(TSTATE)
        LD A,C
        JP (HL)

; KOI-8: C0h-FFh and A3h, B3h (ё, Ё) are drawn, the rest of 80h-BFh is not. A drawn one goes on in the
; cell handler after its CELLCHK.
CO_HI:  CP 0C0h
        JR NC,CH1
        CP 0A3h
        JR Z,CH1
        CP 0B3h
        JR NZ,CO_END
CH1:    LD HL,(TSTATE)
        LD DE,CHKLEN
        ADD HL,DE
        JP (HL)
CO_END: POP BC
        POP DE
        POP HL
        RET

; A glyph row at HL into reg, inverted first when inv (reverse video), turned as the cell's phase needs
; (trn: 0 not, 1 left by 2, 2 right by 2, 3 right by 4: through NIBTAB, with B its page).
GROW    MACRO reg, trn, inv
        IF (trn = 0) AND (inv = 0)
        LD reg,(HL)
        ELSE
        LD A,(HL)
        IF inv
        XOR 3Fh
        ENDIF
        IF trn = 1
        RLCA
        RLCA
        ENDIF
        IF trn = 2
        RRCA
        RRCA
        ENDIF
        IF trn = 3
        LD C,A
        LD A,(BC)
        ENDIF
        LD reg,A
        ENDIF
        ENDM
; The glyph at HL pushed for the kit: rows 0 and 1 first, rows 6 and 7 (the bottom lines, which the
; kit stores first) last.
GPUSH   MACRO trn, inv
        IF trn = 3
        LD B,NIBTAB/256
        ENDIF
        GROW D, trn, inv
        INC L
        GROW E, trn, inv
        INC L
        PUSH DE
        GROW D, trn, inv
        INC L
        GROW E, trn, inv
        INC L
        PUSH DE
        GROW D, trn, inv
        INC L
        GROW E, trn, inv
        INC L
        PUSH DE
        GROW D, trn, inv
        INC L
        GROW E, trn, inv
        PUSH DE
        ENDM

; The start of every cell handler (CHKLEN bytes): the bytes it does not draw go on elsewhere. GLYPHAT:
; HL = the glyph of the code in A (M_FONT + 8*code).
CELLCHK MACRO
        CP ' '
        JP C,CO_CTL
        CP 80h
        JP NC,CO_HI
        ENDM
GLYPHAT MACRO
        LD L,A
        LD H,M_FONT/2048
        ADD HL,HL
        ADD HL,HL
        ADD HL,HL
        ENDM

; A cell handler for each phase, in normal video (inv 0) and in reverse video (inv 1): it pushes the
; glyph, moves the cursor on a cell (TSTATE to the next handler) and leaves through the kit, which makes
; the stores and returns from CONOUT.
; Phase 0: bits 0-5 of its byte column; bits 6-7 are the next cell's.
CELL0   MACRO inv, next
        GLYPHAT
        GPUSH 0, inv
        LD HL,CURX
        INC (HL)
        LD HL,next      ; phase 1, in the same byte column
        LD (TSTATE),HL
        LD HL,(CURL)
        LD BC,0400h+0C0h
        LD A,VIDCFG
        JP R_PUT1
        ENDM
; Phase 1: glyph bits 0-1 into bits 6-7 of its first byte column, bits 2-5 into 0-3 of the next.
; Phase 2: glyph bits 0-3 into bits 4-7, bits 4-5 into 0-1 of the next byte column.
CELL12  MACRO trn, inv, next, keeps
        GLYPHAT
        GPUSH trn, inv
        LD HL,CURX
        INC (HL)
        LD HL,next
        LD (TSTATE),HL
        LD HL,(CURL)
        LD A,H          ; the next phase starts in the next byte column
        INC A
        LD (CURH),A
        LD BC,keeps
        LD A,VIDCFG
        JP R_PUT2
        ENDM
; Phase 3: bits 2-7 of its byte column. In the last column the row is full: the cursor stays on the
; cell until the next character.
CELL3   MACRO inv, next, full
        LOCAL C3F
        GLYPHAT
        GPUSH 1, inv
        LD HL,CURX
        INC (HL)
        LD A,(HL)
        LD HL,(CURL)
        LD DE,full
        CP COLS
        JR Z,C3F
        LD A,H          ; phase 0 of the next group, in the next byte column
        INC A
        LD (CURH),A
        LD DE,next
C3F:    LD (TSTATE),DE
        LD BC,0400h+03h
        LD A,VIDCFG
        JP R_PUT1
        ENDM
; The row is full: the character starts the next row.
CELLF   MACRO
        PUSH AF
        CALL NEWLINE
        POP AF
        LD HL,(TSTATE)
        LD DE,CHKLEN
        ADD HL,DE
        JP (HL)
        ENDM

GL_P0:  CELLCHK
GL_P0G: CELL0 0, GL_P1
CHKLEN  EQU GL_P0G-GL_P0
GL_P1:  CELLCHK
        CELL12 2, 0, GL_P2, 3FF0h
GL_P2:  CELLCHK
        CELL12 3, 0, GL_P3, 0FFCh
GL_P3:  CELLCHK
        CELL3 0, GL_P0, GL_FULL
GL_FULL: CELLCHK
        CELLF
GR_P1:  CELLCHK
        CELL12 2, 1, GR_P2, 3FF0h
GR_P2:  CELLCHK
        CELL12 3, 1, GR_P3, 0FFCh
GR_FULL: CELLCHK
        CELLF
; GR_P0 and GR_P3 lie among the glyphs (monitor.asm). The handlers by the phase (4: the full row) plus TATTR.
CELLTAB: DW GL_P0, GL_P1, GL_P2, GL_P3, GL_FULL, 0, 0, 0
        DW GR_P0, GR_P1, GR_P2, GR_P3, GR_FULL
        IF CELLTAB/256 != ($-1)/256
        .ERROR the cell handlers' table crosses a page
        ENDIF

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
        LD A,1
        LD (TSEQ),A
        JP CO_END

; ---- escape sequences ----
; A byte within a sequence goes to the sequence's state (TSTATE, with A = the byte). Most states first
; pass it through SQCTL.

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
SQ_END: CALL SQDONE
        JP CO_END

; Ends the sequence: the bytes go to the cell handler again. Keeps A and C.
SQDONE: PUSH AF
        XOR A
        LD (TSEQ),A
        CALL CELLSET
        POP AF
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
REBYTE: LD HL,(TSTATE)
        LD A,C
        JP (HL)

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
; CURL and CURH from CURX, CURY and VSH; the cell handler from CURX and TATTR.
CURSET: LD A,(CURY)
        ADD A,A
        ADD A,A
        ADD A,A
        LD HL,VSH
        ADD A,(HL)
        ADD A,7
        LD (CURL),A
        CALL CURCOL
        CALL CELLCOL
        LD (CURH),A
; TSTATE to the cell handler, unless a sequence is open (its end does this). Keeps BC, DE.
CELLSET:
        LD A,(TSEQ)
        OR A
        RET NZ
        LD A,(CURX)
        CP COLS
        LD A,4          ; the full row
        JR NC,CE1
        LD A,(CURX)
        AND 3           ; the phase
CE1:    LD HL,TATTR
        ADD A,(HL)
        ADD A,A
        ADD A,CELLTAB & 0FFh
        LD L,A
        LD H,CELLTAB/256
        LD A,(HL)
        INC L
        LD H,(HL)
        LD L,A
        LD (TSTATE),HL
        RET

; A = the page (in VIDCFG) of the first byte column of the cell in column A: 3 * (A div 4) plus 0, 0,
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
CLEAR:  CALL KCLRIN
        PUSH IX
        LD HL,0         ; the stores go down from FFFFh: its upper half, then its lower
        LD D,H
        LD E,L
        LD B,L
        LD IX,R_CLR
        CALL KRUN
        LD HL,VIDWIN+2000h
        LD IX,R_CLR
        CALL KRUN
        POP IX
        CALL KPUTIN
        XOR A
        LD (VSH),A
        LD (CURON),A
        OUT (P_VSCRL),A
        JP CURSET

; Clears B rows (from B = 1) from line L, in all 64 byte columns.
CLRROWS:
        PUSH IX
        LD C,B
RW1:    LD A,L
        ADD A,8         ; the kit stores downwards from the line below the row
        LD L,A
        LD H,TXTPAGE
        JR NZ,RW2
        INC H
RW2:    LD B,64
        LD DE,0
        LD IX,R_FILL
        CALL KRUN       ; keeps C and L
        DEC C
        JR NZ,RW1
        POP IX
        RET

; Clears the 8 lines from L (a row's first line) in B byte columns from page H.
FILLCOLS:
        PUSH IX
        LD A,L
        ADD A,8
        LD L,A
        JR NZ,FC1
        INC H
FC1:    LD DE,0
        LD IX,R_FILL
        CALL KRUN
        POP IX
        RET

; Runs the kit routine at IX that carries its stores with the stack pointer; it comes back with SP
; where it was, and returns to the caller. IX is left pointing at the return address.
KRUN:   PUSH IX         ; for the RET at K_OUT+1 to go to
        LD IX,2
        ADD IX,SP       ; where the routine puts SP back: on KRUN's return address
        LD A,VIDCFG
        JP R_OUT+1

; Clears the cells from column D to column E (D <= E) of the cursor's row: the bits of the first and
; the last byte column that belong to other cells stay, the byte columns between are cleared.
ERACELLS:
        CALL KANDIN
        CALL EC0
        JP KPUTIN
EC0:    LD A,D
        CALL ECF
        LD C,A          ; C = the bits of the first byte column that stay
        LD B,H          ; B = the first byte column
        LD A,E
        CALL ECT
        LD L,A
        LD (ETKEEP),HL  ; the last byte column and the bits of it that stay
        LD A,H
        SUB B
        LD H,B
        LD A,(CURL)
        LD L,A
        JR NZ,EC1
        LD A,(ETKEEP)   ; one byte column
        OR C
        LD C,A
        JR ANDCOL
EC1:    CALL ANDCOL
        LD A,(ETKEEP+1)
        SUB H
        DEC A
        JR Z,EC2
        LD B,A          ; the byte columns between
        INC H
        LD A,(CURL)
        AND 0F8h        ; the row's first line
        LD L,A
        CALL FILLCOLS
EC2:    LD HL,(ETKEEP)
        LD C,L
        LD A,(CURL)
        LD L,A
; ANDs the 8 lines up from L (a row's last line) of the byte column H with C (AND in the kit: KANDIN).
; Keeps C and H.
ANDCOL: LD E,C
        LD D,0FFh
        LD A,VIDCFG
        JP R_AND

; H = the byte column of cell A, A = the bits of it that stay (the cells' before it). Keeps BC, DE.
ECF:    PUSH BC
        LD B,A
        CALL CELLCOL
        LD H,A
        LD A,B
        AND 3
        LD BC,LKEEP
        JR ECX
; H = the last byte column of cell A, A = the bits of it that stay (the cells' after it). Keeps BC, DE.
ECT:    PUSH BC
        LD B,A
        CALL CELLCOL
        LD H,A
        LD A,B
        AND 3
        JR Z,ET1
        CP 3
        JR Z,ET1
        INC H           ; phases 1 and 2 reach into the next byte column
ET1:    LD BC,RKEEP
ECX:    CALL TABBYTE
        POP BC
        RET

; A = the byte at BC + A. Keeps the rest.
TABBYTE:
        PUSH HL
        LD L,A
        LD H,0
        ADD HL,BC
        LD A,(HL)
        POP HL
        RET
; By phase: the bits of the first byte column below the cell, those of the last byte column above it.
LKEEP:  DB 00h, 3Fh, 0Fh, 03h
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
        CALL KCOPYIN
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
        CALL KCOPYIN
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
        CALL KPUTIN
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

; Copies the text row at line L to the one at line E, in the 60 byte columns that hold text (the row
; copy must be in the kit: KCOPYIN). Keeps BC.
COPYROW:
        PUSH BC
        PUSH IX
        LD H,TXTPAGE
        LD D,H
        LD BC,8*60
        LD IX,R_COPY
        CALL KRUN
        POP IX
        POP BC
        RET

; The row copy, the cursor's inversion, the AND of parts of rows or the screen's clearing into the kit
; in place of K_PUT2 (which nothing uses meanwhile), and K_PUT2 back. Keep BC, DE, HL.
KCOPYIN:
        PUSH HL
        LD HL,CPYSRC
        JR KIN
KXORIN: PUSH HL
        LD HL,XORSRC
        JR KIN
KCLRIN: PUSH HL
        LD HL,CLRSRC
        JR KIN
KANDIN: PUSH HL
        LD HL,ANDSRC
        JR KIN
KPUTIN: PUSH HL
        LD HL,K_PUT2
KIN:    PUSH DE
        PUSH BC
        LD DE,R_PUT2
        LD BC,PUT2LEN
        LDIR
        POP BC
        POP DE
        POP HL
        RET

; ---- the cursor ----
; Inverts the cursor's cell. Keeps BC, DE, HL.
CURFLIP:
        PUSH HL
        PUSH DE
        PUSH BC
        LD HL,CURON
        LD A,(HL)
        XOR 1
        LD (HL),A
        CALL KXORIN
        CALL CURCOL
        AND 3
        ADD A,A
        LD C,A
        LD B,0
        LD HL,CURMSK
        ADD HL,BC
        LD E,(HL)       ; the cell's bits in its first byte column
        INC HL
        LD D,(HL)       ; and in the next
        LD HL,(CURL)
        LD A,VIDCFG
        CALL R_XOR
        CALL KPUTIN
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
; The text screen: block 3 shown in monochrome, light on black, no horizontal shift.
VIDREGS:
        XOR A
        OUT (P_VIDEO),A
        LD A,7
        OUT (P_HSCRL),A
        RET

; A warm start: the text screen shown again as the console left it (a program may have shown another
; block or scrolled), the cursor taken off the screen if a reset came while it was shown, no half-read
; escape sequence, normal video, the cursor shown while waiting.
TRESET: CALL VIDREGS
        LD A,(VSH)
        AND 0F8h        ; the cell stores count on rows that start at multiples of 8
        LD (VSH),A
        OUT (P_VSCRL),A
        CALL CURHIDE
        XOR A
        LD (TSEQ),A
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
        LD (TSEQ),A
        LD HL,0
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
