// The chart routines on a headless 1024 x 768 window: the page they draw, the texts recorded
// before its answer read, and the mapping of window points onto the screen.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/charts.h"
#include "frontend/framework.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/png.h"

namespace tarnell::testing {

// A headless presenter that keeps the texts of the page when its answer is read.
class RecordingPresenter : public platform::HeadlessPresenter {
 public:
  using HeadlessPresenter::HeadlessPresenter;
  bool ReadLine(const platform::Canvas& canvas, std::string& line,
                const std::function<void(const std::string& typed)>& echo) override {
    page = TextsSincePage();
    ++reads;
    return HeadlessPresenter::ReadLine(canvas, line, echo);
  }
  std::vector<platform::DrawnText> page;  // the texts drawn before the last answer read
  int reads = 0;
};

// A headless 1024 x 768 window, the charts drawn on it, and probes of what they drew.
struct ChartPage {
  RecordingPresenter presenter;
  platform::GraphicsWindow gw;
  PageCharts charts;
  explicit ChartPage(std::vector<std::string> answers = {"n"}, int w = 1024, int h = 768)
      : presenter(w, h, nullptr), gw(presenter), charts(gw) {
    presenter.QueueLines(answers);
  }
  const platform::Canvas& Screen() const { return gw.Screen(); }
  uint8_t At(double x, double y) const {
    return Screen().At(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  }
  std::vector<platform::DrawnText> Texts(const std::string& bytes) const {
    std::vector<platform::DrawnText> out;
    for (const auto& t : presenter.page)
      if (t.bytes == bytes) out.push_back(t);
    return out;
  }
  bool HasText(const std::string& bytes) const { return !Texts(bytes).empty(); }
  // Saves the page for a look (TARNELL_SAVE_PAGES=1).
  void Save(const std::string& name) const {
    if (std::getenv("TARNELL_SAVE_PAGES") != nullptr) platform::SavePng(Screen(), "/tmp/" + name + ".png");
  }
  // Pixels of colour `c` in the rectangle (inclusive).
  int Count(int l, int t, int r, int b, uint8_t c) const {
    int n = 0;
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) n += Screen().At(x, y) == c;
    return n;
  }
  // Whether every pixel outside the given viewports is white, the echo's top-left cell aside.
  bool WhiteOutside(const std::vector<Viewport>& inside) const {
    const auto& s = Screen();
    for (int y = 0; y < s.Height(); ++y) {
      for (int x = 0; x < s.Width(); ++x) {
        bool in = x < 40 && y < 20;
        for (const Viewport& v : inside) in = in || (x >= v.left && x <= v.right && y >= v.top && y <= v.bottom);
        if (!in && s.At(x, y) != kWhite) {
          ADD_FAILURE() << "pixel " << x << "," << y << " colour " << int(s.At(x, y));
          return false;
        }
      }
    }
    return true;
  }
};

// Maps window points of a panel onto the screen: the window's corners on the viewport's
// corner pixels.
struct Mapping {
  Viewport v;
  double x1, y1, x2, y2;
  double Px(double x) const { return v.left + (x - x1) / (x2 - x1) * (v.right - v.left); }
  double Py(double y) const { return v.bottom - (y - y1) / (y2 - y1) * (v.bottom - v.top); }
};

// The window of a panel of origin (x0, y0) and ranges xr, yr, with its margins of a tenth.
inline Mapping PanelMapping(Viewport v, double x0, double y0, double xr, double yr) {
  return {v, x0 - 0.1 * xr, y0 - 0.1 * yr, x0 + 1.1 * xr, y0 + 1.1 * yr};
}

inline const PageGeometry kLine = MakeGeometry(PageKind::LinePicture, 1024, 768);
inline const PageGeometry kBar = MakeGeometry(PageKind::BarPicture, 1024, 768);

inline GrowTable<int32_t> Years(std::vector<int32_t> v) {
  GrowTable<int32_t> t("years");
  for (int32_t y : v) t.Append(y);
  return t;
}

}  // namespace tarnell::testing
