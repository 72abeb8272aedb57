// Run-time reports, shared helpers and the file-name resolver of the record library.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "records/records.h"

namespace records {

// Reports by throwing, so a caller never gets control back and its local objects are destroyed as
// the exception unwinds to a handler.
void Fail(const std::string& report) { throw RunError(report); }

namespace {

std::string Described(const char* cause, int unit, std::string_view name) {
  std::string report(cause);
  report += ", unit ";
  report += std::to_string(unit);
  report += ", file ";
  report += DisplayName(name);
  return report;
}

}  // namespace

// Throws a type of its own, so a handler can tell a missing file apart from the RunError thrown
// for an overflowing record.
void FailFileNotFound(int unit, std::string_view name) {
  throw FileNotFound(Described("file not found", unit, name));
}
void FailOverflow(int unit, std::string_view name) {
  throw RunError(Described("output statement overflows record", unit, name));
}

// The error argument is an errno number, which strerror turns into the closing words of the
// report.
void FailOpen(int unit, std::string_view name, int error) {
  Fail("cannot open unit " + std::to_string(unit) + ", file " + DisplayName(name) + ": " + std::strerror(error));
}
void FailWrite(int unit, std::string_view name, int error) {
  Fail("cannot write unit " + std::to_string(unit) + ", file " + DisplayName(name) + ": " + std::strerror(error));
}

Setting Setting::Numbered(std::string_view name, std::string_view each) {
  Setting s(name);
  s.each_ = each;
  return s;
}

// A value is a zero-based position. One listed in values_ gives that text alone; past the list,
// each_ and the position counted from 1 follow the name, so value 2 ends in "3". A negative value
// gives the bare name.
std::string Setting::Label(int value) const {
  if (value >= 0 && static_cast<size_t>(value) < values_.size()) return values_[static_cast<size_t>(value)];
  std::string label(name_);
  if (value >= 0 && !each_.empty()) {
    label += ", ";
    label += each_;
    label += ' ';
    label += std::to_string(value + 1);
  }
  return label;
}

// The base class gets an empty string because the report is assembled piece by piece in text_
// below.
InputError::InputError(Cause cause, int unit, std::string_view name, int64_t line, std::string_view found, int value,
                       const Setting& setting)
    : RunError(std::string()), cause_(cause), line_(line), value_(value) {
  // Indexed by the numeric value of Cause, so the order here must follow the enumerators.
  static const char* const kCauses[] = {"end-of-file during read", "input conversion error",
                                        "list-directed I/O syntax error", "value out of range",
                                        "input conversion error"};
  text_ = kCauses[static_cast<int>(cause_)];
  text_ += ", unit " + std::to_string(unit) + ", file " + DisplayName(name);
  if (cause_ == Cause::EndOfFile) {
    if (line_ == 0) text_ += ", which is empty";
    if (line_ > 0) text_ += ", after line " + std::to_string(line_);
  } else if (line_ > 0) {
    text_ += ", line " + std::to_string(line_);
  }
  // The end of the file is no value of the read: it names the setting.
  const std::string label = setting.Label(cause_ == Cause::EndOfFile ? -1 : value_);
  if (!label.empty()) text_ += " (" + label + ")";
  if (cause_ != Cause::EndOfFile && !found.empty()) {
    // The text as found, cut when long, with control bytes shown as blanks so the report
    // stays one readable line.
    constexpr size_t kShown = 40;
    // Cutting at a whole character keeps a two-byte one from being split: after 39 ASCII bytes a
    // pair would end at byte 41, so only 39 bytes are kept.
    std::string shown(found.size() > kShown ? found.substr(0, GbkWholePrefix(found, kShown)) : found);
    if (found.size() > kShown) shown += "...";
    for (char& c : shown) {
      // The cast matters where char is signed: GBK bytes from 0x80 up would otherwise compare as
      // negative and be blanked.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    text_ += ": \"" + shown + "\"";
  }
  if (cause_ == Cause::FieldRange) text_ += " (value out of range)";
}

int32_t TruncToInt(double x) {
  // NaN fails both comparisons below, so without this test it would reach the cast, which is
  // undefined for it.
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0) return INT32_MAX;
  // The bound lies one below INT32_MIN because -2147483648.5 still truncates to a representable
  // value.
  if (x <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(x);  // in range: truncation toward zero
}

int32_t TruncToInt(float x) { return TruncToInt(static_cast<double>(x)); }

size_t GbkCharLength(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  // A lead byte at the very end of the text has no partner and counts as one byte, so a scan
  // always advances.
  if (lead < 0x81 || lead == 0xFF || at + 1 == text.size()) return 1;
  const auto trail = static_cast<unsigned char>(text[at + 1]);
  return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

size_t GbkWholePrefix(std::string_view text, size_t bytes) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + GbkCharLength(text, end);
    if (next > bytes) break;
    end = next;
  }
  return end;
}

std::string DisplayName(std::string_view programName) {
  std::string name(programName);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of folder `dir` whose name equals `component` ignoring ASCII case (the
// alphabetically first when several do); empty when none does.
std::string FindCaseInsensitive(const std::string& dir, const std::string& component) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (const dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
    if (::strcasecmp(n, component.c_str()) == 0) {
      // readdir promises no order, so keeping the smallest name makes the choice repeatable.
      if (best.empty() || std::strcmp(n, best.c_str()) < 0) best = n;
    }
  }
  ::closedir(d);
  return best;
}

}  // namespace

std::string ResolvePath(std::string_view programName) {
  const std::string name = DisplayName(programName);
  if (name.empty() || Exists(name)) return name;

  // Walk the components; each one found exactly or case-insensitively in the folder
  // resolved so far. From the first component found neither way, the program's spelling
  // is kept.
  std::string resolved;
  size_t pos = 0;
  if (name[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  bool found = true;
  // The test admits pos equal to the size, so a trailing slash yields one last empty component and
  // is preserved.
  while (pos <= name.size()) {
    size_t slash = name.find('/', pos);
    if (slash == std::string::npos) slash = name.size();
    const std::string component = name.substr(pos, slash - pos);
    const bool last = slash == name.size();
    std::string next;
    // Once a component is missing, found stays false and the rest is copied without searching the
    // disk.
    if (component.empty() || component == "." || component == ".." || !found) {
      next = component;
    } else {
      const std::string candidate = resolved + component;
      if (Exists(candidate)) {
        next = component;
      } else {
        // Here resolved is either empty, searched as the current folder, or ends in a slash. With
        // data/PARA.DAT on disk, "DATA\para.dat" becomes "data/" and then "data/PARA.DAT".
        std::string match = FindCaseInsensitive(resolved, component);
        if (match.empty()) {
          found = false;
          next = component;
        } else {
          next = match;
        }
      }
    }
    resolved += next;
    if (!last) resolved += '/';
    pos = slash + 1;
  }
  return resolved;
}

}  // namespace records
