// The names of the directories the DOS world last looked names up in, kept so that a
// case-blind look-up need not read the directory again. A listing stays right while only
// the DOS world changes the directory: a create or make-directory adds its name, a delete
// drops it, and a rename drops every listing, as do an exec (the program may change
// anything), a keystroke read (the user may have changed anything while the program
// waited), and a name found listed that is gone, or found unlisted that is there.
#pragma once
#include <sys/stat.h>

// The host name in the directory relative (as DosPath::relative) of the drive that the
// DOS name stands for into found: the exact name when the directory has it, else the
// first (by byte order) that equals it ignoring case. False, with the name as given in
// found, when none does or the directory cannot be read.
bool DosListedName(int drive, const char* relative, const char* name, char* found);
// The kept stat of the directory relative of the drive, taken when its listing was read:
// true when it is kept (the directory exists, is below the drive and is a directory).
bool DosListedDirectory(int drive, const char* relative, struct stat* st);
// The DOS world has just made relative's last name, which was not there.
void DosListingsNoteMade(int drive, const char* relative);
// The DOS world has just deleted relative's last name.
void DosListingsNoteRemoved(int drive, const char* relative);
// Forgets every listing.
void DosForgetListings();
