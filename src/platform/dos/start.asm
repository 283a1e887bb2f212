; Start-up of a .COM program built from 16-bit C++ (g++ -m16). DOS enters at 100h with
; CS = DS = ES = SS = the program segment; the PSP lies in its first 100h bytes.
;
; The compiled code is 32-bit code with operand-size prefixes: it calls with 32-bit return
; addresses and addresses its stack through all of ESP, so calls into it are o32 and the
; high half of ESP must be 0. (In nasm, "call dword" is the near call with a 32-bit return address.)

bits 16
cpu 386

extern __bss_start, __bss_end, __stack_top, __segment_paragraphs
extern __far_data_start, __far_data_end, __far_data_paragraphs
extern __init_array_start, __init_array_end
extern DosPrepareMachine, _Z11ProgramMainv

section .startup progbits alloc exec nowrite align=1

global _start
_start:
        cld
        ; PSP word 2: the first paragraph past the memory DOS gave us.
        mov     ax, [2]
        mov     bx, cs
        sub     ax, bx
        cmp     ax, __segment_paragraphs
        jb      .no_memory
        o32 mov esp, __stack_top
        ; DOS gave us all of its memory; what lies past the segment goes back, so that large
        ; tables can have blocks of their own there (int 21h AH=48h). ES is the PSP's segment.
        mov     ah, 4Ah
        mov     bx, __segment_paragraphs
        int     21h

        ; The far data, which the zero-initialised data overlays, into a block of its own.
        mov     bx, __far_data_paragraphs
        test    bx, bx
        jz      .far_data_moved
        mov     ah, 48h
        int     21h
        jc      .no_memory
        mov     [far_data_segment], ax
        push    es
        mov     es, ax
        xor     di, di
        mov     si, __far_data_start
        mov     cx, __far_data_end
        sub     cx, si
        rep movsb
        pop     es
.far_data_moved:
        ; The binary image stops where the zero-initialised data begins.
        mov     di, __bss_start
        mov     cx, __bss_end
        sub     cx, di
        xor     al, al
        rep stosb

        ; DOS calls int 23h when it sees Ctrl-C or Ctrl-Break; an IRET tells it to go on, so
        ; the program alone decides what the key does. DOS restores the vector at exit.
        mov     ax, 2523h
        mov     dx, ignore_break
        int     21h
        ; DOS calls int 24h on a disk error (no disk in the drive, a write-protected disk) and
        ; by default asks "Abort, Retry, Fail?" over the screen, where Abort ends the program
        ; behind its back. Failing the call instead lets the program report it in its own
        ; window. DOS restores this vector at exit too.
        mov     ax, 2524h
        mov     dx, fail_disk_error
        int     21h

        ; Static objects with constructors.
        mov     si, __init_array_start
.constructors:
        cmp     si, __init_array_end
        jae     .run
        o32 mov eax, [si]
        call    eax
        add     si, 4
        jmp     .constructors

.run:
        call    dword DosPrepareMachine
        call    dword _Z11ProgramMainv
        mov     ah, 4Ch
        int     21h

.no_memory:
        mov     ah, 09h
        mov     dx, no_memory_text
        int     21h
        mov     ax, 4C01h
        int     21h

section .data
global far_data_segment
far_data_segment:
        dw      0

section .startup

fail_disk_error:
        mov     al, 3                   ; fail the DOS call that met the error
        iret

ignore_break:
        iret

no_memory_text:
        db      "Not enough memory.", 13, 10, "$"
