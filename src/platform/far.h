// Far data: the one object that lives outside the program's own 64 KB segment on the
// real-mode build (the release image buffer), reached through FS there. On every other
// platform ZU_FAR is empty and the object is ordinary memory.
#pragma once

#if defined(ZU_DOS16)
#define ZU_FAR __attribute__((address_space(257)))
#else
#define ZU_FAR
#endif
