// Helpers for the tests that run the page driver tarnell-pages: the small data folder the
// menu needs and the names of the pages it saves.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/testutil.h"

namespace tarnell::testing {

// Writes PlotSite/PARA.DAT under `dir`: thirteen filler lines, then the elevation range
// 1500 2000 100 on line 14.
inline void WriteMenuPlotSite(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "PlotSite");
  std::string para;
  for (int i = 1; i <= 13; ++i) para += "line\r\n";
  para += "1500 2000 100\r\n";
  testutil::WriteFile(dir / "PlotSite" / "PARA.DAT", para);
}

// The file name of saved page `n` with extension `ext` ("png" or "jsonl"): page-001.png, ...
inline std::string PageFileName(int n, const char* ext) {
  char name[32];
  std::snprintf(name, sizeof name, "page-%03d.%s", n, ext);
  return name;
}

}  // namespace tarnell::testing
