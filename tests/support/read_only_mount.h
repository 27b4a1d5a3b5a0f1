// Read-only folders for tests of a read-only medium (a CD), and small file systems for tests
// of a full disk: a folder bind-mounted read-only over itself, or a small tmpfs mounted over
// it, in a private mount namespace of a child process, so that nothing outside that process
// sees the mount and it goes when the process ends. As root the namespace is
// a mount namespace alone; any other user gets a user namespace of its own around it.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

namespace zu {

// For a child process just forked: enters a private mount namespace and mounts each folder
// read-only over itself. Empty on success, else the step the machine refused and why.
std::string EnterReadOnlyMounts(const std::vector<std::string>& folders);

// Runs body in a child process that sees the folders read-only; true with the text body
// returned, or false with what went wrong (the mounts refused, the child ended abnormally).
bool RunWithReadOnlyMounts(const std::vector<std::string>& folders, const std::function<std::string()>& body,
                           std::string* text);

// For a child process just forked: enters a private mount namespace and mounts a new tmpfs
// of the given size over folder, with a copy of what the folder held: a small disk that
// fills up. Empty on success, else the step the machine refused and why.
std::string EnterSmallFileSystem(const std::string& folder, uint64_t bytes);

// Runs body in a child process that sees folder as such a small file system; as
// RunWithReadOnlyMounts otherwise.
bool RunWithSmallFileSystem(const std::string& folder, uint64_t bytes,
                            const std::function<std::string()>& body, std::string* text);

// Empty when this machine lets a test mount a small file system (tried once); else why
// not, for GTEST_SKIP.
const std::string& SmallFileSystemRefusal();

// Empty when this machine lets a test mount a folder read-only (tried once: a write there
// must fail with EROFS); else why not, for GTEST_SKIP.
const std::string& ReadOnlyMountRefusal();

}  // namespace zu
