// What DOS says about a host file: its attribute byte (read-only from the owner's write
// bit, hidden and system from the user.DOSATTRIB extended attribute, archive on every
// file) and its DOS date and time words.
#pragma once
#include <stdint.h>
#include <sys/stat.h>
#include <time.h>

// fd is the file opened (O_PATH will do) and st what fstat says of it.
uint8_t DosAttributesOf(int fd, const struct stat* st);
// The same of what `relative` names in the drive (links inside it followed): 0 or the DOS
// error code.
uint16_t DosAttributesAt(int drive, const char* relative, struct stat* st, uint8_t* attributes);
bool DosIsReadOnly(const struct stat* st);
// Sets read-only, hidden and system; 0 or the DOS error code.
uint16_t DosApplyAttributes(int fd, const struct stat* st, uint8_t attributes);
// The DOS time and date words of a host time, as local time (1980 at the earliest).
void DosStampOf(time_t when, uint16_t* time, uint16_t* date);
time_t DosTimeOfStamp(uint16_t time, uint16_t date);
