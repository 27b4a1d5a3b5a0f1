/* A stand-in program of the sample release as a relocation-free MZ file: one segment from
   PSP:0100h holding code, data, zeroed data and the stack (CS = DS = ES = SS = PSP). The
   header's CS and SS FFF0h lift the load segment back to the PSP; the memory asked for
   ends at the top of that segment. Bytes after the image (the sample's padding) are not
   loaded. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

near_end = 0x10000;
stack_top = near_end - 4;

SECTIONS
{
  /* Its 32 bytes end where DOS puts the first loaded byte: PSP:0100h. */
  INCLUDE mz_header.ld

  .text 0x100 : {
    *(.text.start)
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  image_end = .;

  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  __stack_top = stack_top;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.ctors*) }
}

file_bytes = image_end - 0xE0;
load_paragraphs = (image_end - 0x100 + 15) / 16;
extra_paragraphs = 0x1000 - 0x10 - load_paragraphs;

ASSERT(__bss_end + 4096 <= __stack_top, "code, data and stack exceed the near 64 KB")
