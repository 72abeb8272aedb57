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

void Fail(const std::string& report) { throw RunError(report); }

namespace {

[[noreturn]] void FailWith(const char* cause, int unit, std::string_view name) {
  std::string report(cause);
  report += ", unit ";
  report += std::to_string(unit);
  report += ", file ";
  report += DisplayName(name);
  throw RunError(report);
}

}  // namespace

void FailFileNotFound(int unit, std::string_view name) { FailWith("file not found", unit, name); }
void FailOverflow(int unit, std::string_view name) { FailWith("output statement overflows record", unit, name); }

void FailOpen(int unit, std::string_view name, int error) {
  Fail("cannot open unit " + std::to_string(unit) + ", file " + DisplayName(name) + ": " + std::strerror(error));
}
void FailWrite(int unit, std::string_view name, int error) {
  Fail("cannot write unit " + std::to_string(unit) + ", file " + DisplayName(name) + ": " + std::strerror(error));
}

InputError::InputError(Cause cause, int unit, std::string_view name, int64_t line, std::string_view found, int value)
    : RunError(std::string()),
      cause_(cause),
      unit_(unit),
      name_(DisplayName(name)),
      line_(line),
      found_(found),
      value_(value) {
  Compose();
}

InputError InputError::Within(std::string_view setting) const {
  InputError e = *this;
  e.setting_ = setting;
  e.Compose();
  return e;
}

void InputError::Compose() {
  static const char* const kCauses[] = {"end-of-file during read", "input conversion error",
                                        "list-directed I/O syntax error", "value out of range"};
  text_ = kCauses[static_cast<int>(cause_)];
  text_ += ", unit " + std::to_string(unit_) + ", file " + name_;
  if (cause_ == Cause::EndOfFile) {
    if (line_ == 0) text_ += ", which is empty";
    if (line_ > 0) text_ += ", after line " + std::to_string(line_);
  } else if (line_ > 0) {
    text_ += ", line " + std::to_string(line_);
  }
  if (!setting_.empty()) text_ += " (" + setting_ + ")";
  if (cause_ != Cause::EndOfFile && !found_.empty()) {
    // The text as found, cut when long, with control bytes shown as blanks so the report
    // stays one readable line.
    constexpr size_t kShown = 40;
    std::string shown = found_.size() > kShown ? found_.substr(0, kShown) + "..." : found_;
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    text_ += ": \"" + shown + "\"";
  }
}

int32_t TruncToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0) return INT32_MAX;
  if (x <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(x);  // in range: truncation toward zero
}

int32_t TruncToInt(float x) { return TruncToInt(static_cast<double>(x)); }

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
  while (pos <= name.size()) {
    size_t slash = name.find('/', pos);
    if (slash == std::string::npos) slash = name.size();
    const std::string component = name.substr(pos, slash - pos);
    const bool last = slash == name.size();
    std::string next;
    if (component.empty() || component == "." || component == ".." || !found) {
      next = component;
    } else {
      const std::string candidate = resolved + component;
      if (Exists(candidate)) {
        next = component;
      } else {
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
