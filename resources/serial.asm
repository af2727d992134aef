; TYPEWRITER: the program that arrives over the serial line (L in the monitor, then G 100).
; Shows the character set of the console, then echoes what is typed until Ctrl+C or Esc.
        ORG 0100h

START:  LD SP,STACK
        CALL PRINTI
        DB 1Ah,"Tarvel typewriter",13,10
        DB "Loaded over the serial line as Intel HEX, running at 0100h.",13,10,13,10
        DB "The console font:",13,10,'$'
        ; 20h-7Fh, then the Cyrillic letters C0h-FFh, sixteen to a row
        LD B,20h
T1:     LD A,B
        CALL PUTCH
        LD A,' '
        CALL PUTCH
        INC B
        LD A,B
        AND 0Fh
        CALL Z,CRLF
        LD A,B
        CP 80h
        JR NZ,T2
        LD B,0C0h
T2:     OR A
        JR NZ,T1
        CALL PRINTI
        DB 13,10,"Type away. Enter starts a new line, Ctrl+C or Esc leaves.",13,10,'$'
T3:     CALL GETKEY
        OR A
        JR Z,T3
        CP 3
        JR Z,DONE
        CP 1Bh
        JR Z,DONE
        CP 13
        JR Z,T4
        CP 8
        JR Z,T5
        CP 7Fh
        JR Z,T5
        CP ' '
        JR C,T3
        CALL PUTCH
        JR T3
T4:     CALL CRLF
        JR T3
T5:     LD A,8
        CALL PUTCH
        LD A,' '
        CALL PUTCH
        LD A,8
        CALL PUTCH
        JR T3
DONE:   CALL PRINTI
        DB 13,10,"Bye.",13,10,'$'
        JP 0

        INCLUDE "cpm.inc"

        DS 64
STACK:
