// tarnell-pages, the front end on a headless canvas, run in a folder holding PlotSite:
//
//   tarnell-pages [--size WIDTHxHEIGHT] --out DIR
//
// The typed lines come from standard input, one a line. At every read of a typed line the
// page as drawn so far is saved as DIR/page-NNN.png, with the texts drawn on it in
// DIR/page-NNN.jsonl. Exit status: 0 after choice 0, 1 after a fatal report, 2 for bad
// arguments, 3 when standard input ran out at a read.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "frontend/menu.h"
#include "platform/graphics.h"
#include "platform/signals.h"
#include "platform/headless.h"
#include "records/records.h"

namespace {

constexpr int kBadArguments = 2;
constexpr int kInputEnded = 3;
constexpr int kLargestSide = 8192;  // [pixels]

constexpr std::string_view kUsage = "usage: tarnell-pages [--size WIDTHxHEIGHT] --out DIR\n";

int Usage(std::string_view why) {
  if (!why.empty()) std::fprintf(stderr, "tarnell-pages: %.*s\n", static_cast<int>(why.size()), why.data());
  std::fprintf(stderr, "%.*s", static_cast<int>(kUsage.size()), kUsage.data());
  return kBadArguments;
}

// A whole number 1 .. kLargestSide made of digits only.
bool ParseSide(std::string_view text, int& side) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kLargestSide) return false;
  side = value;
  return true;
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  return ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}

}  // namespace

int main(int argc, char** argv) {
  // The model's report is copied to standard error: one nobody reads any more loses it, nothing else.
  platform::FailWritesInsteadOfDying();
  int width = 1024, height = 768;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fprintf(stdout, "%.*s", static_cast<int>(kUsage.size()), kUsage.data());
      return 0;
    }
    if (arg != "--size" && arg != "--out") return Usage("unknown argument: " + std::string(arg));
    if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
    const std::string_view value = argv[++i];
    if (arg == "--size") {
      if (!ParseSize(value, width, height)) return Usage("bad size: " + std::string(value));
    } else {
      if (value.empty()) return Usage("--out needs a folder");
      out = value;
    }
  }
  if (out.empty()) return Usage("--out DIR is required");
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec || !std::filesystem::is_directory(out)) return Usage("cannot use the folder " + out);

  platform::HeadlessPresenter presenter(width, height, stdin, out);
  try {
    platform::GraphicsWindow gw(presenter);
    return tarnell::FORESTSUCCESSIONMODEL(gw);
  } catch (const platform::InputClosed&) {
    return kInputEnded;
  } catch (const records::RunError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
