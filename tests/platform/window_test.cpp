// The real window: Tarnell on a private X server (Xvfb), looked at through a screenshot.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/x_server.h"
#include "tests/support/testutil.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testutil::BinPath;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;
using xtest::FindOnPath;
using xtest::Start;
using xtest::Stop;
using xtest::WaitFor;

// The processes whose parent is `pid`.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t paren = line.rfind(')');
    if (paren == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + paren + 1, " %c %ld", &state, &parent) == 2 && parent == pid)
      children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

struct Image {
  int width = 0, height = 0;
  std::string rgb;
  bool Is(int x, int y, unsigned r, unsigned g, unsigned b) const {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return static_cast<unsigned char>(rgb[at]) == r && static_cast<unsigned char>(rgb[at + 1]) == g &&
           static_cast<unsigned char>(rgb[at + 2]) == b;
  }
  bool Has(int left, int top, int right, int bottom, unsigned r, unsigned g, unsigned b) const {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (Is(x, y, r, g, b)) return true;
    return false;
  }
};

// A binary PPM (P6, maxval 255).
bool ReadPpm(const fs::path& path, Image& image) {
  if (!fs::exists(path)) return false;
  const std::string bytes = ReadFile(path);
  size_t at = 0;
  std::vector<int> numbers;
  if (bytes.rfind("P6", 0) != 0) return false;
  at = 2;
  while (numbers.size() < 3 && at < bytes.size()) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    if (at < bytes.size() && bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
      continue;
    }
    size_t end = at;
    while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
    if (end == at) return false;
    numbers.push_back(std::stoi(bytes.substr(at, end - at)));
    at = end;
  }
  ++at;  // the single blank after maxval
  if (numbers.size() != 3 || numbers[2] != 255) return false;
  image.width = numbers[0];
  image.height = numbers[1];
  image.rgb = bytes.substr(at);
  return image.rgb.size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    import_ = FindOnPath("import");
    if (FindOnPath("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    if (import_.empty()) GTEST_SKIP() << "import (imagemagick) is not installed";
    ASSERT_TRUE(server_.Start(dir_.Path())) << "no X server could be started: " << server_.Log();
    display_ = server_.Display();
  }
  void TearDown() override {
    Stop(tarnell_);
  }
  // Types with xdotool into the window; its exit status.
  int Keys(std::vector<std::string> args) {
    args.insert(args.begin(), xdotool_);
    const pid_t pid = Start(args, dir_.Path(), display_, dir_ / "xdotool.log");
    const int status = WaitFor(pid, 60000ms);
    if (status < 0) Stop(pid);
    return status;
  }
  // Starts Tarnell in the test's folder and waits until its menu is on the screen.
  bool StartAndShowMenu(Image& image) {
    tarnell_ = Start({BinPath("Tarnell").string()}, dir_.Path(), display_, dir_ / "tarnell.log");
    for (int attempt = 0; attempt < 300; ++attempt) {
      std::this_thread::sleep_for(200ms);
      if (Screenshot(image) && image.Has(153, 115, 400, 131, 0, 0, 255)) return true;
    }
    return false;
  }
  bool Screenshot(Image& image) {
    const fs::path shot = dir_ / "shot.ppm";
    fs::remove(shot);
    const pid_t pid = Start({import_, "-display", display_, "-window", "root", "-depth", "8", shot.string()}, dir_.Path(), display_,
                            dir_ / "import.log");
    const int status = WaitFor(pid, 60000ms);
    if (status < 0) Stop(pid);
    return status == 0 && ReadPpm(shot, image);
  }

  TempDir dir_;
  xtest::XServer server_;
  std::string import_, display_, xdotool_ = FindOnPath("xdotool");
  pid_t tarnell_ = -1;
};

TEST_F(WindowTest, MenuFillsTheScreenWhiteWithBlueItemsAndClosingEndsTheProgramCleanly) {
  fs::create_directories(dir_ / "PlotSite");
  std::string para;
  for (int i = 1; i <= 13; ++i) para += "line\r\n";
  WriteFile(dir_ / "PlotSite" / "PARA.DAT", para + "1500 2000 100\r\n");
  tarnell_ = Start({BinPath("Tarnell").string()}, dir_.Path(), display_, dir_ / "tarnell.log");

  Image image;
  bool menuShown = false;
  for (int attempt = 0; attempt < 300 && !menuShown; ++attempt) {
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(WaitFor(tarnell_, 1ms), -1) << ReadFile(dir_ / "tarnell.log");
    menuShown = Screenshot(image) && image.width == 1024 && image.Is(1023, 767, 255, 255, 255) &&
                image.Has(153, 115, 400, 131, 0, 0, 255);
  }
  ASSERT_TRUE(menuShown) << "no menu on the screen";
  EXPECT_TRUE(image.Is(0, 767, 255, 255, 255));
  EXPECT_TRUE(image.Is(512, 600, 255, 255, 255));
  EXPECT_TRUE(image.Has(102, 38, 500, 64, 0, 0, 0x80));     // the navy title
  for (int y : {115, 134, 153, 172, 192, 211, 230, 249, 288})
    EXPECT_TRUE(image.Has(153, y, 450, y + 16, 0, 0, 255)) << "item row at y = " << y;
  EXPECT_FALSE(image.Has(153, 80, 450, 100, 0, 0, 255));  // between title and items: white

  // SDL turns SIGTERM into a request to close the window.
  ::kill(tarnell_, SIGTERM);
  const int status = WaitFor(tarnell_, 60000ms);
  tarnell_ = status < 0 ? tarnell_ : -1;
  EXPECT_EQ(status, 0) << ReadFile(dir_ / "tarnell.log");
}

TEST_F(WindowTest, KeysTypedIntoTheWindowAreEchoedAndEditedAndChooseTheItem) {
  if (xdotool_.empty()) GTEST_SKIP() << "xdotool is not installed";
  fs::create_directories(dir_ / "PlotSite");
  std::string para;
  for (int i = 1; i <= 13; ++i) para += "line\r\n";
  WriteFile(dir_ / "PlotSite" / "PARA.DAT", para + "1500 2000 100\r\n");

  // Typed characters appear in blue in the top-left cell while the line is not yet ended.
  Image image;
  ASSERT_TRUE(StartAndShowMenu(image)) << ReadFile(dir_ / "tarnell.log");
  ASSERT_EQ(Keys({"type", "--delay", "20", "12"}), 0);
  bool echoed = false;
  for (int attempt = 0; attempt < 300 && !echoed; ++attempt) {
    std::this_thread::sleep_for(200ms);
    echoed = Screenshot(image) && image.Has(0, 0, 40, 20, 0, 0, 255);
  }
  EXPECT_TRUE(echoed) << "no echo of the typed characters";

  // Backspace takes them back: the line read is "0", which ends the program. Had "12" stayed,
  // the line "120" would start a model run that this data folder cannot feed.
  ASSERT_EQ(Keys({"key", "BackSpace", "BackSpace"}), 0);
  ASSERT_EQ(Keys({"type", "0"}), 0);
  ASSERT_EQ(Keys({"key", "Return"}), 0);
  const int status = WaitFor(tarnell_, 60000ms);
  tarnell_ = status < 0 ? tarnell_ : -1;
  EXPECT_EQ(status, 0) << ReadFile(dir_ / "tarnell.log");
}

TEST_F(WindowTest, KeysReachTheFrontEndAgainAfterAModelRun) {
  // With no window manager, the model's progress window takes the input focus; when it
  // closes, the front end must take it back, or the 0 typed afterwards reaches no one.
  if (xdotool_.empty()) GTEST_SKIP() << "xdotool is not installed";
  testutil::CopySamplePlotSite(dir_.Path());
  const fs::path paraPath = dir_ / "PlotSite" / "PARA.DAT";
  std::vector<std::string> para = testutil::SplitCrLf(ReadFile(paraPath));
  para.at(5) = "   1     NPLOT";
  para.at(7) = "  50     NYEARS";
  para.at(13) = "1400. 1600. 100.";
  std::string bytes;
  for (const std::string& line : para) bytes += line + "\r\n";
  WriteFile(paraPath, bytes);

  Image image;
  ASSERT_TRUE(StartAndShowMenu(image)) << ReadFile(dir_ / "tarnell.log");
  ASSERT_EQ(Keys({"type", "1"}), 0);
  ASSERT_EQ(Keys({"key", "Return"}), 0);

  // The model runs as the front end's child; wait until it has come and gone (a run too
  // quick to be seen has left its last result file behind).
  bool started = false, ended = false;
  for (int attempt = 0; attempt < 1200 && !ended; ++attempt) {
    const bool running = !ChildrenOf(tarnell_).empty();
    started = started || running || fs::exists(dir_ / "PlotSite" / "GradeSites.csv");
    ended = started && !running;
    if (!ended) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(ended) << (started ? "the model did not end" : "the model did not start") << ReadFile(dir_ / "tarnell.log");
  for (const char* result : {"PROCESS.dat", "STRUCT.dat", "SOIL.dat", "FEATURE.dat", "GradeSites.csv"})
    EXPECT_TRUE(fs::exists(dir_ / "PlotSite" / result)) << result;

  // The menu is back on the screen, and it takes keys.
  bool menuShown = false;
  for (int attempt = 0; attempt < 600 && !menuShown; ++attempt) {
    menuShown = Screenshot(image) && image.Has(153, 115, 400, 131, 0, 0, 255) && image.Is(1023, 767, 255, 255, 255);
    if (!menuShown) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(menuShown) << "no menu after the model run";
  ASSERT_EQ(Keys({"type", "0"}), 0);
  ASSERT_EQ(Keys({"key", "Return"}), 0);
  const int status = WaitFor(tarnell_, 60000ms);
  tarnell_ = status < 0 ? tarnell_ : -1;
  EXPECT_EQ(status, 0) << ReadFile(dir_ / "tarnell.log");
}

TEST_F(WindowTest, ModelShowsItsProgressWindowWhileItRunsAndEndsNormally) {
  testutil::CopySamplePlotSite(dir_.Path());
  const pid_t model = Start({BinPath("Orvane").string()}, dir_.Path(), display_, dir_ / "orvane.log");
  // The root window of a fresh X server is black; the progress window is the only thing on it.
  bool windowShown = false;
  int status = -1;
  while (!windowShown && (status = WaitFor(model, 100ms)) < 0) {
    Image image;
    if (!Screenshot(image)) continue;
    int64_t lit = 0;
    for (size_t at = 0; at + 2 < image.rgb.size(); at += 3)
      if (image.rgb[at] != 0 || image.rgb[at + 1] != 0 || image.rgb[at + 2] != 0) ++lit;
    windowShown = lit > 20000;
  }
  if (status < 0) status = WaitFor(model, 120000ms);
  if (status < 0) Stop(model);
  EXPECT_TRUE(windowShown) << "no progress window while the model ran";
  EXPECT_EQ(status, 0) << ReadFile(dir_ / "orvane.log");
  for (const char* result : {"PROCESS.dat", "STRUCT.dat", "SOIL.dat", "FEATURE.dat", "GradeSites.csv"})
    EXPECT_TRUE(fs::exists(dir_ / "PlotSite" / result)) << result;
}

TEST(WindowWithoutDisplay, EndsWithTheModeErrorAloneAndNonZeroStatus) {
  TempDir dir;
  fs::create_directories(dir / "PlotSite");
  std::string para;
  for (int i = 1; i <= 13; ++i) para += "line\r\n";
  WriteFile(dir / "PlotSite" / "PARA.DAT", para + "1500 2000 100\r\n");
  // No runtime folder either, as in a bare remote session: a probe of the window systems
  // would complain about it.
  testutil::ScopedEnv runtime("XDG_RUNTIME_DIR", "");
  const testutil::RunResult result = testutil::Run(BinPath("Tarnell"), {}, dir.Path(), "0\n");
  EXPECT_NE(result.exitCode, 0);
  EXPECT_EQ(result.err, "Error:  cannot set graphics mode\n");
}

}  // namespace
