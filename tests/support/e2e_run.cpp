/*
 * Runs one key script against the same program twice, first in the simulator and then in a real
 * tmux terminal, and collects what each showed. Each run has its own drive, so files written by
 * one cannot affect the other. The simulator must go first, because its named snapshots are the
 * screens the terminal run waits for. The script is cut at each snap so that both runs can be
 * matched at the same points.
 */
#include "support/e2e_run.h"

#include <sys/stat.h>

#include <sstream>

#include <gtest/gtest.h>

namespace zu {

E2eDrive::E2eDrive() {
    MakeDirs(drive / "INSTALL");
    CopyFile(PackedRelease(), drive / "INSTALL/ZU-154.EXE");
    chmod((drive / "INSTALL/ZU-154.EXE").c_str(), 0755);
    WriteFile(bin / "QV", "#!/bin/sh\necho \"Q'Varlin started in $(pwd)\"\n");
    chmod((bin / "QV").c_str(), 0755);
}

// Returns pairs of keys and the snapshot name that follows them. The line `"dir" enter wait snap
// list esc` gives {`"dir" enter `, `list`} and then {`esc ` plus a newline, empty}. The last pair
// has an empty name, since no snapshot follows its keys.
std::vector<std::pair<std::string, std::string>> SplitAtSnaps(const std::string& script) {
    std::vector<std::pair<std::string, std::string>> groups;
    std::string keys;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::string code = line.substr(0, line.find('#'));
        // Tokens are split on blanks outside quotes.
        for (size_t i = 0; i < code.size();) {
            if (isspace(static_cast<unsigned char>(code[i]))) {
                i++;
                continue;
            }
            size_t end = i;
            if (code[i] == '"') {
                // A backslash skips the character after it, so an escaped quote does not end the
                // token.
                for (end = i + 1; end < code.size() && code[end] != '"'; end++)
                    if (code[end] == '\\') end++;
                end++;
            } else {
                while (end < code.size() && !isspace(static_cast<unsigned char>(code[end]))) end++;
            }
            std::string token = code.substr(i, end - i);
            i = end;
            // Waits are dropped because the terminal run synchronises on screens instead.
            if (token == "wait") continue;
            if (token == "snap") {
                while (i < code.size() && isspace(static_cast<unsigned char>(code[i]))) i++;
                size_t nameEnd = i;
                while (nameEnd < code.size() && !isspace(static_cast<unsigned char>(code[nameEnd])))
                    nameEnd++;
                groups.push_back({keys, code.substr(i, nameEnd - i)});
                keys.clear();
                i = nameEnd;
                continue;
            }
            keys += token + " ";
        }
        keys += "\n";
    }
    groups.push_back({keys, ""});
    return groups;
}

std::vector<std::string> PlayToSnaps(TmuxTerminal& terminal, const SimRun& sim, const std::string& keys,
                                     bool mono) {
    std::vector<std::string> stops;
    for (const auto& group : SplitAtSnaps(keys)) {
        terminal.SendKeys(group.first);
        // The keys after the last snap are still sent, but there is no screen to wait for.
        if (group.second.empty()) break;
        stops.push_back(terminal.WaitForScreen(sim.Snap(group.second), mono));
    }
    return stops;
}

E2eResult RunInBoth(const E2eOptions& options, E2eDrive& simDrive, E2eDrive& terminalDrive, TempDir& out) {
    E2eResult result;
    if (options.prepare != nullptr) {
        options.prepare(simDrive);
        options.prepare(terminalDrive);
    }
    auto forDrive = [](const std::vector<std::string>& environment, const E2eDrive& drive) {
        std::vector<std::string> adjusted;
        // Each entry is copied, so the placeholder survives in the options for the second drive.
        // Only its first occurrence in an entry is replaced; 7 is its length.
        for (std::string entry : environment) {
            size_t at = entry.find("@DRIVE@");
            if (at != std::string::npos) entry.replace(at, 7, drive.drive.path());
            adjusted.push_back(entry);
        }
        return adjusted;
    };

    SimOptions sim;
    sim.release = simDrive.Host("INSTALL/ZU-154.EXE");
    sim.drives = {{'C', simDrive.drive.path()}};
    sim.cd = "C:\\INSTALL";
    sim.keys = options.keys;
    sim.mono = options.mono;
    sim.args = options.args;
    sim.environment = forDrive(options.environment, simDrive);
    result.sim = RunSim(sim, out.path());

    std::vector<std::string> environment = forDrive(options.environment, terminalDrive);
    environment.push_back("DOS_DRIVES=C=" + terminalDrive.drive.path());
    // The drive's own bin directory comes first, so its QV is found before any installed one.
    environment.push_back("PATH=" + terminalDrive.bin.path() + ":/usr/bin:/bin");
    if (options.mono) environment.push_back("NO_COLOR=1");
    TmuxTerminal terminal(terminalDrive.Install(), environment);
    std::string command = "./ZU-154.EXE";
    for (const auto& a : options.args) command += " " + a;
    terminal.TypeLine(command);
    result.stops = PlayToSnaps(terminal, result.sim, options.keys, options.mono);
    // ADD_FAILURE does not return, so the final screen is still captured after a timeout.
    if (!terminal.WaitForShell()) ADD_FAILURE() << "the program did not end:\n" << terminal.Text();
    if (!options.finalText.empty() && !terminal.WaitForText(options.finalText))
        ADD_FAILURE() << "the terminal never showed " << options.finalText << ":\n" << terminal.Text();
    result.terminalFinal = terminal.Capture(options.mono);
    result.terminalText = terminal.Text();
    return result;
}

}  // namespace zu
