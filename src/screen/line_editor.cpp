#include "screen/line_editor.h"

#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/text_helpers.h"

namespace {
const uint8_t kFirstPrintable = 32;
const uint8_t kLastPrintable = 126;
}  // namespace

// The field being edited: its place, width, editing position and insert mode.
struct Field {
    uint8_t row;
    uint8_t column;
    int width;
    int position;
    bool insert;
};

namespace {
uint8_t CellAt(const Field& f, int index) { return ReadCellChar(f.row, f.column + index); }

void PutAt(const Field& f, int index, uint8_t c) {
    WriteCharStyled(c, f.row, static_cast<uint8_t>(f.column + index), StyleInverse);
}

void ReadFieldContent(const Field& f, Text& text) {
    text.length = 0;
    for (int i = 0; i < f.width; i++) text.chars[text.length++] = CellAt(f, i);
}

// The toolkit counts from 1 and its window is the whole screen.
void PlaceCursor(const Field& f) {
    MoveCursor(static_cast<uint8_t>(f.column + f.position + 1), static_cast<uint8_t>(f.row + 1));
}

bool IsExitKey(KeyCode key) {
    switch (key) {
        case KeyEnter:
        case KeyEsc:
        case KeyCtrlN:
        case KeyCtrlY:
        case KeyUp:
        case KeyPgUp:
        case KeyDown:
        case KeyPgDn:
            return true;
        default:
            return key >= KeyF1 && key <= KeyF10;
    }
}

void TypeCharacter(Field& f, uint8_t c) {
    if (f.position >= f.width) {
        WriteChar(kBell);
        return;
    }
    if (!f.insert) {
        PutAt(f, f.position++, c);
        return;
    }
    if (!IsPadding(CellAt(f, f.width - 1))) return;  // a full field takes nothing more
    for (int i = f.width - 1; i > f.position; i--) PutAt(f, i, CellAt(f, i - 1));
    PutAt(f, f.position, c);
    if (f.position < f.width - 1) f.position++;
}

void DeleteAtCursor(Field& f) {
    f.insert = false;
    if (f.position >= f.width) return;
    for (int i = f.position; i < f.width - 1; i++) PutAt(f, i, CellAt(f, i + 1));
    PutAt(f, f.width - 1, kBlank);
}

// On the last cell holding a character, that character is what the user sees and means
// to delete: it is blanked and the cursor stays. Everywhere else the cell left of the
// cursor is blanked and the cursor moves onto it.
void DeleteLeftOfCursor(Field& f) {
    if (f.position == 0) return;
    if (f.position == f.width - 1 && CellAt(f, f.position) != kBlank) {
        PutAt(f, f.position, kBlank);
        return;
    }
    f.position--;
    PutAt(f, f.position, kBlank);
}

// Onto the cell after the last one that is not padding.
void MoveToEnd(Field& f) {
    int end = f.width;
    while (end > 0 && IsPadding(CellAt(f, end - 1))) end--;
    f.position = end >= f.width ? f.width - 1 : end;
}

void ActOnKey(Field& f, KeyCode key) {
    switch (key) {
        case KeyLeft:
            f.insert = false;
            if (f.position > 0) f.position--;
            break;
        case KeyRight:
            f.insert = false;
            if (f.position < f.width - 1) f.position++;
            break;
        case KeyHome:
            f.position = 0;
            break;
        case KeyEnd:
            MoveToEnd(f);
            break;
        case KeyIns:
            f.insert = true;
            break;
        case KeyDel:
            DeleteAtCursor(f);
            break;
        case KeyBackspace:
            DeleteLeftOfCursor(f);
            break;
        default:
            if (key >= kFirstPrintable && key <= kLastPrintable) TypeCharacter(f, key);
            break;
    }
}
}  // namespace

void EditField(Text& text, uint8_t width, uint8_t row, uint8_t column, uint8_t finalStyle, KeyCode& exitKey) {
    static Field f;  // one field is edited at a time; static, the helpers address it directly
    f = {row, column, width, 0, false};
    RestyleCells(width, row, column, StyleInverse);
    PlaceCursor(f);
    ShowCursor();
    KeyCode key = ReadKeyCode();
    while (!IsExitKey(key)) {
        ActOnKey(f, key);
        PlaceCursor(f);
        key = ReadKeyCode();
    }
    ReadFieldContent(f, text);
    exitKey = key;
    RestyleCells(width, row, column, finalStyle);
    HideCursor();
}
