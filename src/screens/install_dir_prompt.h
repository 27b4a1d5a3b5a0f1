// The prompt for the installation directory: made if needed, proved writable, made
// current and checked for space; tells a new installation from an upgrade.
#pragma once
#include "platform/runtime/text.h"

// '0' new installation, '1' upgrade; does not return on Esc or too little disk space.
char AskInstallDir();
// True when a file can be created in the directory; leaves nothing behind.
bool DirWritable(Text directory);
