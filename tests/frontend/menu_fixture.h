// The menu driven in-process: typed lines go into a recording presenter that keeps every
// page (canvas and texts) as it stood at each read, in a data folder holding PARA.DAT.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/menu.h"
#include "platform/graphics.h"
#include "tests/support/testutil.h"

namespace tarnell::testing {

namespace fs = std::filesystem;
using platform::DrawnText;
using testutil::ScopedCwd;
using testutil::TempDir;
using testutil::WriteFile;

struct Page {
  platform::Canvas canvas;
  std::vector<DrawnText> texts;  // drawn since the page before
  int modeSwitches = 0;          // mode switches made before this read
};

// A typed line, and what happens to the data folder just before it is typed.
struct Typed {
  std::string line;
  std::function<void()> before;
};

inline std::vector<Typed> Lines(const std::vector<std::string>& lines) {
  std::vector<Typed> typed;
  for (const std::string& line : lines) typed.push_back({line, nullptr});
  return typed;
}

class RecordingPresenter final : public platform::Presenter {
 public:
  RecordingPresenter(int width, int height, std::vector<Typed> lines)
      : width_(width), height_(height), lines_(std::move(lines)) {}
  RecordingPresenter(int width, int height, const std::vector<std::string>& lines)
      : RecordingPresenter(width, height, Lines(lines)) {}
  bool OpenMode(int& width, int& height) override {
    if (!modeAvailable) return false;
    ++modeSwitches_;
    width = width_;
    height = height_;
    return true;
  }
  void TextDrawn(const DrawnText& text) override { texts_.push_back(text); }
  bool ReadLine(const platform::Canvas& canvas, std::string& line,
                const std::function<void(const std::string&)>& echo) override {
    pages.push_back({canvas, texts_, modeSwitches_});
    texts_.clear();
    if (next_ >= lines_.size()) return false;
    const Typed& typed = lines_[next_++];
    if (typed.before) typed.before();
    line = typed.line;
    echo(line);
    return true;
  }
  bool modeAvailable = true;
  std::vector<Page> pages;

 private:
  int width_, height_;
  std::vector<Typed> lines_;
  size_t next_ = 0;
  int modeSwitches_ = 0;
  std::vector<DrawnText> texts_;
};

// A parameter file whose line 14 holds the ElevationRange.
inline std::string ParaWithRange(const std::string& line14) {
  std::string text;
  for (int i = 1; i <= 13; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text + line14 + "   ELEV0 ELEVEND ELEVSTEP (m)\r\n  15.00  SLOPE\r\n";
}

// A data folder with PlotSite/PARA.DAT, made the current folder while it lives.
class DataFolder {
 public:
  explicit DataFolder(const std::string& line14) {
    fs::create_directories(dir_ / "PlotSite");
    if (!line14.empty()) SetRange(line14);
  }
  const fs::path& Path() const { return dir_.Path(); }
  fs::path Para() const { return dir_ / "PlotSite" / "PARA.DAT"; }
  void SetRange(const std::string& line14) const { WriteFile(Para(), ParaWithRange(line14)); }

 private:
  TempDir dir_;
  ScopedCwd cwd_{dir_.Path()};
};

struct Outcome {
  int status = -1;          // FORESTSUCCESSIONMODEL's result, -1 when input ran out
  std::vector<Page> pages;
};

inline Outcome RunFrontEnd(int width, int height, std::vector<Typed> lines) {
  RecordingPresenter presenter(width, height, std::move(lines));
  platform::GraphicsWindow gw(presenter);
  Outcome outcome;
  try {
    outcome.status = tarnell::FORESTSUCCESSIONMODEL(gw);
  } catch (const platform::InputClosed&) {
  }
  outcome.pages = presenter.pages;
  return outcome;
}

// Whether `text` is on the page: in one drawn text, or wrapped over texts drawn one after
// the other (the rows of a message run on).
inline bool PageShows(const Page& page, const std::string& text) {
  std::string drawn;
  for (const DrawnText& t : page.texts) drawn += t.bytes;
  return drawn.find(text) != std::string::npos;
}

}  // namespace tarnell::testing
