// What DOS says about a host file: its attribute byte (read-only from the owner's write
// bit, hidden and system from the user.DOSATTRIB extended attribute, archive on every
// file), its DOS date and time words, and the DOS error code for a host errno.
#pragma once
#include <stdint.h>
#include <sys/stat.h>
#include <time.h>

uint8_t DosAttributesOf(const char* hostPath, const struct stat* st);
bool DosIsReadOnly(const struct stat* st);
// Sets read-only, hidden and system; 0 or the DOS error code.
uint16_t DosApplyAttributes(const char* hostPath, const struct stat* st, uint8_t attributes);
// The DOS time and date words of a host time, as local time (1980 at the earliest).
void DosStampOf(time_t when, uint16_t* time, uint16_t* date);
time_t DosTimeOfStamp(uint16_t time, uint16_t date);
uint16_t DosErrorOfErrno(int error);
