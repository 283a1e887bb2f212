; STAGE.COM: sets the screen up as a user's session might have left it, then runs a program
; there and ends with its exit code. Run under RUNKEYS.COM, so that nothing of the DOS shell
; (a prompt, an echoed command) moves the cursor between the two.
;
;   STAGE mm rr cc aa program      (two hex digits each)
;
;   mm  the video mode to set through int 10h AH=00h; FF keeps the one in force
;   rr  the cursor row, cc its column (0-based), set through int 10h AH=02h
;   aa  in a colour text mode, every cell of page 0 gets this attribute and the letter of its
;       row ('A' on the first, 'B' on the next, ...)

bits 16
cpu 386
org 100h

KEEP_MODE       equ 0FFh

start:
        mov     sp, stack_top
        call    release_memory

        mov     si, 81h
        mov     di, values
        mov     cx, 4
.next:
        call    hex_byte
        jc      usage
        stosb
        loop    .next
        call    program_name_at_si
        jc      usage

        mov     al, [values]
        cmp     al, KEEP_MODE
        je      .mode_set
        xor     ah, ah
        int     10h
.mode_set:
        mov     ah, 0Fh                 ; AL = mode, AH = columns
        int     10h
        and     al, 7Fh
        cmp     al, 3
        ja      .cursor
        call    fill_screen

.cursor:
        mov     ah, 02h
        xor     bh, bh
        mov     dh, [values + 1]
        mov     dl, [values + 2]
        int     10h

        call    exec_program
        jc      .not_started
        mov     ah, 4Dh
        int     21h
        mov     ah, 4Ch                 ; AL: the program's exit code
        int     21h
.not_started:
        mov     ah, 09h
        mov     dx, not_started_text
        int     21h
        mov     ax, 4C01h
        int     21h

usage:
        mov     ah, 09h
        mov     dx, usage_text
        int     21h
        mov     ax, 4C01h
        int     21h

; AH = columns. Rows from the BIOS data byte 0040h:0084h (rows - 1).
fill_screen:
        push    es
        mov     bx, 40h
        mov     es, bx
        mov     bl, [es:84h]
        inc     bl                      ; BL = rows
        mov     bh, ah                  ; BH = columns
        mov     ax, 0B800h
        mov     es, ax
        xor     di, di
        mov     al, 'A'
        mov     ah, [values + 3]
.row:
        movzx   cx, bh
        rep stosw
        inc     al
        dec     bl
        jnz     .row
        pop     es
        ret

; Copies the name at SI (after blanks) into program_name; CF set when there is none.
program_name_at_si:
        mov     di, program_name
.skip:
        lodsb
        cmp     al, ' '
        je      .skip
.copy:
        cmp     al, ' '
        jbe     .end
        stosb
        lodsb
        jmp     .copy
.end:
        mov     byte [di], 0
        cmp     di, program_name
        je      .none
        clc
        ret
.none:
        stc
        ret

%include "hex_digits.inc"
%include "exec_program.inc"

usage_text:       db "STAGE mm rr cc aa program (hex): video mode (FF: keep), cursor row,"
                  db " column, attribute", 13, 10, "$"
not_started_text: db "STAGE: the program could not be started.", 13, 10, "$"

exec_block:
                  dw 0                  ; environment: a copy of ours
exec_tail:        dw empty_tail, 0
exec_fcb1:        dw 5Ch, 0
exec_fcb2:        dw 6Ch, 0
empty_tail:       db 0, 13

section .bss
values:           resb 4
saved_sp:         resw 1
saved_ss:         resw 1
program_name:     resb 128
                  resb 512
stack_top:
program_end:
