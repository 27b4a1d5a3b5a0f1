// The prompt for the installation directory: made if needed, proved writable, made
// current and checked for space; tells a new installation from an upgrade.
#pragma once
#include "platform/runtime/text.h"

// '0' new installation, '1' upgrade; does not return on Esc or too little disk space.
char AskInstallDir();
// True when a file can be created in the directory; leaves nothing behind.
bool DirWritable(const Text& directory);
// Upper case, without trailing blanks and underscores, and without one trailing backslash
// unless the text is a root ("\", "C:\"), which keeps its backslash; both prompts use it.
Text NormaliseDirectory(Text directory);
// Makes the directory current: a leading "X:" selects drive X (and a bare "X:" stops
// there), then the directory changes to the text. Failures change nothing further.
void EnterDirectory(const Text& directory);
// Makes InstallDir when it cannot be written yet. True when it can be written; false,
// with the refusal on the message line, when it still cannot. A made directory blanks
// the message line.
bool PrepareInstallDir();
