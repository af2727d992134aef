; Tarvel system image for the Okean-240.2: a CP/M 2.2-compatible system of our own. The BIOS drives
; the console through the monitor, the two floppy drives B: and C: through the controller's ports and
; a RAM disk A: in the banked RAM; the BDOS serves functions 0 to 40; the CCP is the command prompt.
; Shown at C000h-DFFFh whenever bit 4 of the memory configuration is clear (rom/README.md has the
; memory map, the disk format and the entry points).

        INCLUDE "layout.inc"

        ORG 0C000h

        JP BDOS         ; C000h (TPATOP jumps here)

; C003h: the BIOS jump table in CP/M's order. Programs reach it through the copy at RBIOS.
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
        JP RESET        ; S_RESET: a processor reset inside a banked configuration comes here

        DB "TARVEL CP/M 2.2",0

        INCLUDE "bios.asm"
        INCLUDE "bdos.asm"
        INCLUDE "ccp.asm"

        IF $ > 0E000h
        .ERROR the system image is over 8 KB
        ENDIF
        DS 0E000h-$, 0FFh
