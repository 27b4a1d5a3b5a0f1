// How a host program sets up the DOS world and the PC before the installer starts, and
// the hooks each backend (terminal, scripted console, unit-test stand-in) supplies.
#pragma once
#include <stdint.h>

// ---- The DOS world over the host file system ------------------------------------------

// Drive map in DOS_DRIVES form ("C=/srv/dos;D=/mnt/cd"); null or empty means "C=/".
// The starting drive and directories follow from the host working directory. A map that
// is set must be valid: entries LETTER=FOLDER separated by ';' (one ';' may end the map),
// the letter A to Z in either case and once only, the folder existing, no blank around an
// entry. Null for a valid map; else nothing is mapped, and the result is one line (without
// a line end) naming DOS_DRIVES and the faulty entry.
const char* DosWorldInit(const char* driveMap);
// Makes a DOS path (such as C:\INSTALL) the current drive and directory; false when
// it does not exist.
bool DosWorldSetCurrent(const char* dosPath);
// The free space a drive reports, in bytes (as `--free` asks); replaces the statvfs figure.
// An amount DOS cannot say (below) is lowered to the nearest one it can.
void DosWorldSetFreeBytes(char driveLetter, uint32_t bytes);
// Whether DOS's free-space figure (sectors per cluster x bytes per sector x free clusters,
// each at most 65,535, and at most 65,535 clusters of 32,768 bytes in all) says exactly
// bytes; when not, the nearest amounts it says below and above (above 0 when none is).
bool DosWorldFreeBytesExact(uint32_t bytes, uint32_t* below, uint32_t* above);
// The host file the program runs from; DosProgramPath is it seen through the drive map.
// Null when a mapped drive holds it; else a line (without a line end) saying that it lies
// outside every drive of DOS_DRIVES.
const char* DosWorldSetProgramFile(const char* hostPath);
// The words of the command line, joined by blanks into the PSP command tail.
void DosWorldSetCommandLine(int count, char** words);
// The host path of a DOS path (for tools and tests); false when no drive maps it.
bool DosWorldHostPath(const char* dosPath, char* hostPath, int size);
// Test hook: the write to a file numbered nth from now on (1 = the next) goes wrong: only
// `written` of its bytes reach the file, and hostErrno (ENOSPC, EIO, EFBIG; 0 for a plain
// short count) is what stopped it. With lasting, every later write fails the same way with
// nothing written (a full disk stays full). nth 0 turns it off. Writes of 0 bytes, which
// set the end of the file, are not counted.
void DosWorldSetWriteFault(int nth, int hostErrno, uint16_t written, bool lasting);
// Test hook: the close of a changed file (written, created or stamped) numbered nth from now
// on (1 = the next) fails with hostErrno (EIO, ENOSPC, EDQUOT: what NFS or a disk quota
// reports there), after the file is closed. nth 0 turns it off.
void DosWorldSetCloseFault(int nth, int hostErrno);
// Test hook for measuring: with off, a close and a rename no longer flush the host's caches
// to the disk (fsync of the file and its folder). On at DosWorldInit.
void DosWorldSetDurableWrites(bool on);
// Test hook: names are resolved as on a kernel without openat2, one component at a time
// with every symbolic link refused. DosWorldInit turns it off.
void DosWorldResolveWithoutOpenat2(bool on);

// ---- The PC -------------------------------------------------------------------------

// Equipment word: 80x25 monochrome when set, else 80x25 colour. Call it first: it puts the
// PC in its start state (blank cells in attribute 07h, cursor at 0,0 in the normal shape,
// empty keyboard, nothing typed).
void PcMachineInit(bool monochrome);
// As PcMachineInit, with this equipment word: its bits 5-4 choose the adapter as
// DetectDisplay reads them (11b monochrome at B000h, any other value colour at B800h).
void PcMachineInitEquipment(uint16_t equipmentWord);
// Typed keystrokes wait here until the 16-keystroke buffer has room.
void PcMachineType(uint16_t keystroke);
// Keystrokes typed but not yet in the buffer, and in the buffer.
int PcMachinePendingCount();
int PcMachineBufferCount();
uint16_t PcMachineBufferAt(int index);
// The segment the adapter shows, and the cursor as the adapter shows it.
uint16_t PcMachineActiveSegment();
bool PcMachineCursorShown();
// True once the program has drawn a screen (set the cursor shape or waited for a key).
bool PcMachineScreenDrawn();
// How often the speaker has beeped since PcMachineInit.
int PcMachineBeepCount();

// ---- The terminal backend -------------------------------------------------------------

// Takes over the terminal (raw mode, signals, restore at every end) and sets up the PC:
// monochrome when NO_COLOR is set and not empty or the terminal has fewer than 8 colours.
void TerminalStart();

// ---- Hooks each backend supplies ------------------------------------------------------

// The program waits for a key and none is typed: show the screen and bring in input
// (type it with PcMachineType). Called repeatedly while the wait lasts.
void BackendAwaitInput();
// Bring in any input already there without waiting (called on every keyboard poll).
void BackendPollInput();
// Video memory or the cursor changed while the program works.
void BackendScreenChanged();
// An outside program is about to run / has ended: hand over and take back the terminal.
void BackendExecBegin();
void BackendExecEnd();
// The program ends with this exit code: restore and report, before the process exits.
void BackendShutdown(uint8_t code);

// ---- The headless backend (release tool, unit tests) -------------------------------------

// Called when an outside program is about to run, when set; lets a test look at the
// screen at that moment.
extern void (*HeadlessExecObserver)();
