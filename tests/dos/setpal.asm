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

; Skips blanks, then reads two hex digits at SI into AL; CF set when they are not there.
hex_byte:
        lodsb
        cmp     al, ' '
        je      hex_byte
        call    hex_digit
        jc      .bad
        mov     ah, al
        lodsb
        call    hex_digit
        jc      .bad
        shl     ah, 4
        or      al, ah
        clc
.bad:
        ret

hex_digit:
        cmp     al, '0'
        jb      .bad
        cmp     al, '9'
        jbe     .decimal
        and     al, 0DFh                ; upper case
        cmp     al, 'A'
        jb      .bad
        cmp     al, 'F'
        ja      .bad
        sub     al, 'A' - 10
        clc
        ret
.decimal:
        sub     al, '0'
        clc
        ret
.bad:
        stc
        ret

usage_text: db "SETPAL pp dd rr gg bb (hex): palette register, DAC register, red, green, blue", 13, 10, "$"
values:     times 5 db 0
