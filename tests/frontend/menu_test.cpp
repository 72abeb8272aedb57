// The menu driven in-process: typed lines go into a recording presenter that keeps every
// page (canvas and texts) as it stood at each read.
#include "frontend/menu.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "tests/frontend/menu_fixture.h"
#include "tests/support/testutil.h"

namespace {

using namespace tarnell::testing;

// Both edges belong to the rectangle, so 0,0 to 20,16 covers 21 by 17 pixels. The corners are not
// clipped to the canvas here, so a caller has to pass places that lie on it. One matching pixel is
// enough, which lets the tests ask whether something was drawn without fixing the shape of the
// letters.
bool HasColourIn(const platform::Canvas& canvas, int colour, int left, int top, int right, int bottom) {
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (canvas.At(x, y) == colour) return true;
  return false;
}

// ---------------------------------------------------------------------------------------
// The menu screen.

struct ExpectedLine {
  // Compared byte for byte with the drawn text, so the leading and trailing blanks are part of the
  // expectation.
  std::string text;
  int x, y;
  std::string font;
  int colour;
};

struct ScreenCase {
  int width, height;
  std::vector<ExpectedLine> lines;
};

// The font strings are compared as a whole with DrawnText::font, so a change in height, width or
// weight shows up here even when the text keeps its place.
const std::string kTitleFont = "t'Tms Rmn'h25w12b";
const std::string kItemFont = "t'Tms Rmn'h15w10b";

// Puts the title in front of the ten item texts, so index 0 is the title, 1 to 8 are the choices 0
// to 7, 9 is the selection line and 10 the arrow. The tests index by this order. ys needs one
// value for each of the ten texts; it is read without a check.
std::vector<ExpectedLine> MenuLines(int titleX, int titleY, int x, const std::vector<int>& ys) {
  const std::vector<std::string> texts = {
      "0  ---  Exit the simulation system ",
      "1  ---  Run the succession model ",
      "2  ---  Show the bio-characteristics of trees",
      "3  ---  Plot color DBH structure for species ",
      "4  ---  Plot shade DBH structure for species",
      "5  ---  Plot the woods growth process",
      "6  ---  Plot the soil succession process",
      "7  ---  Vertical distribution of tree species",
      "------  Select the item (0-7)  ------",
      "         ==>   ",
  };
  std::vector<ExpectedLine> lines = {
      {"===  Valdor Forest Succession Model V3.0 ===", titleX, titleY, kTitleFont, 1}};
  for (size_t i = 0; i < texts.size(); ++i) lines.push_back({texts[i], x, ys[i], kItemFont, 9});
  return lines;
}

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay in the same
// namespace as ScreenCase. A failing case is then named by its size, such as 800x600.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class MenuScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(MenuScreenTest, DrawsEveryLineWithItsTextFontPlaceAndColourOnWhite) {
  const ScreenCase& c = GetParam();
  DataFolder data("1500 2000 100");
  const Outcome outcome = RunFrontEnd(c.width, c.height, Lines({"0"}));
  EXPECT_EQ(outcome.status, 0);
  // The typed 0 ends the program at the first read, so exactly one page is recorded.
  ASSERT_EQ(outcome.pages.size(), 1u);
  const Page& page = outcome.pages[0];
  // This has to stop the test on a mismatch, because the loop below indexes page.texts by the
  // positions of c.lines.
  ASSERT_EQ(page.texts.size(), c.lines.size());
  for (size_t i = 0; i < c.lines.size(); ++i) {
    const ExpectedLine& want = c.lines[i];
    const DrawnText& got = page.texts[i];
    EXPECT_EQ(got.bytes, want.text);
    EXPECT_EQ(got.x, want.x) << want.text;
    EXPECT_EQ(got.y, want.y) << want.text;
    EXPECT_EQ(got.font, want.font) << want.text;
    EXPECT_EQ(got.colour, want.colour) << want.text;
  }
  const platform::Canvas& screen = page.canvas;
  ASSERT_EQ(screen.Width(), c.width);
  ASSERT_EQ(screen.Height(), c.height);
  // The far corner shows that the white background reaches the last column and row, not only the
  // area behind the texts.
  EXPECT_EQ(screen.At(c.width - 1, c.height - 1), 15);
  EXPECT_EQ(screen.At(c.width / 2, c.height - 10), 15);  // the lower half stays empty
  const ExpectedLine& title = c.lines[0];
  EXPECT_TRUE(HasColourIn(screen, 1, title.x, title.y, title.x + 300, title.y + 25));
  // The title must hold no pixel of the item colour. The rectangle ends 20 rows down, well above
  // the first item in the listed sizes: for 800 x 600 it covers rows 30 to 50, and the first item
  // starts at 90.
  EXPECT_FALSE(HasColourIn(screen, 9, title.x, title.y, title.x + 300, title.y + 20));
  // Only the eight choices are searched for ink; the selection line and the arrow are covered by
  // the text comparison above.
  for (size_t i = 1; i <= 8; ++i) {
    const ExpectedLine& item = c.lines[i];
    EXPECT_TRUE(HasColourIn(screen, 9, item.x, item.y, item.x + 200, item.y + 15)) << item.text;
  }
}

// The expected places are fractions of the half sizes, cut to whole pixels. For 1024 x 768 the
// title stands at 0.2 of 512 = 102.4, so 102, and the first item at 0.3 of 384 = 115.2, so 115.
// Where the exact product would be whole, the cut can land one pixel lower: 0.35 of 300 gives 104,
// not 105. Rounding instead of truncating would break these cases.
INSTANTIATE_TEST_SUITE_P(
    ScreenSizes, MenuScreenTest,
    ::testing::Values(
        // Half sizes 512 x 384.
        ScreenCase{1024, 768, MenuLines(102, 38, 153, {115, 134, 153, 172, 192, 211, 230, 249, 288, 307})},
        // Half sizes 400 x 300: item 6 at 180, item 7 at 194 (0.65 is just below 0.65).
        ScreenCase{800, 600, MenuLines(80, 30, 120, {90, 104, 120, 134, 150, 165, 180, 194, 225, 240})},
        // Half height 400: item 1 at 139, not 140.
        ScreenCase{1000, 800, MenuLines(100, 40, 150, {120, 139, 160, 179, 200, 220, 240, 259, 300, 320})}));

// The echo happens after the first page has been recorded, so it can only be seen on the second
// one. The transect has several elevations, so item 3 goes on to a prompt, and that read records
// its page before it reports the end of the input. The outcome's status stays -1 here and is not
// checked.
TEST(MenuScreen, TypedChoiceIsEchoedVisiblyInBlue) {
  DataFolder data("1500 2000 100");
  const Outcome outcome = RunFrontEnd(800, 600, Lines({"3"}));  // the prompt's read then finds no input
  ASSERT_EQ(outcome.pages.size(), 2u);
  EXPECT_TRUE(HasColourIn(outcome.pages[1].canvas, 9, 0, 0, 20, 16));
}

// ---------------------------------------------------------------------------------------
// The choice of an item.

struct ChoiceCase {
  // The whole typed line, of which only the first character should count.
  std::string line;
  int32_t choice;  // -1: the menu is drawn again
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << '"' << c.line << "\" ";
  if (c.choice < 0)
    *os << "draws the menu again";
  else
    *os << "chooses " << c.choice;
}

class MenuChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// Calls the conversion directly, without a window or a data folder.
TEST_P(MenuChoiceTest, FirstCharacterReadAsOneColumnInteger) {
  EXPECT_EQ(tarnell::MenuChoiceOf(GetParam().line), GetParam().choice) << '"' << GetParam().line << '"';
}

// Only column one is read, so "12" gives 1 and " 5" gives 0, since a blank or missing column
// counts as zero. "+1" is refused because the sign stands alone in that column, and 8 and 9 are
// digits but not items of the menu.
INSTANTIATE_TEST_SUITE_P(Lines, MenuChoiceTest,
                         ::testing::Values(ChoiceCase{"12", 1}, ChoiceCase{" 5", 0}, ChoiceCase{"", 0},
                                           ChoiceCase{"0", 0}, ChoiceCase{"7 and more", 7}, ChoiceCase{"3", 3},
                                           ChoiceCase{"x", -1}, ChoiceCase{"8", -1}, ChoiceCase{"9", -1},
                                           ChoiceCase{"+", -1}, ChoiceCase{"-", -1}, ChoiceCase{"+1", -1}));

class MenuRedrawTest : public ::testing::TestWithParam<std::string> {};

// The presenter clears its texts at every read, so the 11 texts on the second page were all drawn
// after the bad choice: the title and the ten lines, a full redraw and not just a new prompt.
TEST_P(MenuRedrawTest, UnreadableChoiceDrawsTheMenuAgain) {
  DataFolder data("1500 2000 100");
  const Outcome outcome = RunFrontEnd(800, 600, Lines({GetParam(), "0"}));
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.pages.size(), 2u);
  EXPECT_EQ(outcome.pages[1].texts.size(), 11u);
  EXPECT_TRUE(PageShows(outcome.pages[1], "------  Select the item (0-7)  ------"));
}

INSTANTIATE_TEST_SUITE_P(Lines, MenuRedrawTest, ::testing::Values("x", "8", "9", "+", "-", "?"));

class MenuEndTest : public ::testing::TestWithParam<std::string> {};

// The second line would be read if the first did not end the program, and that read would record a
// second page. One page therefore proves that nothing more was asked. " 5" belongs here because
// its first column is blank and so means 0, not 5.
TEST_P(MenuEndTest, ZeroBlankAndEmptyLineEndTheProgramAtOnce) {
  DataFolder data("1500 2000 100");
  const Outcome outcome = RunFrontEnd(800, 600, Lines({GetParam(), "this line is never read"}));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.pages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lines, MenuEndTest, ::testing::Values("0", "", " 5", "05"));

// ---------------------------------------------------------------------------------------
// The elevation list.

struct ListCase {
  // Given as floats, as in the list's constructor; the entries are whole numbers, so fractions are
  // lost only when an entry is formed.
  float lowest, highest, step;
  std::vector<int32_t> entries;
};

void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.lowest << " to " << c.highest << " by " << c.step << ": " << c.entries.size() << " entries";
}

class ElevationListTest : public ::testing::TestWithParam<ListCase> {};

// Builds the expected text on its own, from the expected entries, and compares it with the list's
// count, entries, lookup and text together.
TEST_P(ElevationListTest, EntriesAndTextFollowTheTransectRule) {
  const ListCase& c = GetParam();
  const tarnell::ElevationList list(c.lowest, c.highest, c.step);
  ASSERT_EQ(list.Count(), static_cast<int64_t>(c.entries.size()));
  std::string text;
  for (size_t i = 0; i < c.entries.size(); ++i) {
    // Entry counts from 1, while the vector counts from 0.
    EXPECT_EQ(list.Entry(static_cast<int64_t>(i) + 1), c.entries[i]);
    EXPECT_TRUE(list.Contains(c.entries[i]));
    // Each entry is set right-aligned in six columns. The subtraction below is unsigned, so a case
    // must not list an entry of more than six characters; wider ones have their own test.
    std::string field = std::to_string(c.entries[i]);
    text += std::string(6 - field.size(), ' ') + field;
  }
  // The text has a fixed length of 200, filled up with blanks.
  text.resize(200, ' ');
  EXPECT_EQ(tarnell::ElevationListText(list), text);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ElevationListTest,
    ::testing::Values(ListCase{1500, 2000, 100, {1500, 1600, 1700, 1800, 1900, 2000}},
                      ListCase{1500, 1950, 100, {1500, 1600, 1700, 1800, 1900}},
                      ListCase{1500, 1450, 100, {1500}},   // quotient -0.5 truncates to 0
                      ListCase{1500, 1500, 100, {1500}},
                      ListCase{1500, 2000, 0, {1500}},
                      ListCase{1500, 2000, -100, {1500}},
                      ListCase{1500.9f, 1400, -5, {1500}},
                      ListCase{0.5f, 3, 0.5f, {0, 1, 1, 2, 2, 3}},  // each entry truncated
                      ListCase{1500, 1000, 100, {}}));               // n < 0: no entry

// 33 entries of six columns take 198 of the 200 characters. The last entry starts at offset 192,
// and two blanks remain.
TEST(ElevationList, ThirtyThreeEntriesFillTheTextToColumn198) {
  const tarnell::ElevationList list(0, 3200, 100);
  const std::string text = tarnell::ElevationListText(list);
  ASSERT_EQ(text.size(), 200u);
  EXPECT_EQ(text.substr(192, 6), "  3200");
  EXPECT_EQ(text.substr(198), "  ");
}

// The 34th entry would need columns 199 to 204, so it is left out of the text. It still belongs to
// the list: what is shown does not limit what may be chosen.
TEST(ElevationList, LongerTransectShowsWhatFitsAndKeepsEveryEntryChoosable) {
  const tarnell::ElevationList list(0, 3300, 100);
  EXPECT_EQ(list.Count(), 34);
  const std::string text = tarnell::ElevationListText(list);
  ASSERT_EQ(text.size(), 200u);
  EXPECT_EQ(text.substr(192, 6), "  3200");
  EXPECT_TRUE(list.Contains(3300));
  EXPECT_FALSE(list.Contains(3400));
}

// The list must answer from its range and step, since two thousand million entries could not
// sensibly be stored or walked for each lookup.
TEST(ElevationList, HugeTransectIsSearchedWithoutBuildingIt) {
  const tarnell::ElevationList list(0, 2.0e9f, 1);
  EXPECT_EQ(list.Steps(), 2000000000);
  EXPECT_TRUE(list.Contains(1234567));
  EXPECT_TRUE(list.Contains(0));
  EXPECT_FALSE(list.Contains(-1));
  // Cut to 32 bits, 5000000000 would become 705032704, which lies inside this transect. The lookup
  // therefore has to compare the full 64-bit value.
  EXPECT_FALSE(list.Contains(int64_t{5000000000}));  // beyond 32 bits: not in the list
  EXPECT_EQ(tarnell::ElevationListText(list).substr(0, 12), "     0     1");
  // The quotient is far beyond 32 bits, so the steps are held at INT32_MAX; converting such a
  // float to an integer without a limit would be undefined.
  const tarnell::ElevationList widest(0, 1.0e30f, 1);
  EXPECT_EQ(widest.Steps(), INT32_MAX);
  EXPECT_TRUE(widest.Contains(7));
}

// Seven digits do not fit the field, which is then filled with asterisks instead of a shortened
// and misleading number. The lookup works on the value, not on the text.
TEST(ElevationList, EntryTooWideForSixColumnsShowsAsterisks) {
  const tarnell::ElevationList list(1234567, 1234567, 1);
  EXPECT_EQ(tarnell::ElevationListText(list).substr(0, 6), "******");
  EXPECT_TRUE(list.Contains(1234567));
}

// ---------------------------------------------------------------------------------------
// The elevation prompt, through one menu call.

struct PromptOutcome {
  tarnell::MenuState menu;
  std::vector<Page> pages;
  // Tells a call that returned by itself from one that was cut off because the typed lines ran
  // out.
  bool inputEnded = false;
};

// Makes a single MENUA call without the program around it, so the menu state can be looked at
// afterwards. lastElevation stands for the value an earlier item left in the state. The state is
// passed by reference and lives outside the try block, so it can be inspected even when the input
// ends early.
PromptOutcome RunMenua(const std::vector<std::string>& lines, int32_t lastElevation = 0) {
  RecordingPresenter presenter(800, 600, lines);
  platform::GraphicsWindow gw(presenter);
  PromptOutcome outcome;
  outcome.menu.plotElevation = lastElevation;
  try {
    tarnell::MENUA(gw, outcome.menu);
  } catch (const platform::InputClosed&) {
    outcome.inputEnded = true;
  }
  outcome.pages = presenter.pages;
  return outcome;
}

// 1550 lies between the ends of the transect but is not one of its entries, so being in range is
// not enough.
TEST(ElevationPrompt, AsksUntilAListedElevationIsTyped) {
  DataFolder data("1500 2000 100");
  const PromptOutcome outcome = RunMenua({"3", "1550", "1700"});
  ASSERT_FALSE(outcome.inputEnded);
  EXPECT_EQ(outcome.menu.menuChoice, 3);
  EXPECT_EQ(outcome.menu.plotElevation, 1700);
  ASSERT_EQ(outcome.pages.size(), 3u);  // the menu, the prompt, the prompt again
}

TEST(ElevationPrompt, DrawsItsGbkTextsAndTheListAtTheirPlaces) {
  DataFolder data("1500 2000 100");
  const PromptOutcome outcome = RunMenua({"5", "1600"});
  ASSERT_EQ(outcome.pages.size(), 2u);
  const std::vector<DrawnText>& texts = outcome.pages[1].texts;
  ASSERT_EQ(texts.size(), 3u);
  const std::string selectable = "\xBF\xC9\xD1\xA1\xD1\xF9\xB5\xD8\xBA\xA3\xB0\xCE\xA3\xBA";
  const std::string specify = "\x20\xD6\xB8\xB6\xA8\xD1\xF9\xB5\xD8\xB8\xDF\xB6\xC8\x3D\x3D\x3E\x20\x20\x20";
  // The lengths are checked first, so a slip in the escapes above is reported as such and not as a
  // wrong drawing.
  ASSERT_EQ(selectable.size(), 14u);
  ASSERT_EQ(specify.size(), 19u);
  EXPECT_EQ(texts[0].bytes, selectable);
  EXPECT_EQ(texts[0].x, 120);
  EXPECT_EQ(texts[0].y, 255);
  // Six entries of six columns make 36 characters, and 164 blanks fill the text up to 200.
  EXPECT_EQ(texts[1].bytes, std::string("  1500  1600  1700  1800  1900  2000") + std::string(164, ' '));
  // The list follows the first text on the same row; its exact column is left open, and only its
  // being further right is required.
  EXPECT_GT(texts[1].x, 120);
  EXPECT_EQ(texts[1].y, 255);
  EXPECT_EQ(texts[2].bytes, specify);
  EXPECT_EQ(texts[2].x, 120);
  EXPECT_EQ(texts[2].y, 269);  // 0.9 of 300 truncates to 269
  for (const DrawnText& t : texts) {
    EXPECT_EQ(t.font, "t'Tms Rmn'h15w5b");
    EXPECT_EQ(t.colour, 9);
  }
  EXPECT_TRUE(HasColourIn(outcome.pages[1].canvas, 9, 120, 255, 400, 290));
}

struct PromptCase {
  std::string name;
  // Typed at the prompt, after the line "4" that the test itself puts in front.
  std::vector<std::string> lines;  // after the item line
  int32_t last;                    // PlotElevation from an earlier item
  int32_t chosen;
  size_t prompts;                  // prompt reads, empty lines included
};

void PrintTo(const PromptCase& c, std::ostream* os) {
  *os << "typed";
  for (const std::string& line : c.lines) *os << " \"" << line << '"';
  *os << " after " << c.last << ": " << c.chosen;
}

class ElevationPromptTest : public ::testing::TestWithParam<PromptCase> {};

// Every prompt read records a page and the menu records one before them, so the page count shows
// how often the question was waiting for input.
TEST_P(ElevationPromptTest, ChoosesTheTypedOrKeptElevation) {
  DataFolder data("1500 2000 100");
  std::vector<std::string> lines = {"4"};
  lines.insert(lines.end(), GetParam().lines.begin(), GetParam().lines.end());
  const PromptOutcome outcome = RunMenua(lines, GetParam().last);
  ASSERT_FALSE(outcome.inputEnded);
  EXPECT_EQ(outcome.menu.plotElevation, GetParam().chosen);
  EXPECT_EQ(outcome.pages.size(), 1 + GetParam().prompts);
}

// A slash or a lone comma leaves the earlier value in place, but that value must still be on the
// list: 1800 is taken at once, while 0 leads to a second prompt. Empty and blank lines do not
// answer the question; the read goes on to the next line, which is why two of them and "1900" make
// three reads. The names become part of the test names, so they must be unique and free of blanks
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Answers, ElevationPromptTest,
    ::testing::Values(PromptCase{"SlashKeepsLast", {"/"}, 1800, 1800, 1},
                      PromptCase{"LoneCommaKeepsLast", {","}, 1900, 1900, 1},
                      PromptCase{"SlashWithNoListedLastAsksAgain", {"/", "2000"}, 0, 2000, 2},
                      PromptCase{"LetterAsksAgain", {"abc", "1600"}, 0, 1600, 2},
                      PromptCase{"TooLargeFor32BitsAsksAgain", {"99999999999", "1500"}, 0, 1500, 2},
                      PromptCase{"DecimalsTruncate", {"1700.9"}, 0, 1700, 1},
                      PromptCase{"EmptyLinesArePassedOver", {"", "  ", "1900"}, 0, 1900, 3},
                      PromptCase{"RestOfLineDropped", {"1800 1900"}, 0, 1800, 1}),
    [](const auto& info) { return info.param.name; });

// With one entry there is nothing to choose, so only the menu page is recorded. The kept 1700 is
// replaced, because it is not on this transect.
TEST(ElevationPrompt, SingleElevationIsTakenWithoutPrompt) {
  DataFolder data("1500 1500 100");
  const PromptOutcome outcome = RunMenua({"6"}, 1700);
  ASSERT_FALSE(outcome.inputEnded);
  EXPECT_EQ(outcome.menu.plotElevation, 1500);
  EXPECT_EQ(outcome.pages.size(), 1u);
}

// The transect has a single elevation, which items that need one would take without asking. That
// 1700 survives shows that item 7 skips the choice altogether.
TEST(ElevationPrompt, OtherItemsLeaveThePlotElevationAlone) {
  DataFolder data("1500 1500 100");
  const PromptOutcome outcome = RunMenua({"7"}, 1700);
  EXPECT_EQ(outcome.menu.menuChoice, 7);
  EXPECT_EQ(outcome.menu.plotElevation, 1700);
}

// 0 to 3500 by 100 has 36 entries, of which the text shows 33, up to 3200.
TEST(ElevationPrompt, PromptAcceptsAnEntryBeyondTheShownText) {
  DataFolder data("0 3500 100");
  const PromptOutcome outcome = RunMenua({"3", "3500"});
  ASSERT_FALSE(outcome.inputEnded);
  EXPECT_EQ(outcome.menu.plotElevation, 3500);
}

// The three pages are the menu, the message and the menu again. The empty line closes the message,
// and the program goes on instead of ending with an error.
TEST(ElevationPrompt, EmptyTransectShowsAMessageAndReturnsToTheMenu) {
  DataFolder data("1500 1000 100");
  const Outcome outcome = RunFrontEnd(800, 600, Lines({"5", "", "0"}));
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.pages.size(), 3u);
  EXPECT_TRUE(PageShows(outcome.pages[1], "holds no elevation"));
  EXPECT_TRUE(PageShows(outcome.pages[2], "------  Select the item (0-7)  ------"));
}

// ---------------------------------------------------------------------------------------
// Faults.

struct ParaFault {
  std::string name;
  std::string contents;  // empty: no PARA.DAT at all
  // The expected report names the file as PlotSite/Para.dat, whatever the case of the name written
  // by the tests.
  std::string report;
};

void PrintTo(const ParaFault& c, std::ostream* os) { *os << c.report.substr(0, c.report.find(',')); }

class ParameterFileFaultTest : public ::testing::TestWithParam<ParaFault> {};

// The fault comes up before a menu is drawn, so the first page is already the message. The empty
// line closes it, and the "0" is left unread.
TEST_P(ParameterFileFaultTest, EndsWithTheReportShownFirstAndCreatesNoFile) {
  DataFolder data("");
  if (!GetParam().contents.empty()) WriteFile(data.Path() / "PlotSite" / "PARA.DAT", GetParam().contents);
  testing::internal::CaptureStderr();
  const Outcome outcome = RunFrontEnd(800, 600, Lines({"", "0"}));
  // Fetching the text also ends the capture, so it comes before the assertions that may leave the
  // test early.
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome.status, 1);
  ASSERT_EQ(outcome.pages.size(), 1u);  // the message screen, then the end
  EXPECT_TRUE(PageShows(outcome.pages[0], GetParam().report));
  EXPECT_NE(err.find(GetParam().report), std::string::npos) << err;
  // Counts the entries of the folder. A missing parameter file must not come into being through
  // the attempt to open it, so the folder stays empty in that case.
  const size_t files = static_cast<size_t>(std::distance(fs::directory_iterator(data.Path() / "PlotSite"),
                                                          fs::directory_iterator()));
  EXPECT_EQ(files, GetParam().contents.empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ParameterFileFaultTest,
    ::testing::Values(ParaFault{"Missing", "", "file not found, unit 100, file PlotSite/Para.dat"},
                      ParaFault{"Short", "1\r\n2\r\n3\r\n", "end-of-file during read, unit 100, file PlotSite/Para.dat"},
                      ParaFault{"NotANumber", ParaWithRange("1500 abc 100"),
                                "list-directed I/O syntax error, unit 100, file PlotSite/Para.dat"}),
    [](const auto& info) { return info.param.name; });

// Without a graphics mode there is no screen to show the report on, so no page is recorded and
// standard error is the only place it can appear. The parameter file is a valid one, which leaves
// the mode as the cause of the failure.
TEST(MenuFaults, ModeThatCannotBeSetEndsWithTheReportOnStandardError) {
  DataFolder data("1500 2000 100");
  RecordingPresenter presenter(800, 600, {"0"});
  presenter.modeAvailable = false;
  platform::GraphicsWindow gw(presenter);
  testing::internal::CaptureStderr();
  const int status = tarnell::FORESTSUCCESSIONMODEL(gw);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  EXPECT_TRUE(presenter.pages.empty());
  EXPECT_NE(err.find("Error:  cannot set graphics mode"), std::string::npos) << err;
}

// Unlike a fault in the menu's own parameter file, a failing reader does not end the program. Each
// item gives a report page and, after Enter, the menu: five pages for two items, with status 0 at
// the end.
TEST(MenuFaults, ReaderReportIsShownAndTheMenuComesBack) {
  DataFolder data("1500 2000 100");  // no result files: every reader fails
  testing::internal::CaptureStderr();
  const Outcome outcome = RunFrontEnd(800, 600, Lines({"7", "", "2", "", "0"}));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.pages.size(), 5u);
  EXPECT_TRUE(PageShows(outcome.pages[1], "Press Enter to return to the menu"));
  EXPECT_TRUE(PageShows(outcome.pages[2], "------  Select the item (0-7)  ------"));
  EXPECT_TRUE(PageShows(outcome.pages[3], "Press Enter to return to the menu"));
  EXPECT_TRUE(PageShows(outcome.pages[4], "------  Select the item (0-7)  ------"));
  EXPECT_NE(err.find("unit"), std::string::npos) << err;
}

// A reader's report too long for the message page is wrapped at its blanks; the text it
// quotes, a run of GBK characters after an odd number of other bytes, is broken only between
// whole characters, whatever the page's width.
TEST(MessageScreen, LongReportWrapsAtBlanksAndOnlyBetweenWholeCharacters) {
  // Each character takes two bytes, so n characters fill 2n columns of a row.
  const auto chinese = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "\xD6\xD0";
    return text;
  };
  const std::string first = "list-directed I/O syntax error, ";
  const std::string second = "unit 2, file PlotSite/para.dat, ";
  struct Case {
    int width;  // of the page: 8 tenths of it hold the rows, 10 pixels a byte
    std::vector<std::string> rows;
  };
  // Both opening parts are 32 bytes long. At 800 a row holds 640 / 10 = 64 bytes, so the two fit
  // exactly together. At 400 it holds 32: the quoted run is cut after the quote, the 1 and 15
  // characters, 2 + 30 bytes. At 390 it holds 31, where a 15th character would be split, so the
  // row stops at 14. The blank at a break stays with its row and may pass the limit, as the 32
  // bytes of the first part do at 390.
  const Case cases[] = {
      {800, {first + second, "line 32: \"1" + chinese(19) + "...\""}},
      {400, {first, second, "line 32: ", "\"1" + chinese(15), chinese(4) + "...\""}},
      {390, {first, second, "line 32: ", "\"1" + chinese(14), chinese(5) + "...\""}},
  };
  for (const Case& c : cases) {
    DataFolder data("");
    std::string para;
    for (int i = 1; i <= 31; ++i) para += (i == 14 ? std::string("1500 2000 100") : "line " + std::to_string(i)) + "\r\n";
    para += "OAK 1" + chinese(40) + " 80.\r\n";  // AGEMAX: no number
    WriteFile(data.Para(), para);
    WriteFile(data.Path() / "PlotSite" / "FEATURE.dat",
              "Latitude  42.0\r\nx\r\nx\r\n           1           1          10\r\nOak\r\n");
    testing::internal::CaptureStderr();
    const Outcome outcome = RunFrontEnd(c.width, 600, Lines({"2", "", "0"}));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(outcome.pages.size(), 3u) << c.width;
    // Colour 12 picks out the rows of the report and leaves aside the other texts on the page.
    std::vector<std::string> rows;
    for (const DrawnText& t : outcome.pages[1].texts)
      if (t.colour == 12) rows.push_back(t.bytes);
    EXPECT_EQ(rows, c.rows) << c.width;
  }
}

// ---------------------------------------------------------------------------------------
// The menu's hold on PARA.DAT from one menu call to the next: the transect is read anew at
// every call (so a changed or broken parameter file is seen at the next menu), but not when
// an unreadable choice only redraws the screen; the ElevationRange values are kept between
// calls, so a slash on line 14 leaves the earlier values in force.

// The ElevationListText drawn on a prompt page (the text right after the first GBK line).
std::string ListTextOn(const Page& page) {
  // Written as i + 1 < size because size - 1 would wrap around on a page without texts; it also
  // keeps the next text within bounds.
  for (size_t i = 0; i + 1 < page.texts.size(); ++i)
    if (page.texts[i].bytes == tarnell::kSelectableElevations) return page.texts[i + 1].bytes;
  return "(no prompt)";
}

// Brings the entries to the fixed 200 characters of the drawn text, so the tests need to write
// only the visible part.
std::string ListText(const std::string& entries) {
  std::string text = entries;
  text.resize(200, ' ');
  return text;
}

constexpr const char* kSelection = "------  Select the item (0-7)  ------";

// The hook runs after the first page is recorded and before "x" is handed over, so the file is
// already gone when the first redraw begins. If a redraw read it again, the run would end with
// status 1.
TEST(MenuRedraw, UnreadableChoiceRedrawsWithoutAModeSwitchOrAnotherReadOfTheParameterFile) {
  DataFolder data("1500 2000 100");
  // The parameter file goes away while the first menu waits; the redraws must not need it.
  const Outcome outcome = RunFrontEnd(800, 600, {{"x", [&] { fs::remove(data.Para()); }}, {"9", nullptr}, {"0", nullptr}});
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.pages.size(), 3u);
  for (const Page& page : outcome.pages) {
    EXPECT_TRUE(PageShows(page, kSelection));
    EXPECT_EQ(page.modeSwitches, 1);
  }
}

// The seven pages are menu, report, menu, prompt, prompt again, report and menu. The file is
// changed just before the Enter that closes the first report, so the next menu call is the first
// one that can see the new transect.
TEST(MenuCall, EveryMenuCallReadsTheTransectAnew) {
  DataFolder data("1500 2000 100");
  // Item 7 finds no GradeSites.csv: its report is shown, and meanwhile the transect changes.
  const Outcome outcome = RunFrontEnd(800, 600, {{"7", nullptr},
                                       {"", [&] { data.SetRange("500 700 100"); }},
                                       {"3", nullptr},
                                       {"1500", nullptr},
                                       {"600", nullptr},
                                       {"", nullptr},
                                       {"0", nullptr}});
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.pages.size(), 7u);
  EXPECT_TRUE(PageShows(outcome.pages[1], "file not found, unit 10, file PlotSite/GradeSites.csv"));
  EXPECT_TRUE(PageShows(outcome.pages[1], "The model (item 1) has to run first."));
  EXPECT_TRUE(PageShows(outcome.pages[2], kSelection));
  // 1500 was on the old transect only: asked again; 600 is taken.
  EXPECT_EQ(ListTextOn(outcome.pages[3]), ListText("   500   600   700"));
  EXPECT_EQ(ListTextOn(outcome.pages[4]), ListText("   500   600   700"));
  EXPECT_TRUE(PageShows(outcome.pages[5], "file not found, unit 1, file PlotSite/Feature.dat"));
  EXPECT_TRUE(PageShows(outcome.pages[6], kSelection));
}

// The program starts with a good file and the fault is made while a report is waiting, so the
// first menu works and the second call fails. The third line closes the fault's message and the
// "0" is never read, which leaves three pages.
TEST(MenuCall, ParameterFileBrokenWhileRunningEndsTheProgramAtTheNextMenu) {
  struct Case {
    std::string name;
    std::function<void(const DataFolder&)> breakIt;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"Removed", [](const DataFolder& d) { fs::remove(d.Para()); },
       "file not found, unit 100, file PlotSite/Para.dat"},
      {"NotANumber", [](const DataFolder& d) { d.SetRange("1500 x 100"); },
       "list-directed I/O syntax error, unit 100, file PlotSite/Para.dat"},
      {"Short", [](const DataFolder& d) { WriteFile(d.Para(), "1\r\n2\r\n"); },
       "end-of-file during read, unit 100, file PlotSite/Para.dat"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so the damage done by one does not reach the next.
    DataFolder data("1500 2000 100");
    testing::internal::CaptureStderr();
    const Outcome outcome =
        RunFrontEnd(800, 600, {{"7", nullptr}, {"", [&] { c.breakIt(data); }}, {"", nullptr}, {"0", nullptr}});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome.status, 1) << c.name;
    ASSERT_EQ(outcome.pages.size(), 3u) << c.name;
    EXPECT_TRUE(PageShows(outcome.pages[2], c.report)) << c.name;
    EXPECT_NE(err.find(c.report), std::string::npos) << c.name << ": " << err;
  }
}

// The slash ends the read after the first value, so 1700 is new while 2000 and 100 stay. That
// gives (2000 - 1700) / 100 = 3 steps and four entries. The typed 1500 was on the first transect
// but is refused now, and 1800 is taken.
TEST(MenuCall, SlashOnLineFourteenKeepsTheRangeValuesOfTheCallBefore) {
  DataFolder data("1500 2000 100");
  // The second menu reads a new lowest elevation and keeps highest 2000 and step 100.
  const Outcome outcome = RunFrontEnd(
      800, 600, {{"7", nullptr}, {"", [&] { data.SetRange("1700 /"); }}, {"5", nullptr}, {"1500", nullptr}, {"1800", nullptr},
       {"", nullptr}, {"0", nullptr}});
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.pages.size(), 7u);
  EXPECT_EQ(ListTextOn(outcome.pages[3]), ListText("  1700  1800  1900  2000"));
  EXPECT_TRUE(PageShows(outcome.pages[5], "file not found, unit 1, file PlotSite/Feature.dat"));
}

}  // namespace
