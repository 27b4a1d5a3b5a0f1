// The attract screen with its banner panel: the first screen of every run.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

void ShowAttractScreen();
// The attract screen without the banner and the wait: the cleared screen with the filler
// words in random colours and the prompt on the last row, cursor hidden.
void DrawAttractFiller();
void ShowBanner();
// Banner row k (1 to 7), unmasked.
Text BannerRow(int k);
Text UnmaskText(Text stored, uint8_t mask);
// The next colour number of the filler's generator, 0 to 15 with equal chances; the
// generator starts from the same state on every run.
uint8_t RandomColour();
