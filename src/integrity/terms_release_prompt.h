// The terms agreement and the prompt for the directory of the release ZIP.
#pragma once

void AskTermsAndReleaseDir();
