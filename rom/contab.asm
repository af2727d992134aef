; The console's dispatch tables (console.asm): the byte, then its handler; a zero ends each table.
; Included by monitor.asm where the font has no glyphs.

; Control codes.
CTLTAB: DB 0Dh
        DW C_CR
        DB 0Ah
        DW C_LF
        DB 08h
        DW C_BS
        DB 1Bh
        DW C_ESC
        DB 09h
        DW C_TAB
        DB 0Bh          ; ^K up
        DW C_UP
        DB 0Ch          ; ^L right (ADM-3A)
        DW C_RIGHT
        DB 18h          ; ^X to the end of the line
        DW C_EOL
        DB 17h          ; ^W to the end of the screen
        DW C_EOS
        DB 1Ah          ; ^Z clear, home
        DW C_CLS
        DB 1Eh          ; ^^ home
        DW C_HOME
        DB 0

; The byte after ESC.
ESCTAB: DB '='          ; ADM-3A, Kaypro: ESC = row col
        DW E_ADDR
        DB 'Y'          ; VT52: ESC Y row col
        DW E_ADDR
        DB '['          ; ANSI
        DW E_CSI
        DB 'E'          ; Kaypro: insert a row (where H19 would clear the screen)
        DW A_INSL
        DB 'R'          ; Kaypro: delete a row
        DW A_DELL
        DB 'B'          ; Kaypro B0 / B4, or VT52 down
        DW E_B
        DB 'C'          ; Kaypro C0 / C4, or VT52 right
        DW E_C
        DB 'A'
        DW C_UP
        DB 'D'
        DW A_LEFT
        DB 'H'
        DW C_HOME
        DB 'J'
        DW C_EOS
        DB 'K'
        DW C_EOL
        DB 'L'
        DW A_INSL
        DB 'M'
        DW A_DELL
        DB 'p'
        DW A_REVON
        DB 'q'
        DW A_REVOFF
        DB 'x'
        DW E_X
        DB 'y'
        DW E_Y
        DB '7'
        DW A_SAVE
        DB '8'
        DW A_REST
        DB 0

; The final byte of ESC [ ... (ANSI).
CSITAB: DB 'H'
        DW S_POS
        DB 'f'
        DW S_POS
        DB 'A'
        DW S_UP
        DB 'B'
        DW S_DOWN
        DB 'C'
        DW S_RIGHT
        DB 'D'
        DW S_LEFT
        DB 'J'
        DW S_ED
        DB 'K'
        DW S_EL
        DB 'm'
        DW S_SGR
        DB 'L'
        DW S_INSL
        DB 'M'
        DW S_DELL
        DB 0
