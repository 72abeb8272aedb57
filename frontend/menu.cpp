/*
 * Drives the menu loop that ties the front end together. Each pass of FORESTSUCCESSIONMODEL lets
 * MENUA set up the screen, reread the transect and take a choice, then starts the model program or
 * calls a reader for it. One MenuState outlives the passes, so the last accepted elevation can
 * serve as the default of the next prompt. A RunError raised in MENUA ends the loop with status 1,
 * while one raised by a reader is shown and the menu returns.
 */
#include "frontend/menu.h"

#include <algorithm>
#include <array>

#include "frontend/charts.h"
#include "frontend/message.h"
#include "frontend/readers.h"
#include "platform/process.h"
#include "records/elevations.h"
#include "records/records.h"

namespace tarnell {

namespace {

// One line of the menu screen: its text and its place as fractions of the half sizes.
struct MenuLine {
  std::string_view text;
  float fx, fy;
};

constexpr MenuLine kTitle = {"===  Valdor Forest Succession Model V3.0 ===", 0.2f, 0.1f};
// The digits in these texts are tied to the code by hand: they must match the cases in RunReader
// and FORESTSUCCESSIONMODEL and the range 0 to 7 in MenuChoiceOf.
constexpr std::array<MenuLine, 10> kItemLines = {{
    {"0  ---  Exit the simulation system ", 0.3f, 0.30f},
    {"1  ---  Run the succession model ", 0.3f, 0.35f},
    {"2  ---  Show the bio-characteristics of trees", 0.3f, 0.40f},
    {"3  ---  Plot color DBH structure for species ", 0.3f, 0.45f},
    {"4  ---  Plot shade DBH structure for species", 0.3f, 0.50f},
    {"5  ---  Plot the woods growth process", 0.3f, 0.55f},
    {"6  ---  Plot the soil succession process", 0.3f, 0.60f},
    {"7  ---  Vertical distribution of tree species", 0.3f, 0.65f},
    {"------  Select the item (0-7)  ------", 0.3f, 0.75f},
    {"         ==>   ", 0.3f, 0.80f},
}};

constexpr int kTitleColour = 1;
constexpr int kItemColour = 9;
constexpr int kEchoColour = 9;   // typed input, visible on the white page
constexpr int kPageColour = 15;
constexpr size_t kListedEntries = kElevationListTextLength / kElevationFieldWidth;  // 33

// Typed lines as a source of free-format records.
class TypedLines final : public records::LineSource {
 public:
  explicit TypedLines(platform::GraphicsWindow& gw) : gw_(gw) {}
  // Reports no end of input: a caller that asks for another line gets the next typed one.
  bool NextLine(std::string& line) override {
    line = gw_.ReadTypedLine();
    return true;
  }
  int Unit() const override { return 5; }
  std::string_view Name() const override { return "keyboard"; }

 private:
  platform::GraphicsWindow& gw_;
};

void DrawLine(platform::GraphicsWindow& gw, const MenuState& menu, const MenuLine& line) {
  gw.MoveToPixel(MenuPosition(line.fx, menu.halfWidth), MenuPosition(line.fy, menu.halfHeight));
  gw.DrawText(line.text);
}

// Used twice, and both uses must agree: MENUA decides by it whether to set plotElevation, the main
// loop whether an empty transect rules the choice out.
bool NeedsElevation(int32_t choice) { return choice >= 3 && choice <= 6; }

// Items 2 to 7: a reader's report is shown and the menu comes back.
void RunReader(platform::GraphicsWindow& gw, const MenuState& menu) {
  PageCharts charts(gw);
  try {
    switch (menu.menuChoice) {
      case 2: FEATURE(charts); break;
      // The second argument picks the drawing mode, 1 for colour and 0 for shade.
      case 3: STRUCT(charts, 1, menu.plotElevation); break;
      case 4: STRUCT(charts, 0, menu.plotElevation); break;
      case 5: GROWTH(charts, menu.plotElevation); break;
      case 6: SOILSUB(charts, menu.plotElevation); break;
      case 7: GRADE(charts); break;
      default: break;
    }
  } catch (const records::RunError& e) {
    ShowMessage(gw, e.what());
  }
}

}  // namespace

// Stores the start, the step and the number of steps; entries are computed on demand. Zero steps
// still means one entry.
ElevationList::ElevationList(float lowest, float highest, float step)
    : lowest_(lowest), step_(step), n_(records::ElevationSteps(lowest, highest, step)) {}

// Entries count from 1 but steps from 0, hence i - 1. The check runs on the 64-bit index, before
// it is narrowed.
int32_t ElevationList::Entry(int64_t i) const {
  if (i < 1 || i > Count()) records::FailIndex("ElevationList", i, Count());
  return records::ElevationKeyAt(lowest_, step_, static_cast<int32_t>(i - 1));
}

bool ElevationList::Contains(int64_t elevation) const {
  if (Count() == 0) return false;
  if (n_ == 0) return Entry(1) == elevation;
  // With a positive step the entries never decrease: search the whole transect.
  int64_t low = 1, high = Count();
  // Finds the first entry not below the target. Among 1000, 1200, 1400, 1600, a search for 1400
  // tries entry 2 (too low, low = 3), then entry 3 (high = 3), and stops there. A target outside
  // the list ends on the first or last entry and fails the final comparison.
  while (low < high) {
    const int64_t mid = low + (high - low) / 2;
    if (Entry(mid) < elevation)
      low = mid + 1;
    else
      high = mid;
  }
  return Entry(low) == elevation;
}

std::string ElevationListText(const ElevationList& list) {
  std::string text;
  text.reserve(kElevationListTextLength);
  // Entries past the 33rd are left out of the text, yet Contains still accepts them.
  const int64_t shown = std::min<int64_t>(list.Count(), kListedEntries);
  for (int64_t i = 1; i <= shown; ++i) text += records::FormatInteger(list.Entry(i), kElevationFieldWidth);
  text.resize(kElevationListTextLength, ' ');
  return text;
}

int16_t MenuPosition(float fraction, int16_t half) {
  // The product is formed in double precision: 0.35 (0.349999994 in single precision)
  // times 400 gives 139, not 140.
  return static_cast<int16_t>(records::TruncToInt(static_cast<double>(fraction) * half));
}

void ReadElevationRange(MenuState& menu) {
  records::InputFile para(kParameterUnit, kParameterFile);
  records::SkipLines(para, 13);
  const std::array<records::InVar, 3> vars = {&menu.lowest, &menu.highest, &menu.step};
  records::ReadFree(para, vars);
  para.Close();
  menu.list = ElevationList(menu.lowest, menu.highest, menu.step);
  // Rebuilt together with the list, so the prompt does not offer elevations of an earlier range.
  menu.listText = ElevationListText(menu.list);
}

// Judges by the first character alone, so "42" selects item 4. The result -1 makes MENUA draw the
// menu again.
int32_t MenuChoiceOf(std::string_view line) {
  const std::string key(1, line.empty() ? ' ' : line.front());
  // A lone sign is no digit: the menu is drawn again.
  if (key == "+" || key == "-") return -1;
  int32_t choice = 0;
  const std::array<records::InVar, 1> vars = {&choice};
  if (records::ReadFromTextStatus(key, {records::Int(1)}, vars) != 0) return -1;
  // One digit can still be 8 or 9, which no item has.
  if (choice < 0 || choice > 7) return -1;
  return choice;
}

void MenuScreen(platform::GraphicsWindow& gw, const MenuState& menu) {
  gw.ClearScreen();
  gw.ClearScreen();
  gw.RegisterFonts();
  gw.SelectFont(kTitleFont);
  gw.SetBackgroundColour(kPageColour);
  // Cleared again after the background colour is set, so that the page takes that colour.
  gw.ClearScreen();
  gw.SetDrawColour(kTitleColour);
  DrawLine(gw, menu, kTitle);
  gw.SelectFont(kItemFont);
  gw.SetDrawColour(kItemColour);
  for (const MenuLine& line : kItemLines) DrawLine(gw, menu, line);
}

// Repeats until the elevation is in the list; plotElevation changes on success alone.
void ElevationPrompt(platform::GraphicsWindow& gw, MenuState& menu) {
  gw.SelectFont(kPromptFont);
  TypedLines typed(gw);
  while (true) {
    gw.MoveToPixel(MenuPosition(0.3f, menu.halfWidth), MenuPosition(0.85f, menu.halfHeight));
    gw.DrawText(kSelectableElevations);
    gw.DrawText(menu.listText);
    gw.MoveToPixel(MenuPosition(0.3f, menu.halfWidth), MenuPosition(0.9f, menu.halfHeight));
    gw.DrawText(kSpecifyElevation);
    gw.SetTextColour(kEchoColour);
    // A slash or a lone comma gives no value: the last PlotElevation stands.
    int32_t elevation = menu.plotElevation;
    try {
      const std::array<records::InVar, 1> vars = {&elevation};
      records::ReadFree(typed, vars);
    } catch (const records::RunError&) {
      continue;  // not a number (or not a 32-bit one): ask again
    }
    // A default that was kept is checked too, since the transect may have changed since it was
    // accepted.
    if (menu.list.Contains(elevation)) {
      menu.plotElevation = elevation;
      return;
    }
  }
}

void MENUA(platform::GraphicsWindow& gw, MenuState& menu) {
  if (gw.EnterGraphicsMode() == 0) records::Fail(std::string(kModeFailure));
  int16_t width = 0, height = 0;
  gw.GetScreenSize(width, height);
  // MenuPosition scales by these halves, so they must be set before anything is drawn. A width of
  // 800 gives 400, and fraction 0.3 lands on pixel 120.
  menu.halfWidth = static_cast<int16_t>(width / 2);
  menu.halfHeight = static_cast<int16_t>(height / 2);
  // Runs before the choice is read, so an unreadable parameter file ends the program whatever the
  // user would have picked.
  ReadElevationRange(menu);

  int32_t choice = -1;
  while (choice < 0) {
    MenuScreen(gw, menu);
    gw.SetTextColour(kEchoColour);
    choice = MenuChoiceOf(gw.ReadTypedLine());
  }
  menu.menuChoice = choice;
  // With an empty transect plotElevation keeps its old value, so the caller must test Count()
  // again before using it.
  if (!NeedsElevation(choice) || menu.list.Count() == 0) return;
  // A single elevation leaves nothing to choose, so it is taken without a prompt.
  if (menu.list.Steps() == 0)
    menu.plotElevation = menu.list.Entry(1);
  else
    ElevationPrompt(gw, menu);
}

void RunModel(platform::GraphicsWindow& gw) {
  platform::Presenter& presenter = gw.GetPresenter();
  presenter.SetBusy(true);
  platform::LaunchResult run;
  try {
    run = platform::RunAndWaitFor(std::string(kModelProgram));
  } catch (...) {
    // The busy state has to be lifted on this path as well, before the exception travels on.
    presenter.SetBusy(false);
    throw;
  }
  presenter.SetBusy(false);
  const std::string model(kModelProgram);
  // The order of the tests matters: the signal is used when the program did not exit by itself,
  // the exit code when it did. A normal end without a warning shows nothing.
  if (!run.started) {
    ShowMessage(gw, "The model program could not be started:\n" + run.error);
  } else if (!run.error.empty()) {
    ShowMessage(gw, "The model program was lost:\n" + run.error);
  } else if (!run.exited) {
    ShowMessageWithReport(gw, model + " was ended by signal " + std::to_string(run.signal) + ".",
                          LastReportLines(run.report));
  } else if (run.exitCode != 0) {
    ShowMessageWithReport(gw, model + " ended with status " + std::to_string(run.exitCode) + ".",
                          LastReportLines(run.report));
  } else if (const std::string warning = ReportLinesWith(run.report, kAsteriskWarning); !warning.empty()) {
    ShowMessageWithReport(gw, model + " ended normally, with this warning:", warning);
  }
}

int FORESTSUCCESSIONMODEL(platform::GraphicsWindow& gw) {
  MenuState menu;
  while (true) {
    try {
      MENUA(gw, menu);
    } catch (const records::RunError& e) {
      // The program ends on this report; when a window shows it, the user reads it first.
      try {
        // Closing the window here raises InputClosed, which is swallowed so that the status stays
        // 1; elsewhere it reaches main, which returns 0.
        ShowMessage(gw, e.what(), kEndPrompt);
      } catch (const platform::InputClosed&) {
      }
      return 1;
    }
    switch (menu.menuChoice) {
      case 0:
        return 0;
      case 1:
        RunModel(gw);
        break;
      default:
        if (NeedsElevation(menu.menuChoice) && menu.list.Count() == 0)
          ShowMessage(gw, "The transect of PlotSite/PARA.DAT holds no elevation.");
        else
          RunReader(gw, menu);
        break;
    }
  }
}

}  // namespace tarnell
