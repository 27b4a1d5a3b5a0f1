// The installation screen: on an upgrade the configuration is exported and backed up
// first; then the mode line and the progress box with the empty bar.
#pragma once
#include "platform/runtime/text.h"

void ShowInstallScreen();
// Runs the backup command through the command interpreter with no archive of that name
// present; an earlier archive is kept unless the backup made a new one.
void BackupFiles(const Text& archive, const Text& fileList);
