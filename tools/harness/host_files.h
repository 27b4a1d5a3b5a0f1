// The host files of a DOS runner's run (zu154-dosbox, zu154-qemu): read, written and copied
// whole, a host file on one of the run's drives named as DOS names it, and a drive's folder
// on a read-only file system told apart.
#pragma once
#include <stddef.h>

#include <string>

#include "tools/harness/console_options.h"

// The bytes of path; empty when it cannot be opened (a log or report not written yet).
std::string ReadWholeFile(const std::string& path);
// Writes size bytes as the whole of path; one that cannot be written is a setup error.
void WriteWholeFile(const std::string& path, const void* data, size_t size);
// Copies from, whole, to to; a file that cannot be opened or written is a setup error.
void CopyWholeFile(const std::string& from, const std::string& to);

// relative, a host path below a drive's folder, as a DOS path on drive letter.
std::string DosPathBelow(char letter, const std::string& relative);
// The DOS path of file when one of the options' drives holds it; empty otherwise.
std::string DosPathOf(const HarnessOptions& options, const std::string& file);

// Whether folder lies on a read-only file system (zu154-dosbox mounts it as a CD-ROM,
// zu154-qemu refuses it).
bool OnReadOnlyFileSystem(const std::string& folder);
