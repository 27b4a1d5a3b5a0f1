// Key script tokens: "text" with \" and \\, <Name> and <NNN> keys, wait, snap NAME,
// '#' comments. Text outside ASCII is UTF-8 and types its code page 437 code, so the
// notation writes a typed character 128 to 255 as its glyph inside quotes: <NNN> from
// 128 on is an extended key.
#include "tools/harness/key_script.h"

#include <string.h>

#include "platform/host/pc_cp437.h"

namespace {

struct NamedKey {
    const char* name;
    uint16_t keystroke;  // scan code << 8 | character
};

// Keys by name. The notation writes a keystroke with the first name that has it, so a
// name meant for writing stands before its aliases (<Backspace> before <BS> and
// <Ctrl-H>). F11 and F12 have scan codes from 128 on, which the program reads as key
// code 0.
const NamedKey kNamedKeys[] = {
    {"Enter", 13},    {"Esc", 27},      {"Backspace", 8},  {"BS", 8},         {"Tab", 9},
    {"F1", 0x3B00},   {"F2", 0x3C00},   {"F3", 0x3D00},    {"F4", 0x3E00},    {"F5", 0x3F00},
    {"F6", 0x4000},   {"F7", 0x4100},   {"F8", 0x4200},    {"F9", 0x4300},    {"F10", 0x4400},
    {"F11", 0x8500},  {"F12", 0x8600},  {"Home", 0x4700},  {"End", 0x4F00},   {"Up", 0x4800},
    {"Down", 0x5000}, {"Left", 0x4B00}, {"Right", 0x4D00}, {"PgUp", 0x4900},  {"PgDn", 0x5100},
    {"Ins", 0x5200},  {"Del", 0x5300},  {"Ctrl-A", 1},     {"Ctrl-B", 2},     {"Ctrl-C", 3},
    {"Ctrl-D", 4},    {"Ctrl-E", 5},    {"Ctrl-F", 6},     {"Ctrl-G", 7},     {"Ctrl-H", 8},
    {"Ctrl-I", 9},    {"Ctrl-J", 10},   {"Ctrl-K", 11},    {"Ctrl-L", 12},    {"Ctrl-M", 13},
    {"Ctrl-N", 14},   {"Ctrl-O", 15},   {"Ctrl-P", 16},    {"Ctrl-Q", 17},    {"Ctrl-R", 18},
    {"Ctrl-S", 19},   {"Ctrl-T", 20},   {"Ctrl-U", 21},    {"Ctrl-V", 22},    {"Ctrl-W", 23},
    {"Ctrl-X", 24},   {"Ctrl-Y", 25},   {"Ctrl-Z", 26},    {"Ctrl-Break", 0},
};
const int kNamedKeyCount = sizeof(kNamedKeys) / sizeof(kNamedKeys[0]);

const uint8_t kFirstExtendedCode = 128;
const uint8_t kFirstPrintable = 32;
const uint8_t kDeleteCode = 127;
const int kMaxCodeDigits = 3;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool AtTokenEnd(const KeyScriptReader* r) {
    return r->pos >= r->length || IsBlank(r->text[r->pos]) || r->text[r->pos] == '#';
}

void SkipBlanksAndComments(KeyScriptReader* r) {
    while (r->pos < r->length) {
        char c = r->text[r->pos];
        if (c == '\n') r->line++;
        if (c == '#') {
            while (r->pos < r->length && r->text[r->pos] != '\n') r->pos++;
        } else if (IsBlank(c)) {
            r->pos++;
        } else {
            return;
        }
    }
}

void CopyCut(const char* from, size_t count, char* out) {
    if (count > static_cast<size_t>(kKeyScriptNameMax - 1)) count = kKeyScriptNameMax - 1;
    memcpy(out, from, count);
    out[count] = 0;
}

KeyScriptStep Step(KeyScriptStepKind kind, int line) {
    KeyScriptStep step;
    step.kind = kind;
    step.keystroke = 0;
    step.text[0] = 0;
    step.problem = nullptr;
    step.line = line;
    return step;
}

KeyScriptStep KeyStep(const KeyScriptReader* r, uint16_t keystroke) {
    KeyScriptStep step = Step(kStepKey, r->tokenLine);
    step.keystroke = keystroke;
    return step;
}

// Stops the reader; the token is reported from its start to tokenEnd.
KeyScriptStep Fail(KeyScriptReader* r, size_t tokenEnd, const char* problem) {
    KeyScriptStep step = Step(kStepError, r->tokenLine);
    size_t end = tokenEnd;
    for (size_t i = r->tokenStart; i < tokenEnd; i++)
        if (r->text[i] == '\n') end = i;
    CopyCut(r->text + r->tokenStart, end - r->tokenStart, step.text);
    step.problem = problem;
    r->failed = true;
    r->failure = step;
    return step;
}

size_t WordEnd(const KeyScriptReader* r, size_t from) {
    size_t end = from;
    while (end < r->length && !IsBlank(r->text[end]) && r->text[end] != '#') end++;
    return end;
}

bool WordIs(const char* word, size_t length, const char* name) {
    return strlen(name) == length && memcmp(word, name, length) == 0;
}

// The length of a UTF-8 sequence from its lead byte and its code point; 0 when invalid.
int DecodeUtf8(const KeyScriptReader* r, uint32_t* codepoint) {
    uint8_t lead = static_cast<uint8_t>(r->text[r->pos]);
    int count;
    uint32_t value;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (r->pos + count > r->length) return 0;
    for (int i = 1; i < count; i++) {
        uint8_t next = static_cast<uint8_t>(r->text[r->pos + i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = value << 6 | (next & 0x3F);
    }
    *codepoint = value;
    return count;
}

// Inside "text": the next character as a keystroke, or, at the closing quote, a
// step of kind kStepEnd meaning the token is done.
KeyScriptStep QuotedCharacter(KeyScriptReader* r) {
    if (r->pos >= r->length || r->text[r->pos] == '\n')
        return Fail(r, r->pos, "text without its closing quote");
    uint8_t c = static_cast<uint8_t>(r->text[r->pos]);
    if (c == '"') {
        r->pos++;
        r->inQuote = false;
        if (!AtTokenEnd(r)) return Fail(r, WordEnd(r, r->pos), "no blank after the closing quote");
        return Step(kStepEnd, r->tokenLine);
    }
    if (c == '\\') {
        char escaped = r->pos + 1 < r->length ? r->text[r->pos + 1] : 0;
        if (escaped != '"' && escaped != '\\')
            return Fail(r, r->pos + 2 <= r->length ? r->pos + 2 : r->length,
                        "only \\\" and \\\\ are escapes");
        r->pos += 2;
        return KeyStep(r, static_cast<uint8_t>(escaped));
    }
    if (c < kFirstPrintable || c == kDeleteCode)
        return Fail(r, r->pos + 1, "control character in text (use its key name)");
    if (c < kFirstExtendedCode) {
        r->pos++;
        return KeyStep(r, c);
    }
    uint32_t codepoint = 0;
    int count = DecodeUtf8(r, &codepoint);
    if (count == 0) return Fail(r, r->pos + 1, "text that is not UTF-8");
    int code = Utf8ToCp437(codepoint);
    if (code < 0) return Fail(r, r->pos + count, "character not in code page 437");
    r->pos += count;
    return KeyStep(r, static_cast<uint16_t>(code));
}

// <Name> or <NNN>; inner points past the '<', length excludes both brackets.
KeyScriptStep BracketKey(KeyScriptReader* r, const char* inner, size_t length, size_t end) {
    for (int i = 0; i < kNamedKeyCount; i++)
        if (WordIs(inner, length, kNamedKeys[i].name)) return KeyStep(r, kNamedKeys[i].keystroke);
    if (length == 0 || length > static_cast<size_t>(kMaxCodeDigits)) return Fail(r, end, "unknown key");
    int code = 0;
    for (size_t i = 0; i < length; i++) {
        if (inner[i] < '0' || inner[i] > '9') return Fail(r, end, "unknown key");
        code = code * 10 + (inner[i] - '0');
    }
    if (code < 1 || code > 255) return Fail(r, end, "key code outside 1 to 255");
    return KeyStep(r, KeystrokeOfKeyCode(static_cast<uint8_t>(code)));
}

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// A snapshot name becomes NAME.screen in the output folder, so it is a plain file name
// there: no separator, drive or other special character. A leading '.' is refused too,
// which covers "." and "..".
bool IsPlainFileName(const char* name, size_t length) {
    if (name[0] == '.') return false;
    for (size_t i = 0; i < length; i++)
        if (!IsNameCharacter(name[i])) return false;
    return true;
}

KeyScriptStep SnapName(KeyScriptReader* r) {
    size_t snapEnd = r->pos;
    SkipBlanksAndComments(r);
    if (r->pos >= r->length) return Fail(r, snapEnd, "snap without a name");
    size_t end = WordEnd(r, r->pos);
    if (end - r->pos >= static_cast<size_t>(kKeyScriptNameMax)) return Fail(r, end, "snapshot name too long");
    if (!IsPlainFileName(r->text + r->pos, end - r->pos))
        return Fail(r, end, "snapshot name not a plain file name (letters, digits, - _ and . not first)");
    KeyScriptStep step = Step(kStepSnap, r->tokenLine);
    CopyCut(r->text + r->pos, end - r->pos, step.text);
    r->pos = end;
    return step;
}

KeyScriptStep Word(KeyScriptReader* r) {
    size_t end = WordEnd(r, r->pos);
    const char* word = r->text + r->pos;
    size_t length = end - r->pos;
    r->pos = end;
    if (WordIs(word, length, "wait")) return Step(kStepWait, r->tokenLine);
    if (WordIs(word, length, "snap")) return SnapName(r);
    if (length >= 2 && word[0] == '<' && word[length - 1] == '>')
        return BracketKey(r, word + 1, length - 2, end);
    return Fail(r, end, "unknown token");
}

// Characters that the notation groups into one quoted token: the printable ASCII ones,
// and from 128 on the code page 437 ones, which the quotes hold as UTF-8.
bool IsQuotable(uint16_t keystroke) {
    uint8_t character = keystroke & 0xFF;
    return character >= kFirstPrintable && character != kDeleteCode;
}

int KeyCodeOf(uint16_t keystroke) {
    uint8_t character = keystroke & 0xFF;
    uint8_t scan = keystroke >> 8;
    if (character != 0) return character;
    return scan < kFirstExtendedCode ? kFirstExtendedCode + scan : 0;
}

// The name of a keystroke: the entry with exactly that keystroke, else the first whose
// key code is the same (a character typed with a scan code); null when none has it.
const char* NameOfKeystroke(uint16_t keystroke) {
    for (int i = 0; i < kNamedKeyCount; i++)
        if (kNamedKeys[i].keystroke == keystroke) return kNamedKeys[i].name;
    int code = KeyCodeOf(keystroke);
    for (int i = 0; i < kNamedKeyCount; i++)
        if (code != 0 && KeyCodeOf(kNamedKeys[i].keystroke) == code) return kNamedKeys[i].name;
    return nullptr;
}

struct Output {
    char* out;
    int size;
    int length;
};

void Put(Output* o, const char* s) {
    for (; *s != 0; s++) {
        if (o->length + 1 >= o->size) return;
        o->out[o->length++] = *s;
        o->out[o->length] = 0;
    }
}

void PutChar(Output* o, char c) {
    char s[2] = {c, 0};
    Put(o, s);
}

void PutNamedOrCode(Output* o, uint16_t keystroke) {
    int code = KeyCodeOf(keystroke);
    const char* name = NameOfKeystroke(keystroke);
    PutChar(o, '<');
    if (name != nullptr) {
        Put(o, name);
    } else {
        char digits[4];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + code % 10);
            code /= 10;
        } while (code > 0);
        while (n > 0) PutChar(o, digits[--n]);
    }
    PutChar(o, '>');
}

// The next step as the tokens give it.
KeyScriptStep NextToken(KeyScriptReader* r) {
    for (;;) {
        if (r->inQuote) {
            KeyScriptStep step = QuotedCharacter(r);
            if (step.kind != kStepEnd) return step;
        }
        SkipBlanksAndComments(r);
        if (r->pos >= r->length) return Step(kStepEnd, r->line);
        r->tokenStart = r->pos;
        r->tokenLine = r->line;
        if (r->text[r->pos] == '"') {
            r->pos++;
            r->inQuote = true;
            continue;
        }
        return Word(r);
    }
}

}  // namespace

void KeyScriptStart(KeyScriptReader* reader, const char* text, size_t length) {
    reader->text = text;
    reader->length = length;
    reader->pos = 0;
    reader->line = 1;
    reader->inQuote = false;
    reader->tokenStart = 0;
    reader->tokenLine = 1;
    reader->failed = false;
    reader->typedSinceWait = false;
    reader->snapPending = false;
}

KeyScriptStep KeyScriptNext(KeyScriptReader* r) {
    if (r->failed) return r->failure;
    if (r->snapPending) {
        r->snapPending = false;
        return r->pendingSnap;
    }
    KeyScriptStep step = NextToken(r);
    if (step.kind == kStepKey) r->typedSinceWait = true;
    if (step.kind == kStepSnap && r->typedSinceWait) {
        r->snapPending = true;
        r->pendingSnap = step;
        step = Step(kStepWait, step.line);
    }
    if (step.kind == kStepWait) r->typedSinceWait = false;
    return step;
}

uint16_t KeystrokeOfKeyCode(uint8_t code) {
    if (code >= kFirstExtendedCode) return static_cast<uint16_t>((code - kFirstExtendedCode) << 8);
    return code;
}

int KeyScriptNotation(const uint16_t* keystrokes, int count, char* out, int size) {
    Output o = {out, size, 0};
    if (size > 0) out[0] = 0;
    int i = 0;
    while (i < count) {
        if (i > 0) PutChar(&o, ' ');
        if (IsQuotable(keystrokes[i])) {
            PutChar(&o, '"');
            for (; i < count && IsQuotable(keystrokes[i]); i++) {
                uint8_t c = keystrokes[i] & 0xFF;
                if (c == '"' || c == '\\') PutChar(&o, '\\');
                if (c < kFirstExtendedCode)
                    PutChar(&o, static_cast<char>(c));
                else
                    Put(&o, Cp437Glyph(c));
            }
            PutChar(&o, '"');
        } else {
            PutNamedOrCode(&o, keystrokes[i]);
            i++;
        }
    }
    if (count > 0) PutChar(&o, '\n');
    return o.length;
}
