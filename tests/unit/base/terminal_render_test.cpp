// The terminal renderer: what it sends is played on a small terminal model, which must
// then show the image; only changed cells are sent, in a synchronised update only when
// they could tear; a hidden cursor is not moved; the colour and monochrome mappings;
// the request to enlarge a small terminal; the text lines; the choice of monochrome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/host/pc_cp437.h"
#include "platform/host/pc_render.h"
#include "support/param_names.h"

namespace {

std::string sent;
void Capture(const char* bytes, int count) { sent.append(bytes, count); }

std::string AttributeSgr(uint8_t attribute, bool monochrome) {
    std::string before;
    before.swap(sent);
    RenderOutput out;
    RenderOutputInit(&out, Capture);
    RenderAttribute(attribute, monochrome, &out);
    RenderFlush(&out);
    std::string sgr;
    sgr.swap(sent);
    sent.swap(before);
    return sgr;
}

// The SGR state of a cell as a terminal keeps it.
struct SgrState {
    int foreground = -1, background = -1;  // -1: the terminal's default
    bool bold = false, underline = false, reverse = false, concealed = false;
    bool operator==(const SgrState& o) const {
        return foreground == o.foreground && background == o.background && bold == o.bold &&
               underline == o.underline && reverse == o.reverse && concealed == o.concealed;
    }
};

void ApplySgr(const std::string& parameters, SgrState* state) {
    std::vector<int> numbers;
    size_t at = 0;
    do {
        size_t end = parameters.find(';', at);
        std::string number = parameters.substr(at, end == std::string::npos ? std::string::npos : end - at);
        numbers.push_back(number.empty() ? 0 : std::stoi(number));
        at = end == std::string::npos ? end : end + 1;
    } while (at != std::string::npos);
    for (int n : numbers) {
        if (n == 0)
            *state = SgrState();
        else if (n == 1)
            state->bold = true;
        else if (n == 4)
            state->underline = true;
        else if (n == 7)
            state->reverse = true;
        else if (n == 8)
            state->concealed = true;
        else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97))
            state->foreground = n;
        else if (n >= 40 && n <= 47)
            state->background = n;
        else
            ADD_FAILURE() << "unexpected SGR " << n;
    }
}

// Enough of a terminal to play the renderer's output: absolute and relative cursor moves,
// CR and BS, the wait to wrap after the last column, SGR, clear, the cursor's visibility,
// synchronised updates and UTF-8 glyphs.
struct TerminalModel {
    struct Cell {
        std::string glyph = " ";
        SgrState sgr;
    };
    std::vector<Cell> cells = std::vector<Cell>(kRenderRows * kRenderColumns);
    int row = 0, column = 0;
    bool wrapPending = false;  // a glyph was written in the last column
    bool cursorShown = true;
    bool inUpdate = false;
    SgrState sgr;
    int glyphsWritten = 0;
    std::vector<bool> written;                 // the cells the last play wrote
    std::vector<int> rowsDrawnUnsynchronised;  // a row for each glyph drawn outside an update

    void Play(const std::string& bytes) {
        glyphsWritten = 0;
        written.assign(kRenderRows * kRenderColumns, false);
        rowsDrawnUnsynchronised.clear();
        size_t i = 0;
        while (i < bytes.size()) {
            if (bytes[i] == '\x1b') {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are sent";
                size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) end++;
                ASSERT_LT(end, bytes.size()) << "unfinished sequence";
                Control(bytes.substr(i, end - i + 1));
                i = end + 1;
            } else if (bytes[i] == '\r') {
                column = 0;
                wrapPending = false;
                i++;
            } else if (bytes[i] == '\b') {
                MoveBy(0, -1);
                i++;
            } else {
                ASSERT_GE(static_cast<unsigned char>(bytes[i]), 0x20)
                    << "unexpected control " << static_cast<int>(bytes[i]);
                size_t length = 1;
                unsigned char lead = static_cast<unsigned char>(bytes[i]);
                if (lead >= 0xF0)
                    length = 4;
                else if (lead >= 0xE0)
                    length = 3;
                else if (lead >= 0xC0)
                    length = 2;
                Glyph(bytes.substr(i, length));
                i += length;
            }
        }
        EXPECT_FALSE(inUpdate) << "update left open";
        ExpectUntornOutsideUpdates();
    }

    // What is drawn outside a synchronised update changes one row, or fewer cells than
    // would show as a tear.
    void ExpectUntornOutsideUpdates() const {
        const std::vector<int>& rows = rowsDrawnUnsynchronised;
        if (static_cast<int>(rows.size()) < kRenderUntornCells) return;
        for (int row : rows) EXPECT_EQ(row, rows.front()) << rows.size() << " cells drawn unsynchronised";
    }

    // Terminals differ on a relative move made while one waits to wrap: none is sent then.
    void MoveBy(int rows, int columns) {
        EXPECT_FALSE(wrapPending) << "a relative move after the last column";
        row = std::min(std::max(row + rows, 0), kRenderRows - 1);
        column = std::min(std::max(column + columns, 0), kRenderColumns - 1);
        wrapPending = false;
    }

    void Control(const std::string& sequence) {
        char final = sequence.back();
        std::string parameters = sequence.substr(2, sequence.size() - 3);
        int count = parameters.empty() ? 1 : atoi(parameters.c_str());
        if (final == 'H') {
            int r = 1, c = 1;
            if (!parameters.empty()) sscanf(parameters.c_str(), "%d;%d", &r, &c);
            row = r - 1;
            column = c - 1;
            wrapPending = false;
        } else if (final == 'A' || final == 'B' || final == 'C' || final == 'D') {
            EXPECT_GT(count, 0) << sequence.substr(1);
            if (final == 'A') MoveBy(-count, 0);
            if (final == 'B') MoveBy(count, 0);
            if (final == 'C') MoveBy(0, count);
            if (final == 'D') MoveBy(0, -count);
        } else if (final == 'm') {
            ApplySgr(parameters, &sgr);
        } else if (final == 'J') {
            EXPECT_EQ(parameters, "2");
            for (Cell& cell : cells) cell = Cell{" ", sgr};
        } else if (parameters == "?25" && (final == 'h' || final == 'l')) {
            cursorShown = final == 'h';
        } else if (parameters == "?2026" && (final == 'h' || final == 'l')) {
            EXPECT_NE(inUpdate, final == 'h') << "updates do not nest";
            inUpdate = final == 'h';
        } else {
            ADD_FAILURE() << "unexpected sequence " << sequence.substr(1);
        }
    }

    void Glyph(const std::string& glyph) {
        EXPECT_FALSE(cursorShown) << "the cursor would flicker across the cells";
        ASSERT_FALSE(wrapPending) << "a glyph past the last column wraps";
        if (!inUpdate) rowsDrawnUnsynchronised.push_back(row);
        ASSERT_TRUE(row >= 0 && row < kRenderRows && column >= 0 && column < kRenderColumns)
            << "glyph written at " << row << "," << column;
        cells[row * kRenderColumns + column] = Cell{glyph, sgr};
        written[row * kRenderColumns + column] = true;
        if (column == kRenderColumns - 1)
            wrapPending = true;
        else
            column++;
        glyphsWritten++;
    }
};

// The SGR state an attribute is drawn in, as its sequence from the default state sets it.
SgrState AttributeState(uint8_t attribute, bool monochrome) {
    std::string sgr = AttributeSgr(attribute, monochrome);
    SgrState state;
    ApplySgr(sgr.substr(2, sgr.size() - 3), &state);
    return state;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        sent.clear();
        RenderOutputInit(&out, Capture);
        RenderShadowInit(&shadow, false);
        for (int i = 0; i < kRenderRows * kRenderColumns; i++) {
            video[i * 2] = ' ';
            video[i * 2 + 1] = 0x07;
        }
    }

    void Poke(int row, int column, uint8_t code, uint8_t attribute) {
        video[(row * kRenderColumns + column) * 2] = code;
        video[(row * kRenderColumns + column) * 2 + 1] = attribute;
    }

    // Renders, plays the bytes on the model and returns them.
    std::string Update() {
        sent.clear();
        RenderUpdate(&shadow, ScreenImage{video, cursorRow, cursorColumn, cursorShown}, &out);
        RenderFlush(&out);
        terminal.Play(sent);
        return sent;
    }

    void ExpectTerminalShowsVideo() {
        for (int i = 0; i < kRenderRows * kRenderColumns; i++) {
            const TerminalModel::Cell& cell = terminal.cells[i];
            ASSERT_EQ(cell.glyph, Cp437Glyph(video[i * 2])) << "cell " << i;
            ASSERT_EQ(cell.sgr, AttributeState(video[i * 2 + 1], shadow.monochrome)) << "cell " << i;
        }
        EXPECT_EQ(terminal.cursorShown, cursorShown);
        if (!cursorShown) return;  // a hidden cursor's place does not show
        EXPECT_EQ(terminal.row, cursorRow);
        EXPECT_EQ(terminal.column, cursorColumn);
        EXPECT_FALSE(terminal.wrapPending);
    }

    static constexpr int kVideoCells = kRenderRows * kRenderColumns;
    uint8_t video[kVideoCells * 2];
    uint8_t cursorRow = 0, cursorColumn = 0;
    bool cursorShown = false;
    RenderShadow shadow;
    RenderOutput out;
    TerminalModel terminal;
};

TEST_F(RenderTest, FirstUpdateClearsAndDrawsEveryCell) {
    Poke(0, 0, 213, 0x1F);
    Poke(24, 79, 190, 0x4E);
    std::string bytes = Update();
    EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(terminal.glyphsWritten, kVideoCells);
    ExpectTerminalShowsVideo();
}

TEST_F(RenderTest, NothingIsSentWhenNothingChanged) {
    Update();
    EXPECT_EQ(Update(), "");
}

TEST_F(RenderTest, OneChangedCellCostsOneMoveOneColourAndItsGlyph) {
    Update();
    Poke(5, 10, 'X', 0x1E);
    EXPECT_EQ(Update(), "\x1b[6;11H\x1b[93;44mX");
}

TEST_F(RenderTest, AProgressBarStepSendsOnlyTheRecolouredCells) {
    for (int c = 12; c < 69; c++) Poke(15, c, 176, 0x1F);
    Update();
    for (int c = 12; c < 15; c++) Poke(15, c, 176, 0x70);
    std::string bytes = Update();
    EXPECT_EQ(terminal.glyphsWritten, 3);
    EXPECT_EQ(bytes, "\x1b[16;13H\x1b[30;47m\xe2\x96\x91\xe2\x96\x91\xe2\x96\x91");
    ExpectTerminalShowsVideo();
}

// With the cursor hidden, the terminal's cursor waits after the last cell drawn, which is
// where the bar's next cell goes: a step is its glyph and nothing else.
TEST_F(RenderTest, EachFurtherProgressStepIsTheGlyphOfItsCell) {
    for (int c = 12; c < 69; c++) Poke(15, c, 176, 0x1F);
    Update();
    Poke(15, 12, 176, 0x70);
    EXPECT_EQ(Update(), "\x1b[16;13H\x1b[30;47m\xe2\x96\x91");
    for (int c = 13; c < 69; c++) {
        Poke(15, c, 176, 0x70);
        ASSERT_EQ(Update(), "\xe2\x96\x91") << "step to column " << c;
    }
    ExpectTerminalShowsVideo();
}

// Which updates come as one synchronised update: those that could tear, that is a redraw,
// or changes on more than one row that come to kRenderUntornCells cells or more.
struct SynchronisingCase {
    const char* name;
    int cells, perRow;  // cells changed row by row from the top-left, perRow to a row
    bool synchronised;
};
TEST_F(RenderTest, OnlyAnUpdateThatCouldTearIsSynchronised) {
    const int kEnough = kRenderUntornCells;
    const SynchronisingCase cases[] = {
        {"the cursor alone", 0, kRenderColumns, false},
        {"one cell", 1, kRenderColumns, false},
        {"a whole row", kRenderColumns, kRenderColumns, false},
        {"one cell short on two rows", kEnough - 1, kEnough / 2, false},
        {"just enough on two rows", kEnough, kEnough / 2, true},
        {"one cell on every row", kRenderRows, 1, false},
        {"two cells on every row", 2 * kRenderRows, 2, true},
    };
    Update();
    cursorShown = true;
    Update();
    uint8_t code = 'a';
    for (const SynchronisingCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.cells; i++) Poke(i / c.perRow, i % c.perRow, code, 0x1F);
        cursorColumn = static_cast<uint8_t>(code - 'a' + 1);  // every case moves the cursor too
        std::string bytes = Update();
        EXPECT_EQ(bytes.find("\x1b[?2026h") != std::string::npos, c.synchronised) << bytes;
        ExpectTerminalShowsVideo();
        code++;
    }
    RenderInvalidate(&shadow);
    EXPECT_EQ(Update().substr(0, 8), "\x1b[?2026h") << "a redraw is synchronised";
}

// Only changed cells are sent, besides unchanged ones written on the way to a changed cell
// of their row (when that is shorter than moving over them).
void ExpectOnlyChangedCellsAndTheirWaySent(const std::vector<bool>& changed,
                                           const std::vector<bool>& written) {
    for (int cell = 0; cell < static_cast<int>(changed.size()); cell++) {
        ASSERT_TRUE(written[cell] || !changed[cell]) << "changed cell " << cell << " not sent";
        if (!written[cell] || changed[cell]) continue;
        int rowEnd = (cell / kRenderColumns + 1) * kRenderColumns;
        ASSERT_NE(std::find(changed.begin() + cell, changed.begin() + rowEnd, true), changed.begin() + rowEnd)
            << "unchanged cell " << cell << " sent with no changed cell after it on its row";
    }
}

TEST_F(RenderTest, RandomChangesKeepTheTerminalEqualToVideoMemory) {
    for (bool monochrome : {false, true}) {
        SCOPED_TRACE(monochrome ? "monochrome" : "colour");
        std::mt19937 random(154);
        RenderShadowInit(&shadow, monochrome);
        terminal = TerminalModel();
        Update();
        for (int round = 0; round < 200; round++) {
            int changes = random() % 40;
            std::vector<uint8_t> before(video, video + kVideoCells * 2);
            for (int i = 0; i < changes; i++) {
                // Few codes and attributes, so that unchanged neighbours often share the colours.
                int cell = random() % kVideoCells;
                video[cell * 2] = "ab \xc4"[random() % 4];
                video[cell * 2 + 1] = "\x07\x1f\x70\x0e\x87"[random() % 5];
            }
            std::vector<bool> changed(kVideoCells);
            for (int cell = 0; cell < kVideoCells; cell++)
                changed[cell] =
                    video[cell * 2] != before[cell * 2] || video[cell * 2 + 1] != before[cell * 2 + 1];
            cursorShown = random() % 2;
            cursorRow = random() % kRenderRows;
            cursorColumn = random() % kRenderColumns;
            Update();
            ExpectOnlyChangedCellsAndTheirWaySent(changed, terminal.written);
            ExpectTerminalShowsVideo();
            if (HasFatalFailure()) return;
        }
    }
}

// Screens drawn one after the other on the whole screen drawn first (blanks in 07h, the
// cursor hidden and waiting to wrap after the last cell): the terminal shows each, and the
// last one costs the shortest move, only the colour that changed and its glyphs.
struct TextPoke {
    int row, column;
    const char* text;
    uint8_t attribute;
};
struct ScreenSequenceCase {
    const char* name;
    bool monochrome;
    std::vector<std::vector<TextPoke>> screens;
    const char* lastBytes;
};
void PrintTo(const ScreenSequenceCase& c, std::ostream* os) { *os << c.name; }

class ScreenSequenceTest : public RenderTest, public ::testing::WithParamInterface<ScreenSequenceCase> {};
TEST_P(ScreenSequenceTest, ShowsEachAtShortestCost) {
    RenderShadowInit(&shadow, GetParam().monochrome);
    Update();
    std::string bytes;
    for (const std::vector<TextPoke>& screen : GetParam().screens) {
        for (const TextPoke& poke : screen)
            for (int i = 0; poke.text[i]; i++) Poke(poke.row, poke.column + i, poke.text[i], poke.attribute);
        bytes = Update();
        ExpectTerminalShowsVideo();
    }
    EXPECT_EQ(bytes, GetParam().lastBytes);
}
INSTANTIATE_TEST_SUITE_P(
    Moves, ScreenSequenceTest,
    ::testing::Values(
        ScreenSequenceCase{
            "FirstMoveAfterTheLastCellIsAbsolute", false, {{{5, 10, "A", 0x07}}}, "\x1b[6;11HA"},
        ScreenSequenceCase{
            "TopLeftIsTheShortAbsoluteMove", false, {{{5, 10, "A", 0x07}}, {{0, 0, "B", 0x07}}}, "\x1b[HB"},
        ScreenSequenceCase{"NextRowSameColumnIsDownAndBack",
                           false,
                           {{{5, 10, "A", 0x07}}, {{6, 10, "B", 0x07}}},
                           "\x1b[B\bB"},
        ScreenSequenceCase{"StartOfTheNextRowIsCrAndDown",
                           false,
                           {{{12, 10, "A", 0x07}}, {{13, 0, "B", 0x07}}},
                           "\r\x1b[BB"},
        ScreenSequenceCase{
            "FurtherOnTheRowIsForward", false, {{{5, 10, "A", 0x07}}, {{5, 20, "B", 0x07}}}, "\x1b[9CB"},
        ScreenSequenceCase{
            "BackOnTheRowIsBackward", false, {{{5, 10, "A", 0x07}}, {{5, 8, "B", 0x07}}}, "\x1b[3DB"},
        ScreenSequenceCase{
            "AfterTheLastColumnTheRowStartIsCr", false, {{{3, 79, "A", 0x07}}, {{3, 0, "B", 0x07}}}, "\rB"},
        ScreenSequenceCase{"AfterTheLastColumnTheWayGoesThroughCr",
                           false,
                           {{{3, 79, "A", 0x07}}, {{3, 70, "B", 0x07}}},
                           "\r\x1b[70CB"},
        ScreenSequenceCase{"AShortGapInTheSameColoursIsWrittenThrough",
                           false,
                           {{{5, 10, "abc", 0x07}}, {{5, 10, "X", 0x07}, {5, 12, "Z", 0x07}}},
                           "\x1b[3DXbZ"},
        ScreenSequenceCase{"AGapInOtherColoursIsMovedOver",
                           false,
                           {{{5, 10, "a", 0x07}, {5, 11, "b", 0x1F}, {5, 12, "c", 0x07}},
                            {{5, 10, "X", 0x07}, {5, 12, "Z", 0x07}}},
                           "\x1b[3DX\x1b[CZ"}),
    zu::PrintedName());
INSTANTIATE_TEST_SUITE_P(
    Colours, ScreenSequenceTest,
    ::testing::Values(
        ScreenSequenceCase{
            "OnlyTheForeground", false, {{{0, 0, "a", 0x07}}, {{0, 1, "b", 0x0E}}}, "\x1b[93mb"},
        ScreenSequenceCase{
            "OnlyTheBackground", false, {{{0, 0, "a", 0x07}}, {{0, 1, "b", 0x17}}}, "\x1b[44mb"},
        ScreenSequenceCase{"BothColours", false, {{{0, 0, "a", 0x07}}, {{0, 1, "b", 0x4E}}}, "\x1b[93;41mb"},
        ScreenSequenceCase{
            "TheBlinkBitAloneIsNoChange", false, {{{0, 0, "a", 0x07}}, {{0, 1, "b", 0x87}}}, "b"},
        ScreenSequenceCase{
            "MonochromeModeFromPlainIsAdded", true, {{{0, 0, "a", 0x07}}, {{0, 1, "b", 0x0F}}}, "\x1b[1mb"},
        ScreenSequenceCase{
            "MonochromeModeReplacesAnother", true, {{{0, 0, "a", 0x0F}}, {{0, 1, "b", 0x01}}}, "\x1b[0;4mb"},
        ScreenSequenceCase{
            "MonochromePlainIsAReset", true, {{{0, 0, "a", 0x70}}, {{0, 1, "b", 0x07}}}, "\x1b[0mb"}),
    zu::PrintedName());

TEST_F(RenderTest, AShownCursorStandsWhereTheProgramHasItAndHidesWhileCellsAreDrawn) {
    cursorShown = true;
    cursorRow = 3;
    cursorColumn = 4;
    std::string bytes = Update();
    EXPECT_EQ(bytes.substr(bytes.size() - 20), "\x1b[4;5H\x1b[?25h\x1b[?2026l");
    ExpectTerminalShowsVideo();

    cursorColumn = 5;  // the line editor moves it: one step forward, nothing else
    EXPECT_EQ(Update(), "\x1b[C");

    Poke(0, 0, 'A', 0x07);  // cells drawn with the cursor hidden, then shown again
    EXPECT_EQ(Update(), "\x1b[?25l\x1b[HA\x1b[4;6H\x1b[?25h");

    cursorShown = false;
    EXPECT_EQ(Update(), "\x1b[?25l");
    EXPECT_EQ(Update(), "");

    Poke(0, 0, 'B', 0x07);  // a hidden cursor stays where the drawing left it
    EXPECT_EQ(Update(), "\x1b[HB");
    cursorRow = 9;  // and its moves cost nothing
    EXPECT_EQ(Update(), "");

    cursorShown = true;  // shown again, it goes to its place
    EXPECT_EQ(Update(), "\x1b[10;6H\x1b[?25h");
    ExpectTerminalShowsVideo();
}

TEST_F(RenderTest, AnInvalidatedShadowRedrawsTheWholeScreen) {
    Update();
    RenderInvalidate(&shadow);
    terminal = TerminalModel();  // whatever the terminal showed is gone
    std::string bytes = Update();
    EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(terminal.glyphsWritten, kVideoCells);
    ExpectTerminalShowsVideo();
}

TEST_F(RenderTest, ASmallTerminalGetsTheRequestAndTheScreenComesBackWhole) {
    Poke(2, 2, 'Q', 0x1F);
    Update();
    sent.clear();
    RenderResizeRequest(&shadow, 60, 20, &out);
    RenderFlush(&out);
    terminal.Play(sent);
    EXPECT_NE(sent.find("\x1b[2J"), std::string::npos);
    auto row = [&](int r) {
        std::string text;
        for (int column = 0; column < kRenderColumns; column++)
            text += terminal.cells[r * kRenderColumns + column].glyph;
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(row(0), "Please enlarge the terminal to 80x25 (now 60x20)") << "one line of the small terminal";
    EXPECT_EQ(row(1), "or press Esc to leave.");
    // Where it fits, the way out follows on the same line.
    sent.clear();
    RenderResizeRequest(&shadow, 80, 24, &out);
    RenderFlush(&out);
    terminal.Play(sent);
    EXPECT_EQ(row(0), "Please enlarge the terminal to 80x25 (now 80x24) or press Esc to leave.");
    EXPECT_EQ(row(1), "");

    Update();
    EXPECT_EQ(terminal.glyphsWritten, kVideoCells);
    ExpectTerminalShowsVideo();
}

// Without a UTF-8 locale: the box lines and blocks through the terminal's line-drawing
// set (double lines as single ones), every other glyph as its nearest ASCII character,
// nothing past ASCII sent, and the set left before the update ends; without a set, the
// box lines in ASCII too.
TEST_F(RenderTest, WithoutUtf8TheLineDrawingSetDrawsTheBoxesAndTheRestIsAscii) {
    const uint8_t row[] = {201, 205, 187, 179, ' ', 130, 225, 219, 3, 176, 'A'};  // ╔═╗│ éß█♥░A
    for (int i = 0; i < static_cast<int>(sizeof row); i++) Poke(0, i, row[i], 0x07);
    const struct {
        const char* enter;
        const char* drawn;
    } cases[] = {{"",
                  "lqkx eB#*"
                  "a"
                  "A"},
                 {"", "+=+| eB#*:A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn);
        RenderCharset charset = {false, {}, {}, {}};
        strcpy(charset.enterLineDrawing, c.enter);
        strcpy(charset.exitLineDrawing, "");
        for (char vt100 : std::string("aqxjklmntuvw"))
            charset.lineDrawing[static_cast<uint8_t>(vt100)] = vt100;
        RenderSetCharset(&shadow, charset);
        sent.clear();
        RenderUpdate(&shadow, ScreenImage{video, 0, 0, false}, &out);
        RenderFlush(&out);
        std::string text;  // what is sent less its CSI sequences and moves
        for (size_t i = 0; i < sent.size(); i++) {
            ASSERT_LT(static_cast<unsigned char>(sent[i]), 0x80) << "byte " << i;
            if (sent[i] != '\x1b') {
                // The moves between cells (carriage return, line feed, backspace) are not text.
                if (sent[i] >= ' ' || sent[i] == '\x0e' || sent[i] == '\x0f') text += sent[i];
                continue;
            }
            for (i += 2; i < sent.size() && !(sent[i] >= 0x40 && sent[i] <= 0x7E); i++) {}
        }
        EXPECT_EQ(text.substr(0, strlen(c.drawn)), c.drawn);
        EXPECT_EQ(text.find_first_not_of(' ', strlen(c.drawn)), std::string::npos)
            << "a blank screen after it";
        EXPECT_FALSE(shadow.lineDrawingOn);
    }
}

TEST_F(RenderTest, MonochromeSendsNoColourAtAll) {
    RenderShadowInit(&shadow, true);
    for (int i = 0; i < kVideoCells; i++) Poke(i / kRenderColumns, i % kRenderColumns, 'x', i % 256);
    std::string bytes = Update();
    ExpectTerminalShowsVideo();
    std::regex sgr("\x1b\\[([0-9;]*)m");
    int seen = 0;
    for (auto m = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); m != std::sregex_iterator(); ++m) {
        std::string parameters = (*m)[1];
        EXPECT_TRUE(std::regex_match(parameters, std::regex("(0;)?[01478]"))) << parameters;
        seen++;
    }
    EXPECT_GT(seen, 0);
}

struct AttributeCase {
    uint8_t attribute;
    const char* sgr;
};
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << std::hex << static_cast<int>(c.attribute); }

class ColourSgrTest : public ::testing::TestWithParam<AttributeCase> {};
TEST_P(ColourSgrTest, MapsDosColoursToAnsi) {
    EXPECT_EQ(AttributeSgr(GetParam().attribute, false), GetParam().sgr);
}
INSTANTIATE_TEST_SUITE_P(Attributes, ColourSgrTest,
                         ::testing::Values(AttributeCase{0x07, "\x1b[0;37;40m"},  // light grey on black
                                           AttributeCase{0x1F, "\x1b[0;97;44m"},  // white on blue
                                           AttributeCase{0x4E, "\x1b[0;93;41m"},  // yellow on red
                                           AttributeCase{0x70, "\x1b[0;30;47m"},  // black on light grey
                                           AttributeCase{0x31, "\x1b[0;34;46m"},  // blue on cyan
                                           AttributeCase{0x5C, "\x1b[0;91;45m"},  // light red on magenta
                                           AttributeCase{0x2A, "\x1b[0;92;42m"},  // light green on green
                                           AttributeCase{0x63, "\x1b[0;36;43m"},  // cyan on brown
                                           AttributeCase{0x08, "\x1b[0;90;40m"},  // dark grey
                                           AttributeCase{0x9F, "\x1b[0;97;44m"}),
                         zu::PrintedName());  // the blink bit is ignored

class MonoSgrTest : public ::testing::TestWithParam<AttributeCase> {};
TEST_P(MonoSgrTest, MapsAttributesAsAMonochromeAdapterShowsThem) {
    EXPECT_EQ(AttributeSgr(GetParam().attribute, true), GetParam().sgr);
}
INSTANTIATE_TEST_SUITE_P(Attributes, MonoSgrTest,
                         ::testing::Values(AttributeCase{0x07, "\x1b[0m"},    // plain
                                           AttributeCase{0x0F, "\x1b[0;1m"},  // bright
                                           AttributeCase{0x0E, "\x1b[0;1m"},  // any bright foreground
                                           AttributeCase{0x08, "\x1b[0;1m"},  // dark grey is bright too
                                           AttributeCase{0x01, "\x1b[0;4m"},  // underline
                                           AttributeCase{
                                               0x09, "\x1b[0;1m"},  // bright blue is bright, not underline
                                           AttributeCase{0x70, "\x1b[0;7m"},  // reverse
                                           AttributeCase{0x1F, "\x1b[0;7m"},  // any background is reverse
                                           AttributeCase{0x00, "\x1b[0;8m"},  // black on black shows nothing
                                           AttributeCase{0x87, "\x1b[0m"},    // blink ignored
                                           AttributeCase{0x80, "\x1b[0;8m"}),
                         zu::PrintedName());

const RenderCharset kUtf8 = {true, {}, {}, {}};

TEST(RenderTextLinesTest, WritesRowsAsTrimmedUtf8Lines) {
    uint8_t video[kRenderRows * kRenderColumns * 2];
    for (int i = 0; i < kRenderRows * kRenderColumns; i++) {
        video[i * 2] = ' ';
        video[i * 2 + 1] = 0x07;
    }
    const char* first = "Invalid parameter";
    for (int i = 0; first[i]; i++) video[i * 2] = first[i];
    video[(kRenderColumns + 3) * 2] = 205;
    video[(kRenderColumns + 4) * 2] = 0;  // code 0 is a blank, trimmed like one
    video[(2 * kRenderColumns + 79) * 2] = 'Z';

    sent.clear();
    RenderOutput out;
    RenderOutputInit(&out, Capture);
    RenderTextLines(kUtf8, video, 4, kRenderColumns, &out);
    RenderFlush(&out);
    EXPECT_EQ(sent, "Invalid parameter\n   \xe2\x95\x90\n" + std::string(79, ' ') + "Z\n\n");

    // Cut to a narrower terminal, a row's text ends at its width and its blanks still go.
    sent.clear();
    RenderTextLines(kUtf8, video, 3, 10, &out);
    RenderFlush(&out);
    EXPECT_EQ(sent, "Invalid pa\n   \xe2\x95\x90\n\n");

    sent.clear();
    RenderTextLines(kUtf8, video, 0, kRenderColumns, &out);
    RenderFlush(&out);
    EXPECT_EQ(sent, "");
}

TEST(RenderOutputTest, LongOutputReachesTheSinkWholeAndInOrder) {
    sent.clear();
    RenderOutput out;
    RenderOutputInit(&out, Capture);
    std::string expected;
    for (int i = 0; i < 3000; i++) {
        RenderPutNumber(&out, i * 37 - 500);
        RenderPutString(&out, ",");
        expected += std::to_string(i * 37 - 500) + ",";
    }
    RenderFlush(&out);
    EXPECT_EQ(sent, expected);
}

struct TerminalTypeCase {
    const char* noColor;
    const char* term;
    bool monochrome;
};
void PrintTo(const TerminalTypeCase& c, std::ostream* os) {
    *os << (c.noColor ? c.noColor : "(unset)") << " " << (c.term ? c.term : "(unset)");
}

class WantsMonochromeTest : public ::testing::TestWithParam<TerminalTypeCase> {};
TEST_P(WantsMonochromeTest, FollowsNoColorAndTheTerminalType) {
    EXPECT_EQ(RenderWantsMonochrome(GetParam().noColor, GetParam().term), GetParam().monochrome);
}
INSTANTIATE_TEST_SUITE_P(
    Environments, WantsMonochromeTest,
    ::testing::Values(TerminalTypeCase{nullptr, "xterm-256color", false},
                      TerminalTypeCase{nullptr, "tmux-256color", false},
                      TerminalTypeCase{nullptr, "linux", false}, TerminalTypeCase{nullptr, "vte", false},
                      TerminalTypeCase{"", "xterm", false}, TerminalTypeCase{"1", "xterm-256color", true},
                      TerminalTypeCase{"no", "screen", true}, TerminalTypeCase{nullptr, nullptr, true},
                      TerminalTypeCase{nullptr, "", true}, TerminalTypeCase{nullptr, "dumb", true},
                      TerminalTypeCase{nullptr, "vt100", true}, TerminalTypeCase{nullptr, "vt220", true},
                      TerminalTypeCase{nullptr, "linux-m", true},
                      TerminalTypeCase{nullptr, "xterm-mono", true}),
    zu::PrintedName());

}  // namespace
