/* Added to the default link of the stub (INSERT keeps the default layout): the sections
   nothing reads at run time go, and with them their program headers. The ABI note and the
   GNU property note (x86 baseline only: nothing for the kernel to switch on), the start
   files' unwind tables (nothing unwinds), and the compilers' version strings. */
SECTIONS {
  /DISCARD/ : { *(.note.ABI-tag) *(.note.gnu.property) *(.eh_frame) *(.comment) }
}
INSERT BEFORE .interp;

/* The entries' key bytes, after the program interpreter's name, the first section after
   the ELF and program headers: at file offset 432, where the installer and the release
   tool read them (src/container/release_keys.h). */
SECTIONS {
  .zu_keys : { KEEP(*(.zu_keys)) }
}
INSERT AFTER .interp;
