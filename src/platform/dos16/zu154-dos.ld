/* The real-mode program as a relocation-free MZ file. Addresses are offsets in the PSP's
   segment, which holds code, data, zeroed data, the copied environment and the stack
   (CS = DS = ES = SS); the image buffer has the segment after it to itself (FS). The
   header says so: CS and SS FFF0h lift the load segment back to the PSP, and the memory
   asked for is exactly these two segments, so that the rest stays free for EXEC. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

stack_reserve = 6144;           /* twice the deepest stack measured, with room to spare */
environment_least = 512;        /* the copied environment never gets less room */
near_end = 0x10000;
stack_top = near_end - 4;

SECTIONS
{
  /* First, so that no later rule takes the image buffer: at offset 0 of the far segment. */
  .far 0 (NOLOAD) : { *(.bss.ImageBuffer) }
  __far_end = SIZEOF(.far);

  /* Its 32 bytes end where DOS puts the first loaded byte: PSP:0100h. */
  INCLUDE mz_header.ld

  /* The entries' key bytes at file offset 432 (src/container/release_keys.h), as in the
     Linux stub: 0290h, the header's 32 bytes lying at 00E0h. */
  .text 0x100 : {
    *(.text.start)
    ASSERT(. <= 0x290, "the start-up code reaches the entries' key bytes");
    . = 0x290;
    KEEP(*(.zu_keys))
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
  CopiedEnvironment = ALIGN(2);
  __env_limit = near_end - stack_reserve;
  __stack_top = stack_top;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.ctors*) }
}

file_bytes = image_end - 0xE0;
load_paragraphs = (image_end - 0x100 + 15) / 16;
far_paragraphs = (__far_end + 15) / 16;
extra_paragraphs = 0x1000 - 0x10 - load_paragraphs + far_paragraphs;

ASSERT(__bss_end + environment_least <= __env_limit, "code, data and stack exceed the near 64 KB")
ASSERT(__far_end <= 0x10000, "the far data exceeds one segment")
ASSERT(SIZEOF(.far) > 0, "the image buffer is missing from the far segment")
