// A client of QEMU's machine protocol (QMP) on a Unix socket: the commands zu154-qemu
// sends, each waiting for QEMU's answer.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct QmpClient {
    int socket = -1;
    std::string received;  // read and not yet taken
    std::string scratch;   // a host file for the memory QEMU saves
};

// Connects, waiting up to timeoutMs for QEMU to open the socket, and leaves the greeting
// behind; false when QEMU did not answer.
bool QmpConnect(QmpClient* client, const std::string& socketPath, const std::string& scratchFile,
                int timeoutMs);
// Sends one command (a JSON object) and returns QEMU's answer line; events are skipped.
// Empty when the connection ended.
std::string QmpCommand(QmpClient* client, const std::string& command);
// count bytes of the guest's physical memory from address; empty when QEMU failed.
std::string QmpReadMemory(QmpClient* client, uint32_t address, uint32_t count);
// Presses the keys of the chord in order, holds them holdMs and lets them go in reverse.
bool QmpSendKeys(QmpClient* client, const std::vector<std::string>& chord, int holdMs);
void QmpClose(QmpClient* client);
