; DEMO: palettes and scrolling (toolbar button "1" loads it at 0100h; run it with G 100).
; 1. fills the text screen and scrolls it smoothly up, then sideways, with the scroll registers;
; 2. draws colour bars into the video block (RAM block 3, the text screen) and shows them with all
;    eight palettes and backgrounds. Block 3 is mapped at C000h in configuration 10h, which keeps this
;    program's RAM in place but hides the ROMs: no BDOS calls until the normal map (00h) is back.
        ORG 0100h

P_VSCRL EQU 0C0h
P_MCFG  EQU 0C1h
P_HSCRL EQU 0C2h
P_VIDEO EQU 0E1h

START:  LD SP,STACK
        CALL PRINTI
        DB 1Ah,'$'      ; clear the screen
        ; 32 lines of text
        LD HL,1
S1:     PUSH HL
        CALL PRINTI
        DB "Line $"
        POP HL
        PUSH HL
        CALL PDEC
        CALL PRINTI
        DB ": the screen is 512 x 256 pixels, 80 x 32 characters$"
        POP HL
        INC HL
        LD A,L
        CP 33
        JR Z,S2
        CALL CRLF
        JR S1
S2:     ; smooth vertical scroll: one pixel line at a time, twice round
        LD B,0
        LD C,2
S3:     LD A,B
        OUT (P_VSCRL),A
        LD HL,8
        CALL DELAY
        JP C,FINISH
        INC B
        JR NZ,S3
        DEC C
        JR NZ,S3
        XOR A           ; the last value written was 255
        OUT (P_VSCRL),A
        ; sideways: the value 7 is no shift
        LD B,7
S4:     INC B
        LD A,B
        OUT (P_HSCRL),A
        LD HL,10
        CALL DELAY
        JP C,FINISH
        LD A,B
        CP 7
        JR NZ,S4
        ; colour bars
        CALL DRAW
        LD HL,PALTAB
C1:     LD A,(HL)
        OR A
        JR Z,C3
        OUT (P_VIDEO),A
        PUSH HL
        LD HL,1200
        CALL DELAY
        POP HL
        JR C,FINISH
        INC HL
        JR C1
C3:     ; colour pixels scroll sideways too
        LD B,7
C4:     INC B
        LD A,B
        OUT (P_HSCRL),A
        LD HL,12
        CALL DELAY
        JR C,FINISH
        LD A,B
        CP 7
        JR NZ,C4
FINISH: LD A,7
        OUT (P_HSCRL),A
        XOR A
        OUT (P_VIDEO),A  ; monochrome, block 3
        CALL PRINTI
        DB 1Ah,"Palette and scrolling demo done.",13,10,'$'
        JP 0

; E1h values: colour mode, background << 3, palette.
PALTAB: DB 40h+00h+0, 40h+38h+1, 40h+00h+2, 40h+08h+3
        DB 40h+00h+4, 40h+20h+5, 40h+18h+6, 40h+38h+7
        DB 0

; Columns of 8 pixels at c*512: plane 0 then plane 1; the colour of a pixel is ((x/16) + (y/32))
; mod 4, giving a staggered checker of all four colours.
DRAW:   LD A,10h        ; block 3 at C000h
        OUT (P_MCFG),A
        LD HL,0C000h
        LD C,0          ; column
DR1:    LD D,0          ; plane
DR2:    LD E,0          ; line
DR3:    LD A,E
        RLCA
        RLCA
        RLCA
        AND 07h
        LD B,A
        LD A,C
        RRCA
        AND 7Fh
        ADD A,B
        AND 3
        BIT 0,D
        JR Z,DR4
        RRCA
DR4:    RRCA
        SBC A,A
        LD (HL),A
        INC HL
        INC E
        JR NZ,DR3
        INC D
        BIT 1,D
        JR Z,DR2
        INC C
        BIT 5,C
        JR Z,DR1
        XOR A
        OUT (P_MCFG),A
        RET

        INCLUDE "cpm.inc"

        DS 64
STACK:
