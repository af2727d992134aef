; The console font: 128 glyphs of 8 bytes, one byte per pixel row, top row first, bit 0 the leftmost
; pixel. Glyphs 0-95 are the codes 20h-7Fh; glyphs 96-127 the Cyrillic capitals in KOI-7 order
; (shown for the codes C0h-DFh and E0h-FFh). Written by rom/tools/mkfont.py; edit the drawings there.
; 20h ' '
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
; 21h '!'
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 000h ; |        |
        DB 008h ; |   #    |
        DB 000h ; |        |
; 22h '"'
        DB 014h ; |  # #   |
        DB 014h ; |  # #   |
        DB 014h ; |  # #   |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
; 23h '#'
        DB 014h ; |  # #   |
        DB 014h ; |  # #   |
        DB 03Eh ; | #####  |
        DB 014h ; |  # #   |
        DB 03Eh ; | #####  |
        DB 014h ; |  # #   |
        DB 014h ; |  # #   |
        DB 000h ; |        |
; 24h '$'
        DB 008h ; |   #    |
        DB 03Ch ; |  ####  |
        DB 00Ah ; | # #    |
        DB 01Ch ; |  ###   |
        DB 028h ; |   # #  |
        DB 01Eh ; | ####   |
        DB 008h ; |   #    |
        DB 000h ; |        |
; 25h '%'
        DB 006h ; | ##     |
        DB 026h ; | ##  #  |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 032h ; | #  ##  |
        DB 030h ; |    ##  |
        DB 000h ; |        |
; 26h '&'
        DB 00Ch ; |  ##    |
        DB 012h ; | #  #   |
        DB 00Ah ; | # #    |
        DB 004h ; |  #     |
        DB 02Ah ; | # # #  |
        DB 012h ; | #  #   |
        DB 02Ch ; |  ## #  |
        DB 000h ; |        |
; 27h '''
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
; 28h '('
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 008h ; |   #    |
        DB 010h ; |    #   |
        DB 000h ; |        |
; 29h ')'
        DB 004h ; |  #     |
        DB 008h ; |   #    |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 000h ; |        |
; 2Ah '*'
        DB 000h ; |        |
        DB 008h ; |   #    |
        DB 02Ah ; | # # #  |
        DB 01Ch ; |  ###   |
        DB 02Ah ; | # # #  |
        DB 008h ; |   #    |
        DB 000h ; |        |
        DB 000h ; |        |
; 2Bh '+'
        DB 000h ; |        |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 03Eh ; | #####  |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 000h ; |        |
        DB 000h ; |        |
; 2Ch ','
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 00Ch ; |  ##    |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 000h ; |        |
; 2Dh '-'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 03Eh ; | #####  |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
; 2Eh '.'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 00Ch ; |  ##    |
        DB 00Ch ; |  ##    |
        DB 000h ; |        |
; 2Fh '/'
        DB 000h ; |        |
        DB 020h ; |     #  |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 002h ; | #      |
        DB 000h ; |        |
        DB 000h ; |        |
; 30h '0'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 032h ; | #  ##  |
        DB 02Ah ; | # # #  |
        DB 026h ; | ##  #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 31h '1'
        DB 008h ; |   #    |
        DB 00Ch ; |  ##    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 32h '2'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 020h ; |     #  |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 03Eh ; | #####  |
        DB 000h ; |        |
; 33h '3'
        DB 03Eh ; | #####  |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 010h ; |    #   |
        DB 020h ; |     #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 34h '4'
        DB 010h ; |    #   |
        DB 018h ; |   ##   |
        DB 014h ; |  # #   |
        DB 012h ; | #  #   |
        DB 03Eh ; | #####  |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 000h ; |        |
; 35h '5'
        DB 03Eh ; | #####  |
        DB 002h ; | #      |
        DB 01Eh ; | ####   |
        DB 020h ; |     #  |
        DB 020h ; |     #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 36h '6'
        DB 018h ; |   ##   |
        DB 004h ; |  #     |
        DB 002h ; | #      |
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 37h '7'
        DB 03Eh ; | #####  |
        DB 020h ; |     #  |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 000h ; |        |
; 38h '8'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 39h '9'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Ch ; |  ####  |
        DB 020h ; |     #  |
        DB 010h ; |    #   |
        DB 00Ch ; |  ##    |
        DB 000h ; |        |
; 3Ah ':'
        DB 000h ; |        |
        DB 00Ch ; |  ##    |
        DB 00Ch ; |  ##    |
        DB 000h ; |        |
        DB 00Ch ; |  ##    |
        DB 00Ch ; |  ##    |
        DB 000h ; |        |
        DB 000h ; |        |
; 3Bh
        DB 000h ; |        |
        DB 00Ch ; |  ##    |
        DB 00Ch ; |  ##    |
        DB 000h ; |        |
        DB 00Ch ; |  ##    |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 000h ; |        |
; 3Ch '<'
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 002h ; | #      |
        DB 004h ; |  #     |
        DB 008h ; |   #    |
        DB 010h ; |    #   |
        DB 000h ; |        |
; 3Dh '='
        DB 000h ; |        |
        DB 000h ; |        |
        DB 03Eh ; | #####  |
        DB 000h ; |        |
        DB 03Eh ; | #####  |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
; 3Eh '>'
        DB 004h ; |  #     |
        DB 008h ; |   #    |
        DB 010h ; |    #   |
        DB 020h ; |     #  |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 000h ; |        |
; 3Fh '?'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 020h ; |     #  |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 000h ; |        |
        DB 008h ; |   #    |
        DB 000h ; |        |
; 40h '@'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 020h ; |     #  |
        DB 02Ch ; |  ## #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 41h 'A'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Eh ; | #####  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 42h 'B'
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 000h ; |        |
; 43h 'C'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 44h 'D'
        DB 00Eh ; | ###    |
        DB 012h ; | #  #   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 012h ; | #  #   |
        DB 00Eh ; | ###    |
        DB 000h ; |        |
; 45h 'E'
        DB 03Eh ; | #####  |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 01Eh ; | ####   |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 03Eh ; | #####  |
        DB 000h ; |        |
; 46h 'F'
        DB 03Eh ; | #####  |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 01Eh ; | ####   |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 000h ; |        |
; 47h 'G'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 002h ; | #      |
        DB 03Ah ; | # ###  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Ch ; |  ####  |
        DB 000h ; |        |
; 48h 'H'
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Eh ; | #####  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 49h 'I'
        DB 01Ch ; |  ###   |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 4Ah 'J'
        DB 038h ; |   ###  |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 012h ; | #  #   |
        DB 00Ch ; |  ##    |
        DB 000h ; |        |
; 4Bh 'K'
        DB 022h ; | #   #  |
        DB 012h ; | #  #   |
        DB 00Ah ; | # #    |
        DB 006h ; | ##     |
        DB 00Ah ; | # #    |
        DB 012h ; | #  #   |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 4Ch 'L'
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 03Eh ; | #####  |
        DB 000h ; |        |
; 4Dh 'M'
        DB 022h ; | #   #  |
        DB 036h ; | ## ##  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 4Eh 'N'
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 026h ; | ##  #  |
        DB 02Ah ; | # # #  |
        DB 032h ; | #  ##  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 4Fh 'O'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 50h 'P'
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 000h ; |        |
; 51h 'Q'
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 02Ah ; | # # #  |
        DB 012h ; | #  #   |
        DB 02Ch ; |  ## #  |
        DB 000h ; |        |
; 52h 'R'
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 00Ah ; | # #    |
        DB 012h ; | #  #   |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 53h 'S'
        DB 03Ch ; |  ####  |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 01Ch ; |  ###   |
        DB 020h ; |     #  |
        DB 020h ; |     #  |
        DB 01Eh ; | ####   |
        DB 000h ; |        |
; 54h 'T'
        DB 03Eh ; | #####  |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 000h ; |        |
; 55h 'U'
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 56h 'V'
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 014h ; |  # #   |
        DB 008h ; |   #    |
        DB 000h ; |        |
; 57h 'W'
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 014h ; |  # #   |
        DB 000h ; |        |
; 58h 'X'
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 014h ; |  # #   |
        DB 008h ; |   #    |
        DB 014h ; |  # #   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 59h 'Y'
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 014h ; |  # #   |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 000h ; |        |
; 5Ah 'Z'
        DB 03Eh ; | #####  |
        DB 020h ; |     #  |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 002h ; | #      |
        DB 03Eh ; | #####  |
        DB 000h ; |        |
; 5Bh '['
        DB 01Ch ; |  ###   |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 5Ch '\'
        DB 000h ; |        |
        DB 002h ; | #      |
        DB 004h ; |  #     |
        DB 008h ; |   #    |
        DB 010h ; |    #   |
        DB 020h ; |     #  |
        DB 000h ; |        |
        DB 000h ; |        |
; 5Dh ']'
        DB 01Ch ; |  ###   |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 5Eh '^'
        DB 008h ; |   #    |
        DB 014h ; |  # #   |
        DB 022h ; | #   #  |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
; 5Fh '_'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 03Eh ; | #####  |
; 60h '`'
        DB 004h ; |  #     |
        DB 008h ; |   #    |
        DB 010h ; |    #   |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
; 61h 'a'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 01Ch ; |  ###   |
        DB 020h ; |     #  |
        DB 03Ch ; |  ####  |
        DB 022h ; | #   #  |
        DB 03Ch ; |  ####  |
        DB 000h ; |        |
; 62h 'b'
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 01Ah ; | # ##   |
        DB 026h ; | ##  #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 000h ; |        |
; 63h 'c'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 01Ch ; |  ###   |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 64h 'd'
        DB 020h ; |     #  |
        DB 020h ; |     #  |
        DB 02Ch ; |  ## #  |
        DB 032h ; | #  ##  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Ch ; |  ####  |
        DB 000h ; |        |
; 65h 'e'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 03Eh ; | #####  |
        DB 002h ; | #      |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 66h 'f'
        DB 018h ; |   ##   |
        DB 024h ; |  #  #  |
        DB 004h ; |  #     |
        DB 00Eh ; | ###    |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 000h ; |        |
; 67h 'g'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 03Ch ; |  ####  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Ch ; |  ####  |
        DB 020h ; |     #  |
        DB 01Ch ; |  ###   |
; 68h 'h'
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 01Ah ; | # ##   |
        DB 026h ; | ##  #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 69h 'i'
        DB 008h ; |   #    |
        DB 000h ; |        |
        DB 00Ch ; |  ##    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 6Ah 'j'
        DB 010h ; |    #   |
        DB 000h ; |        |
        DB 018h ; |   ##   |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 010h ; |    #   |
        DB 012h ; | #  #   |
        DB 00Ch ; |  ##    |
; 6Bh 'k'
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 012h ; | #  #   |
        DB 00Ah ; | # #    |
        DB 006h ; | ##     |
        DB 00Ah ; | # #    |
        DB 012h ; | #  #   |
        DB 000h ; |        |
; 6Ch 'l'
        DB 00Ch ; |  ##    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 6Dh 'm'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 016h ; | ## #   |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 6Eh 'n'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 01Ah ; | # ##   |
        DB 026h ; | ##  #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 6Fh 'o'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 70h 'p'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 002h ; | #      |
        DB 002h ; | #      |
; 71h 'q'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 03Ch ; |  ####  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Ch ; |  ####  |
        DB 020h ; |     #  |
        DB 020h ; |     #  |
; 72h 'r'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 01Ah ; | # ##   |
        DB 026h ; | ##  #  |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 000h ; |        |
; 73h 's'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 03Ch ; |  ####  |
        DB 002h ; | #      |
        DB 01Ch ; |  ###   |
        DB 020h ; |     #  |
        DB 01Eh ; | ####   |
        DB 000h ; |        |
; 74h 't'
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 00Eh ; | ###    |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 024h ; |  #  #  |
        DB 018h ; |   ##   |
        DB 000h ; |        |
; 75h 'u'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 032h ; | #  ##  |
        DB 02Ch ; |  ## #  |
        DB 000h ; |        |
; 76h 'v'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 014h ; |  # #   |
        DB 008h ; |   #    |
        DB 000h ; |        |
; 77h 'w'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 014h ; |  # #   |
        DB 000h ; |        |
; 78h 'x'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 022h ; | #   #  |
        DB 014h ; |  # #   |
        DB 008h ; |   #    |
        DB 014h ; |  # #   |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 79h 'y'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Ch ; |  ####  |
        DB 020h ; |     #  |
        DB 01Ch ; |  ###   |
; 7Ah 'z'
        DB 000h ; |        |
        DB 000h ; |        |
        DB 03Eh ; | #####  |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 03Eh ; | #####  |
        DB 000h ; |        |
; 7Bh '{'
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 010h ; |    #   |
        DB 000h ; |        |
; 7Ch '|'
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 000h ; |        |
; 7Dh '}'
        DB 004h ; |  #     |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 010h ; |    #   |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 004h ; |  #     |
        DB 000h ; |        |
; 7Eh '~'
        DB 000h ; |        |
        DB 004h ; |  #     |
        DB 02Ah ; | # # #  |
        DB 010h ; |    #   |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
        DB 000h ; |        |
; 7Fh
        DB 02Ah ; | # # #  |
        DB 014h ; |  # #   |
        DB 02Ah ; | # # #  |
        DB 014h ; |  # #   |
        DB 02Ah ; | # # #  |
        DB 014h ; |  # #   |
        DB 02Ah ; | # # #  |
        DB 014h ; |  # #   |
; 60h (KOI-7) Ю
        DB 012h ; | #  #   |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Eh ; | ### #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 012h ; | #  #   |
        DB 000h ; |        |
; 61h (KOI-7) А
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Eh ; | #####  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 62h (KOI-7) Б
        DB 03Eh ; | #####  |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 000h ; |        |
; 63h (KOI-7) Ц
        DB 012h ; | #  #   |
        DB 012h ; | #  #   |
        DB 012h ; | #  #   |
        DB 012h ; | #  #   |
        DB 012h ; | #  #   |
        DB 012h ; | #  #   |
        DB 03Eh ; | #####  |
        DB 020h ; |     #  |
; 64h (KOI-7) Д
        DB 018h ; |   ##   |
        DB 014h ; |  # #   |
        DB 014h ; |  # #   |
        DB 014h ; |  # #   |
        DB 014h ; |  # #   |
        DB 03Eh ; | #####  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 65h (KOI-7) Е
        DB 03Eh ; | #####  |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 01Eh ; | ####   |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 03Eh ; | #####  |
        DB 000h ; |        |
; 66h (KOI-7) Ф
        DB 008h ; |   #    |
        DB 01Ch ; |  ###   |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 01Ch ; |  ###   |
        DB 008h ; |   #    |
        DB 000h ; |        |
; 67h (KOI-7) Г
        DB 03Eh ; | #####  |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 000h ; |        |
; 68h (KOI-7) Х
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 014h ; |  # #   |
        DB 008h ; |   #    |
        DB 014h ; |  # #   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 69h (KOI-7) И
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 032h ; | #  ##  |
        DB 02Ah ; | # # #  |
        DB 026h ; | ##  #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 6Ah (KOI-7) Й
        DB 014h ; |  # #   |
        DB 008h ; |   #    |
        DB 022h ; | #   #  |
        DB 032h ; | #  ##  |
        DB 02Ah ; | # # #  |
        DB 026h ; | ##  #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 6Bh (KOI-7) К
        DB 022h ; | #   #  |
        DB 012h ; | #  #   |
        DB 00Ah ; | # #    |
        DB 006h ; | ##     |
        DB 00Ah ; | # #    |
        DB 012h ; | #  #   |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 6Ch (KOI-7) Л
        DB 038h ; |   ###  |
        DB 024h ; |  #  #  |
        DB 024h ; |  #  #  |
        DB 024h ; |  #  #  |
        DB 024h ; |  #  #  |
        DB 024h ; |  #  #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 6Dh (KOI-7) М
        DB 022h ; | #   #  |
        DB 036h ; | ## ##  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 6Eh (KOI-7) Н
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Eh ; | #####  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 6Fh (KOI-7) О
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 70h (KOI-7) П
        DB 03Eh ; | #####  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 71h (KOI-7) Я
        DB 03Ch ; |  ####  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Ch ; |  ####  |
        DB 028h ; |   # #  |
        DB 024h ; |  #  #  |
        DB 022h ; | #   #  |
        DB 000h ; |        |
; 72h (KOI-7) Р
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 000h ; |        |
; 73h (KOI-7) С
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 74h (KOI-7) Т
        DB 03Eh ; | #####  |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 008h ; |   #    |
        DB 000h ; |        |
; 75h (KOI-7) У
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Ch ; |  ####  |
        DB 020h ; |     #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 76h (KOI-7) Ж
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 01Ch ; |  ###   |
        DB 008h ; |   #    |
        DB 01Ch ; |  ###   |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 000h ; |        |
; 77h (KOI-7) В
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 000h ; |        |
; 78h (KOI-7) Ь
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 002h ; | #      |
        DB 01Eh ; | ####   |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 01Eh ; | ####   |
        DB 000h ; |        |
; 79h (KOI-7) Ы
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 026h ; | ##  #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 026h ; | ##  #  |
        DB 000h ; |        |
; 7Ah (KOI-7) З
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 020h ; |     #  |
        DB 018h ; |   ##   |
        DB 020h ; |     #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 7Bh (KOI-7) Ш
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 03Eh ; | #####  |
        DB 000h ; |        |
; 7Ch (KOI-7) Э
        DB 01Ch ; |  ###   |
        DB 022h ; | #   #  |
        DB 020h ; |     #  |
        DB 038h ; |   ###  |
        DB 020h ; |     #  |
        DB 022h ; | #   #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
; 7Dh (KOI-7) Щ
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 02Ah ; | # # #  |
        DB 03Eh ; | #####  |
        DB 020h ; |     #  |
; 7Eh (KOI-7) Ч
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 022h ; | #   #  |
        DB 03Ch ; |  ####  |
        DB 020h ; |     #  |
        DB 020h ; |     #  |
        DB 020h ; |     #  |
        DB 000h ; |        |
; 7Fh (KOI-7) Ъ
        DB 006h ; | ##     |
        DB 004h ; |  #     |
        DB 004h ; |  #     |
        DB 01Ch ; |  ###   |
        DB 024h ; |  #  #  |
        DB 024h ; |  #  #  |
        DB 01Ch ; |  ###   |
        DB 000h ; |        |
