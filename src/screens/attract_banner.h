// The attract screen with its banner panel: the first screen of every run.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

void ShowAttractScreen();
void ShowBanner();
// Banner row k (1 to 7), unmasked.
Text BannerRow(int k);
Text UnmaskText(Text stored, uint8_t mask);
