// The menu's hold on PARA.DAT from one menu call to the next: the transect is read anew at
// every call (so a changed or broken parameter file is seen at the next menu), but not when
// an unreadable choice only redraws the screen; the ElevationRange values are kept between
// calls, so a slash on line 14 leaves the earlier values in force.
#include "frontend/menu.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "tests/support/testutil.h"

namespace {

namespace fs = std::filesystem;
using platform::DrawnText;
using testutil::ScopedCwd;
using testutil::TempDir;
using testutil::WriteFile;

// A typed line, and what happens to the data folder just before it is typed.
struct Typed {
  std::string line;
  std::function<void()> before;
};

// Keeps the texts drawn before every read and counts the mode switches.
class HookedPresenter final : public platform::Presenter {
 public:
  HookedPresenter(int width, int height, std::vector<Typed> lines)
      : width_(width), height_(height), lines_(std::move(lines)) {}
  bool OpenMode(int& width, int& height) override {
    ++modeSwitches;
    width = width_;
    height = height_;
    return true;
  }
  void TextDrawn(const DrawnText& text) override { texts_.push_back(text); }
  bool ReadLine(const platform::Canvas&, std::string& line,
                const std::function<void(const std::string&)>& echo) override {
    pages.push_back(texts_);
    modeSwitchesAtRead.push_back(modeSwitches);
    texts_.clear();
    if (next_ >= lines_.size()) return false;
    const Typed& typed = lines_[next_++];
    if (typed.before) typed.before();
    line = typed.line;
    echo(line);
    return true;
  }
  int modeSwitches = 0;
  std::vector<int> modeSwitchesAtRead;      // mode switches made before each read
  std::vector<std::vector<DrawnText>> pages;  // texts drawn since the read before

 private:
  int width_, height_;
  std::vector<Typed> lines_;
  size_t next_ = 0;
  std::vector<DrawnText> texts_;
};

std::string ParaWithRange(const std::string& line14) {
  std::string text;
  for (int i = 1; i <= 13; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text + line14 + "   ELEV0 ELEVEND ELEVSTEP (m)\r\n  15.00  SLOPE\r\n";
}

class DataFolder {
 public:
  explicit DataFolder(const std::string& line14) {
    fs::create_directories(dir_ / "PlotSite");
    SetRange(line14);
  }
  void SetRange(const std::string& line14) const { WriteFile(Para(), ParaWithRange(line14)); }
  fs::path Para() const { return dir_ / "PlotSite" / "PARA.DAT"; }

 private:
  TempDir dir_;
  ScopedCwd cwd_{dir_.Path()};
};

struct Outcome {
  int status = -1;  // -1 when the input ran out
  std::vector<std::vector<DrawnText>> pages;
  std::vector<int> modeSwitchesAtRead;
};

Outcome RunFrontEnd(std::vector<Typed> lines) {
  HookedPresenter presenter(800, 600, std::move(lines));
  platform::GraphicsWindow gw(presenter);
  Outcome outcome;
  try {
    outcome.status = tarnell::FORESTSUCCESSIONMODEL(gw);
  } catch (const platform::InputClosed&) {
  }
  outcome.pages = presenter.pages;
  outcome.modeSwitchesAtRead = presenter.modeSwitchesAtRead;
  return outcome;
}

bool Shows(const std::vector<DrawnText>& page, const std::string& text) {
  for (const DrawnText& t : page)
    if (t.bytes.find(text) != std::string::npos) return true;
  return false;
}

// The ElevationListText drawn on a prompt page (the text right after the first GBK line).
std::string ListTextOn(const std::vector<DrawnText>& page) {
  for (size_t i = 0; i + 1 < page.size(); ++i)
    if (page[i].bytes == tarnell::kSelectableElevations) return page[i + 1].bytes;
  return "(no prompt)";
}

std::string ListText(const std::string& entries) {
  std::string text = entries;
  text.resize(200, ' ');
  return text;
}

constexpr const char* kSelection = "------  Select the item (0-7)  ------";

TEST(MenuRedraw, UnreadableChoiceRedrawsWithoutAModeSwitchOrAnotherReadOfTheParameterFile) {
  DataFolder data("1500 2000 100");
  // The parameter file goes away while the first menu waits; the redraws must not need it.
  const Outcome outcome = RunFrontEnd({{"x", [&] { fs::remove(data.Para()); }}, {"9", nullptr}, {"0", nullptr}});
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.pages.size(), 3u);
  for (const auto& page : outcome.pages) EXPECT_TRUE(Shows(page, kSelection));
  EXPECT_EQ(outcome.modeSwitchesAtRead, (std::vector<int>{1, 1, 1}));
}

TEST(MenuCall, EveryMenuCallReadsTheTransectAnew) {
  DataFolder data("1500 2000 100");
  // Item 7 finds no GradeSites.csv: its report is shown, and meanwhile the transect changes.
  const Outcome outcome = RunFrontEnd({{"7", nullptr},
                                       {"", [&] { data.SetRange("500 700 100"); }},
                                       {"3", nullptr},
                                       {"1500", nullptr},
                                       {"600", nullptr},
                                       {"", nullptr},
                                       {"0", nullptr}});
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.pages.size(), 7u);
  EXPECT_TRUE(Shows(outcome.pages[1], "file not found, unit 10, file PlotSite/GradeSites.csv"));
  EXPECT_TRUE(Shows(outcome.pages[2], kSelection));
  // 1500 was on the old transect only: asked again; 600 is taken.
  EXPECT_EQ(ListTextOn(outcome.pages[3]), ListText("   500   600   700"));
  EXPECT_EQ(ListTextOn(outcome.pages[4]), ListText("   500   600   700"));
  EXPECT_TRUE(Shows(outcome.pages[5], "file not found, unit 1, file PlotSite/Feature.dat"));
  EXPECT_TRUE(Shows(outcome.pages[6], kSelection));
}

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
    DataFolder data("1500 2000 100");
    testing::internal::CaptureStderr();
    const Outcome outcome =
        RunFrontEnd({{"7", nullptr}, {"", [&] { c.breakIt(data); }}, {"", nullptr}, {"0", nullptr}});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome.status, 1) << c.name;
    ASSERT_EQ(outcome.pages.size(), 3u) << c.name;
    EXPECT_TRUE(Shows(outcome.pages[2], c.report)) << c.name;
    EXPECT_NE(err.find(c.report), std::string::npos) << c.name << ": " << err;
  }
}

TEST(MenuCall, SlashOnLineFourteenKeepsTheRangeValuesOfTheCallBefore) {
  DataFolder data("1500 2000 100");
  // The second menu reads a new lowest elevation and keeps highest 2000 and step 100.
  const Outcome outcome = RunFrontEnd(
      {{"7", nullptr}, {"", [&] { data.SetRange("1700 /"); }}, {"5", nullptr}, {"1500", nullptr}, {"1800", nullptr},
       {"", nullptr}, {"0", nullptr}});
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.pages.size(), 7u);
  EXPECT_EQ(ListTextOn(outcome.pages[3]), ListText("  1700  1800  1900  2000"));
  EXPECT_TRUE(Shows(outcome.pages[5], "file not found, unit 1, file PlotSite/Feature.dat"));
}

}  // namespace
