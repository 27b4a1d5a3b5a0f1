/* The 32-byte header of a relocation-free MZ file whose image is loaded at PSP:0100h, for
   the link scripts that INCLUDE it inside SECTIONS. They define file_bytes (header and
   image), extra_paragraphs (the memory asked for after the image) and stack_top; CS and
   SS FFF0h lift the load segment back to the PSP. */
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
