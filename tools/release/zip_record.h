// The integrity record of the release ZIP: writing it into the archive's comment and
// running the installer's own test on an archive.
#pragma once

// stamp ZIP: 0 on success, else a message and a non-zero exit code.
int StampCommand(const char* zipPath);
// verify ZIP: 0 when the archive passes the test.
int VerifyCommand(const char* zipPath);
