#include "screen/text_helpers.h"

namespace {
const uint8_t kUnderscore = '_';
}  // namespace

Text StripBlanks(const Text& text) {
    Text result;
    result.length = 0;
    for (int i = 0; i < text.length; i++)
        if (text.chars[i] > kBlank) result.chars[result.length++] = text.chars[i];
    return result;
}

Text UpperCase(const Text& text) {
    Text result = text;
    for (int i = 0; i < result.length; i++)
        if (result.chars[i] >= 'a' && result.chars[i] <= 'z') result.chars[i] = result.chars[i] - 'a' + 'A';
    return result;
}

bool IsPadding(uint8_t c) { return c == kBlank || c == kUnderscore; }

Text TrimTrailing(const Text& text) {
    Text result = text;
    while (result.length > 0 && IsPadding(result.chars[result.length - 1])) result.length--;
    return result;
}

Text Replicate(uint8_t character, int count) {
    Text result;
    result.length = 0;
    // Without this clamp the one-byte length could never reach a larger count and the loop would
    // not end.
    if (count > 255) count = 255;
    while (result.length < count) result.chars[result.length++] = character;
    return result;
}

Text FitToWidth(const Text& text, int width) {
    if (width < 0) width = 0;
    if (width > 255) width = 255;
    if (text.length < width) return Concat(text, Replicate(kBlank, width - text.length));
    Text result = text;
    result.length = static_cast<uint8_t>(width);
    return result;
}

// Texts that are empty or start with a blank or control character are not centred:
// no caller passes one, and leaving them alone cannot lose a character.
Text CentreText(const Text& text) {
    if (text.length == 0 || text.chars[0] <= kBlank) return text;
    // The loop needs no lower bound: the first character is known to be above a blank.
    int lastVisible = text.length;
    while (text.chars[lastVisible - 1] == kBlank) lastVisible--;
    int trailing = text.length - lastVisible;
    // Ten cells holding ABC and 7 blanks give trailing = 7 and pad = 4, so 4 blanks stand on the
    // left and 3 on the right.
    int pad = (trailing + 1) / 2;
    Text result = Replicate(kBlank, text.length);
    for (int i = 0; i < lastVisible; i++) result.chars[pad + i] = text.chars[i];
    return result;
}
