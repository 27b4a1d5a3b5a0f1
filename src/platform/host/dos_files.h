// What a fresh DOS world takes back from the file services: the open handles, the
// directory searches and a write fault set for a test (at DosWorldInit).
#pragma once

// Closes every open handle, as DOS does when a program ends.
void DosCloseAllHandles();
// Forgets every directory search: a DTA filled before goes on with "no more files".
void DosForgetSearches();
// Forgets a write fault and a close fault set for a test, and flushes at close again.
void DosClearWriteFault();
