// Helpers for the tests that run the page driver tarnell-pages: the small data folder the
// menu needs, the names of the pages it saves and the text records saved with them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// One text record of a saved page: its screen position, colour, font and bytes.
struct TextRecord {
  int x = 0, y = 0, colour = 0;
  std::string font, bytes;
};

inline std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The value after "key": in one record line: a number or a quoted string.
inline std::string Field(const std::string& line, const std::string& key) {
  const std::string tag = "\"" + key + "\":";
  size_t at = line.find(tag);
  if (at == std::string::npos) return "";
  at += tag.size();
  if (line[at] == '"') {
    const size_t end = line.find('"', at + 1);
    return line.substr(at + 1, end - at - 1);
  }
  const size_t end = line.find_first_of(",}", at);
  return line.substr(at, end - at);
}

inline std::vector<TextRecord> ReadTexts(const std::filesystem::path& jsonl) {
  std::vector<TextRecord> texts;
  const std::string all = testutil::ReadFile(jsonl);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    texts.push_back({std::stoi(Field(line, "x")), std::stoi(Field(line, "y")), std::stoi(Field(line, "colour")),
                     Field(line, "font"), FromHex(Field(line, "text"))});
  }
  return texts;
}

}  // namespace tarnell::testing
