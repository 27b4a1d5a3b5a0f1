/* WATCH.COM: one segment from PSP:0100h, the resident hooks first; its stack below 4 KB
   while it runs, so that it can paint the memory above, given up with the rest when it
   stays resident. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

SECTIONS
{
  .text 0x100 : {
    *(.text.start)
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  __stack_top = 0x0FFC;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
ASSERT(__bss_end + 1024 <= __stack_top, "WATCH.COM outgrows its 4 KB")
