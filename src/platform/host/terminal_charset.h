// What the terminal is drawn with: UTF-8 where the locale's character set is UTF-8, else
// the line-drawing set of its terminfo entry (acsc, smacs, rmacs) and ASCII.
#pragma once
#include "platform/host/pc_render.h"

// Whether the character set of the locale the environment names (the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty) is UTF-8, as its name says after the dot
// ("en_US.UTF-8", "C.utf8"); the name is what the terminal was set up for, whether or not
// the locale is installed. The program's own locale stays "C".
bool LocaleIsUtf8();
// The line-drawing set of the terminfo entry of term into charset (left empty when no
// entry is found, or it lacks acsc, smacs or rmacs), searched in $TERMINFO when it is set,
// else in the system's folders: /etc/terminfo, /lib/terminfo, /usr/share/terminfo.
void TerminfoLineDrawing(const char* term, RenderCharset* charset);
// The charset for this terminal and locale.
void TerminalCharsetFind(const char* term, RenderCharset* charset);
