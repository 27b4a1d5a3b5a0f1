#include "release_sample.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "release_layout.h"
#include "sample_programs.h"
#include "tool_file.h"

namespace {
const char* const kWords[] = {
    "modem",   "baud",   "dial",     "carrier",  "node",     "mail",     "echo",   "packet",
    "serial",  "port",   "fossil",   "driver",   "script",   "host",     "remote", "link",
    "session", "buffer", "transfer", "protocol", "zmodem",   "ymodem",   "xmodem", "kermit",
    "answer",  "hangup", "connect",  "busy",     "retry",    "queue",    "area",   "file",
    "config",  "setup",  "phone",    "number",   "terminal", "screen",   "colour", "keyboard",
    "help",    "index",  "topic",    "list",     "upload",   "download", "net",    "zone",
};
}  // namespace
const int kWordCount = sizeof kWords / sizeof kWords[0];
const size_t kLineWidth = 72;

namespace {
// A small linear congruential generator, seeded per entry so every file differs.
uint32_t NextRandom(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 16;
}

// Text of the entry's exact size, seeded by k.
std::string FillerContent(int k) {
    size_t size = static_cast<size_t>(kEntryTableSizes[k - 1]);
    std::string text = "Q'Varlin 1.54 sample entry " + std::to_string(k) + ": " + EntryFileName(k) + "\r\n";
    uint32_t state = 0x5EED0000u + static_cast<uint32_t>(k);
    std::string line;
    while (text.size() < size) {
        std::string word = kWords[NextRandom(state) % kWordCount];
        if (!line.empty() && line.size() + 1 + word.size() > kLineWidth) {
            text += line + "\r\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    text.resize(size);
    return text;
}

// The entries that are small DOS programs of our own (built from tools/sample_programs and
// embedded in this tool), or nullptr; their filler follows them as padding up to the
// entry's size.
const SampleProgram* ProgramEntry(const std::string& name) {
    for (const SampleProgram& program : kSamplePrograms)
        if (name == program.name) return &program;
    return nullptr;
}
}  // namespace

bool SampleContent(int k, std::string* content, std::string* reason) {
    *content = FillerContent(k);
    std::string name = EntryFileName(k);
    const SampleProgram* program = ProgramEntry(name);
    if (program == nullptr) return true;
    if (program->size > content->size()) {
        *reason =
            name + ": the program is larger than the entry's " + std::to_string(content->size()) + " bytes";
        return false;
    }
    content->replace(0, program->size, reinterpret_cast<const char*>(program->bytes), program->size);
    return true;
}

namespace {
// The mode a new file gets, as the process's file mode mask leaves it.
const mode_t kFileMode = 0666;
mode_t Umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}
}  // namespace

int SampleCommand(const char* dir) {
    mkdir(dir, 0755);  // made when missing; an existing folder is used as it is
    for (int k = 1; k <= kEntryCount; k++) {
        std::string path = std::string(dir) + "/" + EntryFileName(k);
        std::string content, reason;
        if (!SampleContent(k, &content, &reason)) {
            fprintf(stderr, "zu154-release sample: %s\n", reason.c_str());
            return 1;
        }
        // Each file replaces one there only once whole.
        ReplacementFile file;
        bool written = BeginReplacement(path.c_str(), kFileMode & ~Umask(), &file, &reason);
        if (written && !WriteToolFileAt(file.file, 0, content.data(), content.size())) {
            reason = strerror(errno);
            AbandonReplacement(&file);
            written = false;
        }
        if (!written || !CommitReplacement(&file, &reason)) {
            fprintf(stderr, "zu154-release sample: cannot write %s: %s\n", path.c_str(), reason.c_str());
            return 1;
        }
    }
    return 0;
}
