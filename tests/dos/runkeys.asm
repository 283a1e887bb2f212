; RUNKEYS.COM: runs a program under DOS with keys typed from a script, and writes down the
; state of the VGA once the program waits for a key that the script no longer has, or ends.
;
;   RUNKEYS [program [arguments]]     (the arguments are the program's command tail)
;
;   AHEAD.BIN  words put into the BIOS keyboard buffer before the program starts (the
;              keys a user typed ahead), through int 16h AH=05h
;   KEYS.BIN   words served through int 16h, one each time the program asks for a key
;              while the BIOS buffer is empty; the word BREAK_FLAG_ONLY instead does what
;              the keyboard BIOS does on Ctrl-Break, less the 0000h word it stores; the
;              word MOUSE_STATE and three more (buttons, row, column) move the mouse
;   (int 33h)  a mouse driver answering from the script while the program runs: AX=0000h
;              finds it, AX=0003h gives the buttons (bit 0 left, 1 right, 2 middle; the
;              high byte the wheel's steps, once) and the pointer's cell, 8 of the driver's
;              pixels to a cell; AX=0011h says it counts a wheel; AX=0001h and 0002h
;              show and hide the pointer, which it counts as a driver does but draws not
;              A mouse state is taken where the program next looks for a key, which it
;              then finds none of, so that it looks at the mouse before the next key
;   DUMP.BIN   the state, laid out as below; with no program named, the state the machine
;              is in now. Besides the VGA it holds the timer ticks the program ran for and
;              port 61h (bits 0 and 1 drive the speaker) during its first int 15h AH=86h
;              wait and at the end.
;
; Keystroke words are scan code << 8 | character.

bits 16
cpu 386
org 100h

KEY_CAPACITY    equ 1024
AHEAD_CAPACITY  equ 16          ; the BIOS ring holds 15
BREAK_FLAG_ONLY equ 0FFFFh
MOUSE_STATE     equ 0FFFEh

KIND_BEFORE     equ 0           ; no program was run
KIND_WAITING    equ 1           ; the program waits for a key
KIND_ENDED      equ 2           ; the program ended

start:
        mov     sp, stack_top
        call    release_memory

        mov     dx, keys_name
        mov     di, keys
        mov     cx, KEY_CAPACITY * 2
        call    read_file
        shr     ax, 1
        mov     [key_count], ax

        mov     dx, ahead_name
        mov     di, ahead
        mov     cx, AHEAD_CAPACITY * 2
        call    read_file
        shr     ax, 1
        mov     si, ahead
.type_ahead:
        test    ax, ax
        jz      .parse
        mov     cx, [si]
        push    ax
        mov     ah, 05h
        int     16h
        pop     ax
        add     si, 2
        dec     ax
        jmp     .type_ahead

.parse:
        ; The command tail: PSP 80h holds its length, 81h its text.
        mov     si, 81h
        mov     di, program_name
.skip_blanks:
        lodsb
        cmp     al, ' '
        je      .skip_blanks
.copy_name:
        cmp     al, ' '
        jbe     .named
        stosb
        lodsb
        jmp     .copy_name
.named:
        mov     byte [di], 0
        cmp     di, program_name
        jne     .tail
        mov     al, KIND_BEFORE
        call    dump
        jmp     finish

.tail:
        ; The rest of our own tail, from the byte that ended the name up to the CR, as DOS
        ; would have given it to the program.
        dec     si
        mov     cl, [80h]
        xor     ch, ch
        add     cx, 81h
        sub     cx, si                  ; bytes left before the end of our tail
        jbe     .run
        cmp     byte [si], ' '
        jne     .run                    ; the name ran up to the CR
        mov     di, child_tail + 1
.copy_tail:
        lodsb
        cmp     al, 13
        je      .tail_copied
        stosb
        inc     byte [child_tail]
        loop    .copy_tail
.tail_copied:
        mov     byte [di], 13

.run:
        mov     ax, 3516h
        int     21h
        mov     [old_int16], bx
        mov     [old_int16 + 2], es
        mov     ax, 3528h
        int     21h
        mov     [old_int28], bx
        mov     [old_int28 + 2], es
        mov     ax, 3515h
        int     21h
        mov     [old_int15], bx
        mov     [old_int15 + 2], es
        mov     ax, 3533h
        int     21h
        mov     [old_int33], bx
        mov     [old_int33 + 2], es
        push    cs
        pop     es
        mov     ax, 2516h
        mov     dx, int16_hook
        int     21h
        mov     ax, 2528h
        mov     dx, int28_hook
        int     21h
        mov     ax, 2515h
        mov     dx, int15_hook
        int     21h
        mov     ax, 2533h
        mov     dx, int33_hook
        int     21h

        push    ds
        mov     ax, 40h
        mov     ds, ax
        mov     ax, [6Ch]               ; the BIOS timer tick count, 18.2 a second
        pop     ds
        mov     [start_ticks], ax
        mov     byte [child_running], 1
        call    exec_program
        pushf
        mov     byte [child_running], 0
        call    unhook
        popf
        jc      .not_started
        cmp     byte [ended_by_us], 0
        jne     finish
        mov     ah, 4Dh
        int     21h
        mov     [dump_exit_code], al
        mov     [dump_exit_type], ah
        mov     al, KIND_ENDED
        call    dump
        jmp     finish

.not_started:
        mov     ah, 09h
        mov     dx, not_started_text
        int     21h
        mov     ax, 4C01h
        int     21h

finish:
        mov     ax, 4C00h
        int     21h

unhook:
        push    ds
        lds     dx, [old_int16]
        mov     ax, 2516h
        int     21h
        pop     ds
        push    ds
        lds     dx, [old_int28]
        mov     ax, 2528h
        int     21h
        pop     ds
        push    ds
        lds     dx, [old_int15]
        mov     ax, 2515h
        int     21h
        pop     ds
        push    ds
        lds     dx, [old_int33]
        mov     ax, 2533h
        int     21h
        pop     ds
        ret

; DX = file name, DI = buffer, CX = its size. Returns AX = bytes read, 0 without the file.
read_file:
        push    cx
        mov     ax, 3D00h
        int     21h
        pop     cx
        jc      .none
        mov     bx, ax
        mov     ah, 3Fh
        mov     dx, di
        int     21h
        jnc     .close
        xor     ax, ax
.close:
        push    ax
        mov     ah, 3Eh
        int     21h
        pop     ax
        ret
.none:
        xor     ax, ax
        ret

; ZF set when the BIOS keyboard ring is empty (head 0040h:001Ah = tail 0040h:001Ch).
bios_buffer_empty:
        push    ds
        push    ax
        mov     ax, 40h
        mov     ds, ax
        mov     ax, [1Ah]
        cmp     ax, [1Ch]
        pop     ax
        pop     ds
        ret

; CF set when the script's next word was BREAK_FLAG_ONLY, now taken and acted on: the keyboard
; BIOS sets bit 7 of 0040h:0071h and calls int 1Bh.
take_break:
        push    ax
        push    bx
        mov     bx, [cs:key_index]
        cmp     bx, [cs:key_count]
        jae     .no
        shl     bx, 1
        cmp     word [cs:keys + bx], BREAK_FLAG_ONLY
        jne     .no
        inc     word [cs:key_index]
        push    ds
        mov     ax, 40h
        mov     ds, ax
        or      byte [71h], 80h
        pop     ds
        int     1Bh
        pop     bx
        pop     ax
        stc
        ret
.no:
        pop     bx
        pop     ax
        clc
        ret

; CF set when the script's next word was MOUSE_STATE, now taken with its three words into the
; mouse's state.
take_mouse:
        push    bx
        mov     bx, [cs:key_index]
        add     bx, 3
        cmp     bx, [cs:key_count]
        jae     .no
        sub     bx, 3
        shl     bx, 1
        cmp     word [cs:keys + bx], MOUSE_STATE
        jne     .no
        push    ax
        mov     ax, [cs:keys + bx + 2]
        mov     [cs:mouse_buttons], ax
        mov     ax, [cs:keys + bx + 4]
        shl     ax, 3
        mov     [cs:mouse_y], ax
        mov     ax, [cs:keys + bx + 6]
        shl     ax, 3
        mov     [cs:mouse_x], ax
        pop     ax
        add     word [cs:key_index], 4
        pop     bx
        stc
        ret
.no:
        pop     bx
        clc
        ret

; CF set when the script is used up (AX kept); otherwise AX = its next key, not yet taken.
script_key:
        push    bx
        mov     bx, [cs:key_index]
        cmp     bx, [cs:key_count]
        jae     .none
        shl     bx, 1
        mov     ax, [cs:keys + bx]
        pop     bx
        clc
        ret
.none:
        pop     bx
        stc
        ret

; int 16h: AH=00h reads a key, AH=01h tells whether one waits (ZF clear) and which. Keys in the
; BIOS buffer come first, as they were typed first.
int16_hook:
        cmp     byte [cs:child_running], 0
        je      .chain
        cmp     ah, 00h
        je      .read
        cmp     ah, 01h
        je      .peek
.chain:
        jmp     far [cs:old_int16]

.peek:
        mov     byte [cs:idle_ready], 0
        call    bios_buffer_empty
        jnz     .chain
        call    take_break
        jc      .chain
        call    take_mouse
        jc      .chain
        call    script_key
        jc      .used_up
        push    bp
        mov     bp, sp
        and     word [bp + 6], 0FFBFh   ; the caller's ZF, in the flags the INT pushed
        pop     bp
        iret
.used_up:
        ; Nothing to type: if the program now idles, it waits for a key.
        mov     byte [cs:idle_ready], 1
        jmp     .chain

.read:
        call    bios_buffer_empty
        jnz     .chain
        call    take_break
        jc      .read
        call    take_mouse
        jc      .read
        call    script_key
        jc      program_waits
        inc     word [cs:key_index]
        iret

; int 28h: the program idles while it waits for a key.
int28_hook:
        cmp     byte [cs:child_running], 0
        je      .chain
        cmp     byte [cs:idle_ready], 0
        je      .chain
        call    bios_buffer_empty
        jz      program_waits
.chain:
        jmp     far [cs:old_int28]

; int 15h AH=86h: the program waits a while, as it does while a tone sounds.
int15_hook:
        cmp     byte [cs:child_running], 0
        je      .chain
        cmp     ah, 86h
        jne     .chain
        cmp     byte [cs:dump_port61_waiting], 0FFh
        jne     .chain
        push    ax
        in      al, 61h
        mov     [cs:dump_port61_waiting], al
        pop     ax
.chain:
        jmp     far [cs:old_int15]

; int 33h while the program runs: the scripted mouse; show, hide and the rest change nothing.
int33_hook:
        cmp     byte [cs:child_running], 0
        je      .chain
        cmp     ax, 0000h
        je      .reset
        cmp     ax, 0001h
        je      .show
        cmp     ax, 0002h
        je      .hide
        cmp     ax, 0003h
        je      .state
        cmp     ax, 0011h
        je      .wheel
        iret
.reset:
        mov     byte [cs:pointer_level], -1
        mov     ax, 0FFFFh              ; installed
        mov     bx, 3                   ; three buttons
        iret
.show:
        cmp     byte [cs:pointer_level], 0
        je      .shown
        inc     byte [cs:pointer_level]
.shown:
        iret
.hide:
        dec     byte [cs:pointer_level]
        iret
.state:
        mov     bx, [cs:mouse_buttons]  ; BL the buttons, BH the wheel's steps
        mov     byte [cs:mouse_buttons + 1], 0  ; the wheel's count is read once
        mov     cx, [cs:mouse_x]
        mov     dx, [cs:mouse_y]
        iret
.wheel:
        mov     ax, 574Dh               ; the wheel extension: 'WM'
        mov     cx, 1                   ; a wheel
        iret
.chain:
        jmp     far [cs:old_int33]

; The program waits for a key the script does not have: write the state down and end the
; program from inside its own call; EXEC then returns to us.
program_waits:
        push    cs
        pop     ds
        mov     byte [child_running], 0
        mov     byte [ended_by_us], 1
        mov     al, KIND_WAITING
        call    dump
        mov     ax, 4C00h
        int     21h

; AL = kind. Reads the VGA through its ports, so what is written down is what the hardware
; holds, whatever the BIOS believes.
dump:
        pusha
        push    es
        push    cs
        pop     es
        mov     [dump_kind], al
        mov     ah, 0Fh
        int     10h
        mov     [dump_mode], al
        mov     ah, 03h
        mov     bh, 0
        int     10h
        mov     [dump_cursor_row], dh
        mov     [dump_cursor_column], dl
        mov     [dump_cursor_start], ch
        mov     [dump_cursor_end], cl

        ; Attribute controller: reading 3DAh sets the 3C0h flip-flop to take an index; bit 5 of
        ; the index keeps the palette driving the screen; 3C1h reads the register back.
        xor     bx, bx
.palette:
        mov     al, bl
        call    read_attribute
        mov     [dump_palette + bx], al
        inc     bx
        cmp     bx, 16
        jb      .palette
        mov     al, 10h                 ; attribute mode control; bit 3 makes bit 7 blink
        call    read_attribute
        mov     [dump_mode_control], al

        push    ds
        mov     ax, 40h
        mov     ds, ax
        mov     al, [89h]
        mov     dx, [6Ch]
        pop     ds
        mov     [dump_video_display_data], al
        mov     ax, dx
        sub     ax, [start_ticks]
        mov     [dump_ticks], ax
        in      al, 61h
        mov     [dump_port61_end], al
        cmp     byte [pointer_level], 0
        sete    [dump_pointer_shown]

        ; DAC: an index written to 3C7h, then red, green, blue of each register from 3C9h.
        mov     dx, 3C7h
        xor     al, al
        out     dx, al
        mov     dx, 3C9h
        mov     di, dump_dac
        mov     cx, 768
.dac:
        in      al, dx
        stosb
        loop    .dac

        push    ds
        mov     ax, 0B800h
        mov     ds, ax
        xor     si, si
        mov     di, dump_screen
        mov     cx, 2000
        rep movsw
        pop     ds

        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, dump_name
        int     21h
        jc      .done
        mov     bx, ax
        mov     ah, 40h
        mov     cx, DUMP_SIZE
        mov     dx, dump_record
        int     21h
        mov     ah, 3Eh
        int     21h
.done:
        pop     es
        popa
        ret

; AL = attribute controller index; returns the register in AL.
read_attribute:
        push    dx
        mov     ah, al
        mov     dx, 3DAh
        in      al, dx
        mov     dx, 3C0h
        mov     al, ah
        or      al, 20h
        out     dx, al
        inc     dx
        in      al, dx
        mov     ah, al
        mov     dx, 3DAh
        in      al, dx
        mov     al, ah
        pop     dx
        ret

%include "exec_program.inc"

keys_name:        db "KEYS.BIN", 0
ahead_name:       db "AHEAD.BIN", 0
dump_name:        db "DUMP.BIN", 0
not_started_text: db "RUNKEYS: the program could not be started.", 13, 10, "$"

exec_block:
                  dw 0                  ; environment: a copy of ours
exec_tail:        dw child_tail, 0
exec_fcb1:        dw 5Ch, 0
exec_fcb2:        dw 6Ch, 0
child_tail:       db 0, 13          ; length, text, CR
                  times 126 db 0

child_running:    db 0
ended_by_us:      db 0
idle_ready:       db 0
key_index:        dw 0
key_count:        dw 0
mouse_buttons:    dw 0
mouse_x:          dw 0                  ; the driver's pixels: 8 to a cell
mouse_y:          dw 0
pointer_level:    db -1                 ; the pointer shows at 0
start_ticks:      dw 0

; The record DUMP.BIN holds.
dump_record:
dump_kind:               db 0
dump_exit_code:          db 0
dump_exit_type:          db 0           ; int 21h AH=4Dh: 0 normal, 1 Ctrl-C, 2 critical error
dump_mode:               db 0
dump_cursor_row:         db 0
dump_cursor_column:      db 0
dump_cursor_start:       db 0
dump_cursor_end:         db 0
dump_mode_control:       db 0
dump_video_display_data: db 0
dump_ticks:              dw 0           ; timer ticks from the start of the program
dump_port61_waiting:     db 0FFh        ; 0FFh: the program never waited
dump_port61_end:         db 0
dump_pointer_shown:      db 0           ; 1: the mouse pointer shows
                         db 0
dump_palette:            times 16 db 0
dump_dac:                times 768 db 0
dump_screen:             times 4000 db 0
DUMP_SIZE equ $ - dump_record

section .bss
old_int16:        resd 1
old_int28:        resd 1
old_int15:        resd 1
old_int33:        resd 1
saved_sp:         resw 1
saved_ss:         resw 1
program_name:     resb 128
keys:             resw KEY_CAPACITY
ahead:            resw AHEAD_CAPACITY
                  resb 1024
stack_top:
program_end:
