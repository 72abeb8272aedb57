// The real window: Tarnell on a private X server (Xvfb), looked at through a screenshot.
#include <poll.h>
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

#include "tests/support/testutil.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testutil::BinPath;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    const std::string folder = rest.substr(start, end - start);
    if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
    start = end + 1;
  }
  return "";
}

// Starts `argv` in `cwd` with `display` as DISPLAY (or none), stdout and stderr to a file.
// The child inherits every open descriptor (the X server writes its display number to one).
pid_t Start(const std::vector<std::string>& argv, const fs::path& cwd, const std::string& display,
            const fs::path& output) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) _exit(126);
    if (display.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // The X and D-Bus client libraries that SDL loads keep a few blocks until the process
    // ends; in a sanitizer build they would turn a clean exit into a failure. The front
    // end's own code is checked for leaks by the headless tests.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan.empty() ? asan : asan + ":").append("detect_leaks=0").c_str(), 1);
    FILE* out = std::fopen(output.c_str(), "w");
    if (out) {
      ::dup2(fileno(out), 1);
      ::dup2(fileno(out), 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits up to `limit` for the process; -1 when it is still running.
int WaitFor(pid_t pid, std::chrono::milliseconds limit, int* signal = nullptr) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (signal) *signal = WTERMSIG(status);
      return 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (WaitFor(pid, 3000ms) < 0) {
    ::kill(pid, SIGKILL);
    WaitFor(pid, 3000ms);
  }
}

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
    xvfb_ = FindOnPath("Xvfb");
    import_ = FindOnPath("import");
    if (xvfb_.empty()) GTEST_SKIP() << "Xvfb is not installed";
    if (import_.empty()) GTEST_SKIP() << "import (imagemagick) is not installed";
    // The server picks a free display itself and writes its number to a pipe, so tests
    // running side by side never share (or stop) each other's server.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string fd = std::to_string(fds[1]);
    server_ = Start({xvfb_, "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, dir_.Path(), "",
                    dir_ / "xvfb.log");
    ::close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "no X server could be started: " << ReadFile(dir_ / "xvfb.log");
    display_ = ":" + number;
  }
  void TearDown() override {
    Stop(tarnell_);
    Stop(server_);
  }
  bool Screenshot(Image& image) {
    const fs::path shot = dir_ / "shot.ppm";
    fs::remove(shot);
    const pid_t pid = Start({import_, "-display", display_, "-window", "root", "-depth", "8", shot.string()}, dir_.Path(), display_,
                            dir_ / "import.log");
    return WaitFor(pid, 20000ms) == 0 && ReadPpm(shot, image);
  }

  TempDir dir_;
  std::string xvfb_, import_, display_;
  pid_t server_ = -1, tarnell_ = -1;
};

TEST_F(WindowTest, MenuFillsTheScreenWhiteWithBlueItemsAndClosingEndsTheProgramCleanly) {
  fs::create_directories(dir_ / "PlotSite");
  std::string para;
  for (int i = 1; i <= 13; ++i) para += "line\r\n";
  WriteFile(dir_ / "PlotSite" / "PARA.DAT", para + "1500 2000 100\r\n");
  tarnell_ = Start({BinPath("Tarnell").string()}, dir_.Path(), display_, dir_ / "tarnell.log");

  Image image;
  bool menuShown = false;
  for (int attempt = 0; attempt < 50 && !menuShown; ++attempt) {
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(WaitFor(tarnell_, 1ms), -1) << ReadFile(dir_ / "tarnell.log");
    menuShown = Screenshot(image) && image.width == 1024 && image.Is(1023, 767, 255, 255, 255) &&
                image.Has(153, 115, 400, 131, 0, 0, 255);
  }
  ASSERT_TRUE(menuShown) << "no menu on the screen";
  const fs::path keep = fs::path(testing::TempDir()) / "tarnell-window.ppm";
  fs::copy_file(dir_ / "shot.ppm", keep, fs::copy_options::overwrite_existing);
  EXPECT_TRUE(image.Is(0, 767, 255, 255, 255));
  EXPECT_TRUE(image.Is(512, 600, 255, 255, 255));
  EXPECT_TRUE(image.Has(102, 38, 500, 64, 0, 0, 0x80));     // the navy title
  for (int y : {115, 134, 153, 172, 192, 211, 230, 249, 288})
    EXPECT_TRUE(image.Has(153, y, 450, y + 16, 0, 0, 255)) << "item row at y = " << y;
  EXPECT_FALSE(image.Has(153, 80, 450, 100, 0, 0, 255));  // between title and items: white

  // SDL turns SIGTERM into a request to close the window.
  ::kill(tarnell_, SIGTERM);
  const int status = WaitFor(tarnell_, 10000ms);
  tarnell_ = status < 0 ? tarnell_ : -1;
  EXPECT_EQ(status, 0) << ReadFile(dir_ / "tarnell.log");
}

TEST_F(WindowTest, KeysTypedIntoTheWindowAreEchoedAndEditedAndChooseTheItem) {
  const std::string xdotool = FindOnPath("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
  fs::create_directories(dir_ / "PlotSite");
  std::string para;
  for (int i = 1; i <= 13; ++i) para += "line\r\n";
  WriteFile(dir_ / "PlotSite" / "PARA.DAT", para + "1500 2000 100\r\n");
  tarnell_ = Start({BinPath("Tarnell").string()}, dir_.Path(), display_, dir_ / "tarnell.log");
  const auto keys = [&](std::vector<std::string> args) {
    args.insert(args.begin(), xdotool);
    return WaitFor(Start(args, dir_.Path(), display_, dir_ / "xdotool.log"), 10000ms);
  };

  // Typed characters appear in blue in the top-left cell while the line is not yet ended.
  Image image;
  bool menuShown = false;
  for (int attempt = 0; attempt < 50 && !menuShown; ++attempt) {
    std::this_thread::sleep_for(200ms);
    menuShown = Screenshot(image) && image.Has(153, 115, 400, 131, 0, 0, 255);
  }
  ASSERT_TRUE(menuShown) << ReadFile(dir_ / "tarnell.log");
  ASSERT_EQ(keys({"type", "--delay", "20", "12"}), 0);
  bool echoed = false;
  for (int attempt = 0; attempt < 25 && !echoed; ++attempt) {
    std::this_thread::sleep_for(200ms);
    echoed = Screenshot(image) && image.Has(0, 0, 40, 20, 0, 0, 255);
  }
  EXPECT_TRUE(echoed) << "no echo of the typed characters";

  // Backspace takes them back: the line read is "0", which ends the program. Had "12" stayed,
  // the line "120" would start a model run that this data folder cannot feed.
  ASSERT_EQ(keys({"key", "BackSpace", "BackSpace"}), 0);
  ASSERT_EQ(keys({"type", "0"}), 0);
  ASSERT_EQ(keys({"key", "Return"}), 0);
  const int status = WaitFor(tarnell_, 10000ms);
  tarnell_ = status < 0 ? tarnell_ : -1;
  EXPECT_EQ(status, 0) << ReadFile(dir_ / "tarnell.log");
}

TEST_F(WindowTest, KeysReachTheFrontEndAgainAfterAModelRun) {
  // With no window manager, the model's progress window takes the input focus; when it
  // closes, the front end must take it back, or the 0 typed afterwards reaches no one.
  const std::string xdotool = FindOnPath("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
  testutil::CopySamplePlotSite(dir_.Path());
  const fs::path paraPath = dir_ / "PlotSite" / "PARA.DAT";
  std::vector<std::string> para = testutil::SplitCrLf(ReadFile(paraPath));
  para.at(5) = "   1     NPLOT";
  para.at(7) = "  50     NYEARS";
  para.at(13) = "1400. 1600. 100.";
  std::string bytes;
  for (const std::string& line : para) bytes += line + "\r\n";
  WriteFile(paraPath, bytes);
  tarnell_ = Start({BinPath("Tarnell").string()}, dir_.Path(), display_, dir_ / "tarnell.log");
  const auto keys = [&](std::vector<std::string> args) {
    args.insert(args.begin(), xdotool);
    return WaitFor(Start(args, dir_.Path(), display_, dir_ / "xdotool.log"), 10000ms);
  };

  Image image;
  bool menuShown = false;
  for (int attempt = 0; attempt < 50 && !menuShown; ++attempt) {
    std::this_thread::sleep_for(200ms);
    menuShown = Screenshot(image) && image.Has(153, 115, 400, 131, 0, 0, 255);
  }
  ASSERT_TRUE(menuShown) << ReadFile(dir_ / "tarnell.log");
  ASSERT_EQ(keys({"type", "1"}), 0);
  ASSERT_EQ(keys({"key", "Return"}), 0);

  // The model runs as the front end's child; wait until it has come and gone.
  bool started = false, ended = false;
  for (int attempt = 0; attempt < 1200 && !ended; ++attempt) {
    const bool running = !ChildrenOf(tarnell_).empty();
    started = started || running;
    ended = started && !running;
    if (!ended) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(ended) << (started ? "the model did not end" : "the model did not start") << ReadFile(dir_ / "tarnell.log");
  for (const char* result : {"PROCESS.dat", "STRUCT.dat", "SOIL.dat", "FEATURE.dat", "GradeSites.csv"})
    EXPECT_TRUE(fs::exists(dir_ / "PlotSite" / result)) << result;

  // The menu is back on the screen, and it takes keys.
  menuShown = false;
  for (int attempt = 0; attempt < 50 && !menuShown; ++attempt) {
    menuShown = Screenshot(image) && image.Has(153, 115, 400, 131, 0, 0, 255) && image.Is(1023, 767, 255, 255, 255);
    if (!menuShown) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(menuShown) << "no menu after the model run";
  const fs::path keep = fs::path(testing::TempDir()) / "tarnell-after-run.ppm";
  fs::copy_file(dir_ / "shot.ppm", keep, fs::copy_options::overwrite_existing);
  ASSERT_EQ(keys({"type", "0"}), 0);
  ASSERT_EQ(keys({"key", "Return"}), 0);
  const int status = WaitFor(tarnell_, 10000ms);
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
