; The console font: one glyph of 8 bytes for each code it draws, one byte per pixel row, top row
; first, bit 0 the leftmost of the cell's six pixels. The monitor places the macros so that the
; glyph of code X is at M_FONT + 8*X. Written by rom/tools/mkfont.py; edit the drawings there.

FONT_ASCII MACRO
; 20h ' '
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
; 21h '!'
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 000h ; |      |
        DB 004h ; |  #   |
        DB 000h ; |      |
; 22h '"'
        DB 00Ah ; | # #  |
        DB 00Ah ; | # #  |
        DB 00Ah ; | # #  |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
; 23h '#'
        DB 00Ah ; | # #  |
        DB 00Ah ; | # #  |
        DB 01Fh ; |##### |
        DB 00Ah ; | # #  |
        DB 01Fh ; |##### |
        DB 00Ah ; | # #  |
        DB 00Ah ; | # #  |
        DB 000h ; |      |
; 24h '$'
        DB 004h ; |  #   |
        DB 01Eh ; | #### |
        DB 005h ; |# #   |
        DB 00Eh ; | ###  |
        DB 014h ; |  # # |
        DB 00Fh ; |####  |
        DB 004h ; |  #   |
        DB 000h ; |      |
; 25h '%'
        DB 003h ; |##    |
        DB 013h ; |##  # |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 019h ; |#  ## |
        DB 018h ; |   ## |
        DB 000h ; |      |
; 26h '&'
        DB 006h ; | ##   |
        DB 009h ; |#  #  |
        DB 005h ; |# #   |
        DB 002h ; | #    |
        DB 015h ; |# # # |
        DB 009h ; |#  #  |
        DB 016h ; | ## # |
        DB 000h ; |      |
; 27h '''
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
; 28h '('
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 004h ; |  #   |
        DB 008h ; |   #  |
        DB 000h ; |      |
; 29h ')'
        DB 002h ; | #    |
        DB 004h ; |  #   |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 000h ; |      |
; 2Ah '*'
        DB 000h ; |      |
        DB 004h ; |  #   |
        DB 015h ; |# # # |
        DB 00Eh ; | ###  |
        DB 015h ; |# # # |
        DB 004h ; |  #   |
        DB 000h ; |      |
        DB 000h ; |      |
; 2Bh '+'
        DB 000h ; |      |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 01Fh ; |##### |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 000h ; |      |
        DB 000h ; |      |
; 2Ch ','
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 006h ; | ##   |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 000h ; |      |
; 2Dh '-'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Fh ; |##### |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
; 2Eh '.'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 006h ; | ##   |
        DB 006h ; | ##   |
        DB 000h ; |      |
; 2Fh '/'
        DB 000h ; |      |
        DB 010h ; |    # |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 001h ; |#     |
        DB 000h ; |      |
        DB 000h ; |      |
; 30h '0'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 019h ; |#  ## |
        DB 015h ; |# # # |
        DB 013h ; |##  # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 31h '1'
        DB 004h ; |  #   |
        DB 006h ; | ##   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 32h '2'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 010h ; |    # |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 01Fh ; |##### |
        DB 000h ; |      |
; 33h '3'
        DB 01Fh ; |##### |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 008h ; |   #  |
        DB 010h ; |    # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 34h '4'
        DB 008h ; |   #  |
        DB 00Ch ; |  ##  |
        DB 00Ah ; | # #  |
        DB 009h ; |#  #  |
        DB 01Fh ; |##### |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 000h ; |      |
; 35h '5'
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 00Fh ; |####  |
        DB 010h ; |    # |
        DB 010h ; |    # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 36h '6'
        DB 00Ch ; |  ##  |
        DB 002h ; | #    |
        DB 001h ; |#     |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 37h '7'
        DB 01Fh ; |##### |
        DB 010h ; |    # |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 000h ; |      |
; 38h '8'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 39h '9'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 010h ; |    # |
        DB 008h ; |   #  |
        DB 006h ; | ##   |
        DB 000h ; |      |
; 3Ah ':'
        DB 000h ; |      |
        DB 006h ; | ##   |
        DB 006h ; | ##   |
        DB 000h ; |      |
        DB 006h ; | ##   |
        DB 006h ; | ##   |
        DB 000h ; |      |
        DB 000h ; |      |
; 3Bh
        DB 000h ; |      |
        DB 006h ; | ##   |
        DB 006h ; | ##   |
        DB 000h ; |      |
        DB 006h ; | ##   |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 000h ; |      |
; 3Ch '<'
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 001h ; |#     |
        DB 002h ; | #    |
        DB 004h ; |  #   |
        DB 008h ; |   #  |
        DB 000h ; |      |
; 3Dh '='
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Fh ; |##### |
        DB 000h ; |      |
        DB 01Fh ; |##### |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
; 3Eh '>'
        DB 002h ; | #    |
        DB 004h ; |  #   |
        DB 008h ; |   #  |
        DB 010h ; |    # |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 000h ; |      |
; 3Fh '?'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 010h ; |    # |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 000h ; |      |
        DB 004h ; |  #   |
        DB 000h ; |      |
; 40h '@'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 010h ; |    # |
        DB 016h ; | ## # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 41h 'A'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Fh ; |##### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 42h 'B'
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 000h ; |      |
; 43h 'C'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 44h 'D'
        DB 007h ; |###   |
        DB 009h ; |#  #  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 009h ; |#  #  |
        DB 007h ; |###   |
        DB 000h ; |      |
; 45h 'E'
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 00Fh ; |####  |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 01Fh ; |##### |
        DB 000h ; |      |
; 46h 'F'
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 00Fh ; |####  |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 000h ; |      |
; 47h 'G'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 001h ; |#     |
        DB 01Dh ; |# ### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 000h ; |      |
; 48h 'H'
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Fh ; |##### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 49h 'I'
        DB 00Eh ; | ###  |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 4Ah 'J'
        DB 01Ch ; |  ### |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 009h ; |#  #  |
        DB 006h ; | ##   |
        DB 000h ; |      |
; 4Bh 'K'
        DB 011h ; |#   # |
        DB 009h ; |#  #  |
        DB 005h ; |# #   |
        DB 003h ; |##    |
        DB 005h ; |# #   |
        DB 009h ; |#  #  |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 4Ch 'L'
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 01Fh ; |##### |
        DB 000h ; |      |
; 4Dh 'M'
        DB 011h ; |#   # |
        DB 01Bh ; |## ## |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 4Eh 'N'
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 013h ; |##  # |
        DB 015h ; |# # # |
        DB 019h ; |#  ## |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 4Fh 'O'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 50h 'P'
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 000h ; |      |
; 51h 'Q'
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 015h ; |# # # |
        DB 009h ; |#  #  |
        DB 016h ; | ## # |
        DB 000h ; |      |
; 52h 'R'
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 005h ; |# #   |
        DB 009h ; |#  #  |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 53h 'S'
        DB 01Eh ; | #### |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 00Eh ; | ###  |
        DB 010h ; |    # |
        DB 010h ; |    # |
        DB 00Fh ; |####  |
        DB 000h ; |      |
; 54h 'T'
        DB 01Fh ; |##### |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 000h ; |      |
; 55h 'U'
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 56h 'V'
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Ah ; | # #  |
        DB 004h ; |  #   |
        DB 000h ; |      |
; 57h 'W'
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 00Ah ; | # #  |
        DB 000h ; |      |
; 58h 'X'
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Ah ; | # #  |
        DB 004h ; |  #   |
        DB 00Ah ; | # #  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 59h 'Y'
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Ah ; | # #  |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 000h ; |      |
; 5Ah 'Z'
        DB 01Fh ; |##### |
        DB 010h ; |    # |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 001h ; |#     |
        DB 01Fh ; |##### |
        DB 000h ; |      |
; 5Bh '['
        DB 00Eh ; | ###  |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 5Ch '\'
        DB 000h ; |      |
        DB 001h ; |#     |
        DB 002h ; | #    |
        DB 004h ; |  #   |
        DB 008h ; |   #  |
        DB 010h ; |    # |
        DB 000h ; |      |
        DB 000h ; |      |
; 5Dh ']'
        DB 00Eh ; | ###  |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 5Eh '^'
        DB 004h ; |  #   |
        DB 00Ah ; | # #  |
        DB 011h ; |#   # |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
; 5Fh '_'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Fh ; |##### |
; 60h '`'
        DB 002h ; | #    |
        DB 004h ; |  #   |
        DB 008h ; |   #  |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
; 61h 'a'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 010h ; |    # |
        DB 01Eh ; | #### |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 000h ; |      |
; 62h 'b'
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 00Dh ; |# ##  |
        DB 013h ; |##  # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 000h ; |      |
; 63h 'c'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 64h 'd'
        DB 010h ; |    # |
        DB 010h ; |    # |
        DB 016h ; | ## # |
        DB 019h ; |#  ## |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 000h ; |      |
; 65h 'e'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 66h 'f'
        DB 00Ch ; |  ##  |
        DB 012h ; | #  # |
        DB 002h ; | #    |
        DB 007h ; |###   |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 000h ; |      |
; 67h 'g'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Eh ; | #### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 010h ; |    # |
        DB 00Eh ; | ###  |
; 68h 'h'
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 00Dh ; |# ##  |
        DB 013h ; |##  # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 69h 'i'
        DB 004h ; |  #   |
        DB 000h ; |      |
        DB 006h ; | ##   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 6Ah 'j'
        DB 008h ; |   #  |
        DB 000h ; |      |
        DB 00Ch ; |  ##  |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 008h ; |   #  |
        DB 009h ; |#  #  |
        DB 006h ; | ##   |
; 6Bh 'k'
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 009h ; |#  #  |
        DB 005h ; |# #   |
        DB 003h ; |##    |
        DB 005h ; |# #   |
        DB 009h ; |#  #  |
        DB 000h ; |      |
; 6Ch 'l'
        DB 006h ; | ##   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 6Dh 'm'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Bh ; |## #  |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 6Eh 'n'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Dh ; |# ##  |
        DB 013h ; |##  # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 6Fh 'o'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; 70h 'p'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 001h ; |#     |
        DB 001h ; |#     |
; 71h 'q'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Eh ; | #### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 010h ; |    # |
        DB 010h ; |    # |
; 72h 'r'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Dh ; |# ##  |
        DB 013h ; |##  # |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 000h ; |      |
; 73h 's'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Eh ; | #### |
        DB 001h ; |#     |
        DB 00Eh ; | ###  |
        DB 010h ; |    # |
        DB 00Fh ; |####  |
        DB 000h ; |      |
; 74h 't'
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 007h ; |###   |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 012h ; | #  # |
        DB 00Ch ; |  ##  |
        DB 000h ; |      |
; 75h 'u'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 019h ; |#  ## |
        DB 016h ; | ## # |
        DB 000h ; |      |
; 76h 'v'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Ah ; | # #  |
        DB 004h ; |  #   |
        DB 000h ; |      |
; 77h 'w'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 00Ah ; | # #  |
        DB 000h ; |      |
; 78h 'x'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 00Ah ; | # #  |
        DB 004h ; |  #   |
        DB 00Ah ; | # #  |
        DB 011h ; |#   # |
        DB 000h ; |      |
; 79h 'y'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 010h ; |    # |
        DB 00Eh ; | ###  |
; 7Ah 'z'
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Fh ; |##### |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 01Fh ; |##### |
        DB 000h ; |      |
; 7Bh '{'
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 008h ; |   #  |
        DB 000h ; |      |
; 7Ch '|'
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 000h ; |      |
; 7Dh '}'
        DB 002h ; | #    |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 008h ; |   #  |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 002h ; | #    |
        DB 000h ; |      |
; 7Eh '~'
        DB 000h ; |      |
        DB 002h ; | #    |
        DB 015h ; |# # # |
        DB 008h ; |   #  |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
        DB 000h ; |      |
; 7Fh
        DB 015h ; |# # # |
        DB 02Ah ; | # # #|
        DB 015h ; |# # # |
        DB 02Ah ; | # # #|
        DB 015h ; |# # # |
        DB 02Ah ; | # # #|
        DB 015h ; |# # # |
        DB 02Ah ; | # # #|
        ENDM

FONT_KOI MACRO
; C0h ю
        DB 000h ; |      |
        DB 000h ; |      |
        DB 009h ; |#  #  |
        DB 015h ; |# # # |
        DB 017h ; |### # |
        DB 015h ; |# # # |
        DB 009h ; |#  #  |
        DB 000h ; |      |
; C1h а
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 010h ; |    # |
        DB 01Eh ; | #### |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 000h ; |      |
; C2h б
        DB 01Ch ; |  ### |
        DB 002h ; | #    |
        DB 001h ; |#     |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; C3h ц
        DB 000h ; |      |
        DB 000h ; |      |
        DB 009h ; |#  #  |
        DB 009h ; |#  #  |
        DB 009h ; |#  #  |
        DB 009h ; |#  #  |
        DB 01Fh ; |##### |
        DB 010h ; |    # |
; C4h д
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Ch ; |  ##  |
        DB 00Ah ; | # #  |
        DB 00Ah ; | # #  |
        DB 00Ah ; | # #  |
        DB 01Fh ; |##### |
        DB 011h ; |#   # |
; C5h е
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; C6h ф
        DB 000h ; |      |
        DB 004h ; |  #   |
        DB 00Eh ; | ###  |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 00Eh ; | ###  |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
; C7h г
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 000h ; |      |
; C8h х
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 00Ah ; | # #  |
        DB 004h ; |  #   |
        DB 00Ah ; | # #  |
        DB 011h ; |#   # |
        DB 000h ; |      |
; C9h и
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 019h ; |#  ## |
        DB 015h ; |# # # |
        DB 013h ; |##  # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; CAh й
        DB 00Ah ; | # #  |
        DB 004h ; |  #   |
        DB 011h ; |#   # |
        DB 019h ; |#  ## |
        DB 015h ; |# # # |
        DB 013h ; |##  # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; CBh к
        DB 000h ; |      |
        DB 000h ; |      |
        DB 009h ; |#  #  |
        DB 005h ; |# #   |
        DB 003h ; |##    |
        DB 005h ; |# #   |
        DB 009h ; |#  #  |
        DB 000h ; |      |
; CCh л
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Ch ; |  ### |
        DB 012h ; | #  # |
        DB 012h ; | #  # |
        DB 012h ; | #  # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; CDh м
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 01Bh ; |## ## |
        DB 015h ; |# # # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; CEh н
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Fh ; |##### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; CFh о
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; D0h п
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Fh ; |##### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; D1h я
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Eh ; | #### |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 012h ; | #  # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; D2h р
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 001h ; |#     |
        DB 001h ; |#     |
; D3h с
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; D4h т
        DB 000h ; |      |
        DB 000h ; |      |
        DB 01Fh ; |##### |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 000h ; |      |
; D5h у
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 010h ; |    # |
        DB 00Eh ; | ###  |
; D6h ж
        DB 000h ; |      |
        DB 000h ; |      |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 00Eh ; | ###  |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 000h ; |      |
; D7h в
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 000h ; |      |
; D8h ь
        DB 000h ; |      |
        DB 000h ; |      |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 000h ; |      |
; D9h ы
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 013h ; |##  # |
        DB 015h ; |# # # |
        DB 013h ; |##  # |
        DB 000h ; |      |
; DAh з
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 00Ch ; |  ##  |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; DBh ш
        DB 000h ; |      |
        DB 000h ; |      |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 01Fh ; |##### |
        DB 000h ; |      |
; DCh э
        DB 000h ; |      |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 01Ch ; |  ### |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; DDh щ
        DB 000h ; |      |
        DB 000h ; |      |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 01Fh ; |##### |
        DB 010h ; |    # |
; DEh ч
        DB 000h ; |      |
        DB 000h ; |      |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 010h ; |    # |
        DB 010h ; |    # |
        DB 000h ; |      |
; DFh ъ
        DB 000h ; |      |
        DB 000h ; |      |
        DB 003h ; |##    |
        DB 002h ; | #    |
        DB 00Eh ; | ###  |
        DB 012h ; | #  # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; E0h Ю
        DB 009h ; |#  #  |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 017h ; |### # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 009h ; |#  #  |
        DB 000h ; |      |
; E1h А
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Fh ; |##### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; E2h Б
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 000h ; |      |
; E3h Ц
        DB 009h ; |#  #  |
        DB 009h ; |#  #  |
        DB 009h ; |#  #  |
        DB 009h ; |#  #  |
        DB 009h ; |#  #  |
        DB 009h ; |#  #  |
        DB 01Fh ; |##### |
        DB 010h ; |    # |
; E4h Д
        DB 00Ch ; |  ##  |
        DB 00Ah ; | # #  |
        DB 00Ah ; | # #  |
        DB 00Ah ; | # #  |
        DB 00Ah ; | # #  |
        DB 01Fh ; |##### |
        DB 011h ; |#   # |
        DB 000h ; |      |
; E5h Е
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 00Fh ; |####  |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 01Fh ; |##### |
        DB 000h ; |      |
; E6h Ф
        DB 004h ; |  #   |
        DB 00Eh ; | ###  |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 00Eh ; | ###  |
        DB 004h ; |  #   |
        DB 000h ; |      |
; E7h Г
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 000h ; |      |
; E8h Х
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Ah ; | # #  |
        DB 004h ; |  #   |
        DB 00Ah ; | # #  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; E9h И
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 019h ; |#  ## |
        DB 015h ; |# # # |
        DB 013h ; |##  # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; EAh Й
        DB 00Ah ; | # #  |
        DB 015h ; |# # # |
        DB 019h ; |#  ## |
        DB 015h ; |# # # |
        DB 013h ; |##  # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; EBh К
        DB 011h ; |#   # |
        DB 009h ; |#  #  |
        DB 005h ; |# #   |
        DB 003h ; |##    |
        DB 005h ; |# #   |
        DB 009h ; |#  #  |
        DB 011h ; |#   # |
        DB 000h ; |      |
; ECh Л
        DB 01Ch ; |  ### |
        DB 012h ; | #  # |
        DB 012h ; | #  # |
        DB 012h ; | #  # |
        DB 012h ; | #  # |
        DB 012h ; | #  # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; EDh М
        DB 011h ; |#   # |
        DB 01Bh ; |## ## |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; EEh Н
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Fh ; |##### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; EFh О
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; F0h П
        DB 01Fh ; |##### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; F1h Я
        DB 01Eh ; | #### |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 014h ; |  # # |
        DB 012h ; | #  # |
        DB 011h ; |#   # |
        DB 000h ; |      |
; F2h Р
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 000h ; |      |
; F3h С
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; F4h Т
        DB 01Fh ; |##### |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 004h ; |  #   |
        DB 000h ; |      |
; F5h У
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 010h ; |    # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; F6h Ж
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 00Eh ; | ###  |
        DB 004h ; |  #   |
        DB 00Eh ; | ###  |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 000h ; |      |
; F7h В
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 000h ; |      |
; F8h Ь
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 00Fh ; |####  |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 00Fh ; |####  |
        DB 000h ; |      |
; F9h Ы
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 013h ; |##  # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 013h ; |##  # |
        DB 000h ; |      |
; FAh З
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 010h ; |    # |
        DB 00Ch ; |  ##  |
        DB 010h ; |    # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; FBh Ш
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 01Fh ; |##### |
        DB 000h ; |      |
; FCh Э
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 010h ; |    # |
        DB 01Ch ; |  ### |
        DB 010h ; |    # |
        DB 011h ; |#   # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
; FDh Щ
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 015h ; |# # # |
        DB 01Fh ; |##### |
        DB 010h ; |    # |
; FEh Ч
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 011h ; |#   # |
        DB 01Eh ; | #### |
        DB 010h ; |    # |
        DB 010h ; |    # |
        DB 010h ; |    # |
        DB 000h ; |      |
; FFh Ъ
        DB 003h ; |##    |
        DB 002h ; | #    |
        DB 002h ; | #    |
        DB 00Eh ; | ###  |
        DB 012h ; | #  # |
        DB 012h ; | #  # |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
        ENDM

FONT_YO MACRO
; A3h ё
        DB 00Ah ; | # #  |
        DB 000h ; |      |
        DB 00Eh ; | ###  |
        DB 011h ; |#   # |
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 00Eh ; | ###  |
        DB 000h ; |      |
        ENDM

FONT_YOC MACRO
; B3h Ё
        DB 00Ah ; | # #  |
        DB 01Fh ; |##### |
        DB 001h ; |#     |
        DB 00Fh ; |####  |
        DB 001h ; |#     |
        DB 001h ; |#     |
        DB 01Fh ; |##### |
        DB 000h ; |      |
        ENDM
