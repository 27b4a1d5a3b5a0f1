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
  .header 0xE0 : {
    SHORT(0x5A4D)                                   /* "MZ" */
    SHORT(file_bytes % 512)                         /* bytes in the last page */
    SHORT((file_bytes + 511) / 512)                 /* pages */
    SHORT(0)                                        /* relocations */
    SHORT(2)                                        /* header paragraphs */
    SHORT(extra_paragraphs)                         /* least memory after the image */
    SHORT(extra_paragraphs)                         /* most memory: the same */
    SHORT(0xFFF0)                                   /* SS */
    SHORT(stack_top)                                /* SP */
    SHORT(0)                                        /* checksum */
    SHORT(_start)                                   /* IP */
    SHORT(0xFFF0)                                   /* CS */
    SHORT(0x1C)                                     /* relocation table */
    SHORT(0)                                        /* overlay */
    LONG(0)
  }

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
