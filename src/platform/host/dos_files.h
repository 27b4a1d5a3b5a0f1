// What a fresh DOS world takes back from the file services: the open handles and the
// directory searches (at DosWorldInit).
#pragma once

// Closes every open handle, as DOS does when a program ends.
void DosCloseAllHandles();
// Forgets every directory search: a DTA filled before goes on with "no more files".
void DosForgetSearches();
