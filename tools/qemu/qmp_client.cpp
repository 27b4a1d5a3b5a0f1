// QMP over a Unix socket: one JSON object a line each way.
#include "tools/qemu/qmp_client.h"

#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace {

// The limit for one wait in ReadLine, which starts anew after each chunk of a line that comes in
// pieces.
const int kAnswerTimeoutMs = 10000;

void SleepMs(int ms) {
    struct timespec step = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&step, nullptr);
}

// The next line QEMU sent; empty when none came in time.
std::string ReadLine(QmpClient* client) {
    // One read may bring several lines or part of one, so what follows the newline stays in
    // received for the next call.
    for (;;) {
        size_t end = client->received.find('\n');
        if (end != std::string::npos) {
            std::string line = client->received.substr(0, end);
            client->received.erase(0, end + 1);
            return line;
        }
        struct pollfd wait = {client->socket, POLLIN, 0};
        // A timeout, a failed poll, a failed read and a closed connection all look alike to the
        // caller: an empty line.
        if (poll(&wait, 1, kAnswerTimeoutMs) <= 0) return "";
        char chunk[4096];
        ssize_t count = read(client->socket, chunk, sizeof chunk);
        if (count <= 0) return "";
        client->received.append(chunk, static_cast<size_t>(count));
    }
}

bool SendAll(int socket, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t count = write(socket, text.data() + sent, text.size() - sent);
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

// A text test, not a parse: QMP answers a command that worked with a "return" member and one that
// failed with "error". An empty answer counts as failure.
bool Succeeded(const std::string& answer) { return answer.find("\"return\"") != std::string::npos; }

}  // namespace

bool QmpConnect(QmpClient* client, const std::string& socketPath, const std::string& scratchFile,
                int timeoutMs) {
    client->scratch = scratchFile;
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too, so a path of exactly the array's size is refused.
    if (socketPath.size() >= sizeof address.sun_path) return false;
    memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Only the sleeps are counted, 10 ms a try: a timeoutMs of 1000 gives up to 100 tries, and 0
    // gives none. Each try takes a new socket.
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0) {
            // QmpCommand needs the socket here, and QEMU takes no other command before
            // qmp_capabilities. When the handshake fails the socket stays set, for QmpClose to
            // close.
            client->socket = fd;
            if (ReadLine(client).find("\"QMP\"") == std::string::npos) return false;
            return Succeeded(QmpCommand(client, "{\"execute\":\"qmp_capabilities\"}"));
        }
        close(fd);
        SleepMs(10);
    }
    return false;
}

std::string QmpCommand(QmpClient* client, const std::string& command) {
    if (client->socket < 0 || !SendAll(client->socket, command + "\n")) return "";
    for (;;) {
        std::string line = ReadLine(client);
        if (line.empty() || line.find("\"event\"") == std::string::npos) return line;
    }
}

std::string QmpReadMemory(QmpClient* client, uint32_t address, uint32_t count) {
    std::string command = "{\"execute\":\"pmemsave\",\"arguments\":{\"val\":" + std::to_string(address) +
                          ",\"size\":" + std::to_string(count) + ",\"filename\":\"" + client->scratch +
                          "\"}}";
    // QEMU writes the scratch file itself and then answers, so the file is opened only after a
    // "return". Both processes must see the same path.
    if (!Succeeded(QmpCommand(client, command))) return "";
    FILE* file = fopen(client->scratch.c_str(), "rb");
    if (file == nullptr) return "";
    std::string bytes(count, '\0');
    size_t got = fread(&bytes[0], 1, count, file);
    fclose(file);
    // A file shorter than count gives an empty string, not the part that was read.
    return got == count ? bytes : "";
}

bool QmpSendKeys(QmpClient* client, const std::vector<std::string>& chord, int holdMs) {
    std::string keys;
    for (const std::string& key : chord)
        keys += (keys.empty() ? "" : ",") + std::string("{\"type\":\"qcode\",\"data\":\"") + key + "\"}";
    return Succeeded(QmpCommand(client, "{\"execute\":\"send-key\",\"arguments\":{\"keys\":[" + keys +
                                            "],\"hold-time\":" + std::to_string(holdMs) + "}}"));
}

void QmpClose(QmpClient* client) {
    if (client->socket >= 0) close(client->socket);
    client->socket = -1;
}
