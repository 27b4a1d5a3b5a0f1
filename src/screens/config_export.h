// The installation screen: on an upgrade the configuration is exported and backed up
// first; then the mode line and the progress box with the empty bar.
#pragma once
#include "platform/runtime/text.h"

void ShowInstallScreen();
// Deletes the archive, then runs the backup command through the command interpreter.
void BackupFiles(const Text& archive, const Text& fileList);
