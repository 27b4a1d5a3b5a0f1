/* KEYFEED.COM: one segment from PSP:0100h; the hooks' stack above the zeroed data and the
   program's own stack at the top of the segment. */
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
  __hook_stack_top = ALIGN(__bss_end, 4) + 4096;
  __stack_top = 0xFFFC;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
ASSERT(__hook_stack_top + 2048 <= __stack_top, "the feeder exceeds its 64 KB")
