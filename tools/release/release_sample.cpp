#include "release_sample.h"

#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include "release_layout.h"

static const char* const kWords[] = {
    "modem",  "baud",    "dial",    "carrier", "node",    "mail",   "echo",    "packet",
    "serial", "port",    "fossil",  "driver",  "script",  "host",   "remote",  "link",
    "session", "buffer", "transfer", "protocol", "zmodem", "ymodem", "xmodem", "kermit",
    "answer", "hangup",  "connect", "busy",    "retry",   "queue",  "area",    "file",
    "config", "setup",   "phone",   "number",  "terminal", "screen", "colour", "keyboard",
    "help",   "index",   "topic",   "list",    "upload",  "download", "net",   "zone",
};
const int kWordCount = sizeof kWords / sizeof kWords[0];
const size_t kLineWidth = 72;

// A small linear congruential generator, seeded per entry so every file differs.
static uint32_t NextRandom(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 16;
}

std::string SampleContent(int k) {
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

int SampleCommand(const char* dir) {
    mkdir(dir, 0755);  // made when missing; an existing folder is used as it is
    for (int k = 1; k <= kEntryCount; k++) {
        std::string path = std::string(dir) + "/" + EntryFileName(k);
        FILE* file = fopen(path.c_str(), "wb");
        std::string content = SampleContent(k);
        bool written = file != nullptr && fwrite(content.data(), 1, content.size(), file) == content.size();
        if (file != nullptr && fclose(file) != 0) written = false;
        if (!written) {
            fprintf(stderr, "sample: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
