/* A .COM program: one segment, loaded by DOS at offset 100h behind the PSP. The file holds
   code and data; the zero-initialised data and the stack follow it in the same segment.
   Linked as ELF, which `objcopy -O binary` turns into the file's bytes from 100h on. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = DEFINED(STACK_SIZE) ? STACK_SIZE : 0x1800;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.startup))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.* .data.rel.ro .data.rel.ro.*) }
  /* Read-only texts and tables the program reaches through a far block: the start-up copies
     them there, and the zero-initialised data and the stack then take their place. */
  .far_data : {
    __far_data_start = .;
    KEEP(*(.far_data))
    __far_data_end = .;
  }
  __far_data_paragraphs = (__far_data_end - __far_data_start + 15) / 16;
  __image_end = .;

  .bss __far_data_start (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  . = ALIGN(16);
  __stack_bottom = .;
  . += STACK_SIZE;
  __stack_top = .;
  __segment_paragraphs = (__stack_top + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.group) }
}

/* The start-up's own calls use the top of the stack before the far data is copied away. */
ASSERT(__far_data_end + 0x100 <= __stack_top, "the far data reaches the top of the stack")

/* Offsets and the stack pointer are 16 bits: everything must end below FFFFh. */
ASSERT(__stack_top <= 0xFFF0, "the program does not fit one 64 KB segment: code, data, zero-initialised data and stack together must stay below FFF0h (see the map file for the sizes)")
