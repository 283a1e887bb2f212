; SETPAL.COM: points one palette register at a DAC register and gives that DAC register a
; colour, through the video BIOS, as any program before ours might have left them.
;
;   SETPAL pp dd rr gg bb      (two hex digits each: palette register, DAC register, red,
;                               green, blue)

bits 16
cpu 386
org 100h

start:
        mov     si, 81h
        mov     di, values
        mov     cx, 5
.next:
        call    hex_byte
        jc      .usage
        stosb
        loop    .next

        mov     ax, 1000h               ; BL = palette register, BH = its new value
        mov     bl, [values]
        mov     bh, [values + 1]
        int     10h
        mov     ax, 1010h               ; BX = DAC register, DH = red, CH = green, CL = blue
        xor     bh, bh
        mov     bl, [values + 1]
        mov     dh, [values + 2]
        mov     ch, [values + 3]
        mov     cl, [values + 4]
        int     10h
        mov     ax, 4C00h
        int     21h
.usage:
        mov     ah, 09h
        mov     dx, usage_text
        int     21h
        mov     ax, 4C01h
        int     21h

%include "hex_digits.inc"

usage_text: db "SETPAL pp dd rr gg bb (hex): palette register, DAC register, red, green, blue", 13, 10, "$"
values:     times 5 db 0
