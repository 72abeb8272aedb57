// Reading: fixed-column records, free-format records, whole-line texts, in-memory records.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "records/records.h"

namespace records {

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A small buffer on the stack that moves to the heap only for very long texts.
class ScratchBuffer {
 public:
  explicit ScratchBuffer(size_t need) {
    if (need > sizeof stack_) {
      heap_.resize(need);
      data_ = heap_.data();
    }
  }
  char* data() { return data_; }

 private:
  char stack_[256];
  std::string heap_;
  char* data_ = stack_;
};

// What a number's text gave: a value, no number at all, or a number beyond the type.
enum class Scan : uint8_t { Ok, Bad, TooLarge };

// Integer text: optional sign, then at least one digit, nothing else; within 32 bits.
Scan ScanIntegerText(const char* s, size_t n, int32_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i == n) return Scan::Bad;
  int64_t v = 0;
  bool tooLarge = false;
  for (; i < n; ++i) {
    if (!IsDigit(s[i])) return Scan::Bad;
    if (!tooLarge) v = v * 10 + (s[i] - '0');
    if (v > 2147483648LL) tooLarge = true;
  }
  if (negative) v = -v;
  if (tooLarge || v > INT32_MAX || v < INT32_MIN) return Scan::TooLarge;
  *out = static_cast<int32_t>(v);
  return Scan::Ok;
}

bool ScanInteger(const char* s, size_t n, int32_t* out) { return ScanIntegerText(s, n, out) == Scan::Ok; }

// Real text: optional sign, digits with an optional point (at least one digit), an optional
// exponent (E, e, D or d with an optional sign, or a bare sign, then at least one digit),
// nothing else. Without a point the digits are scaled by 10^-implied. The value must be
// finite in T (TooLarge otherwise); a value too small for T reads as a signed zero.
template <class T>
Scan ScanRealText(const char* s, size_t n, int implied, T* out) {
  size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const size_t intStart = i;
  while (i < n && IsDigit(s[i])) ++i;
  const size_t intEnd = i;
  bool point = false;
  size_t fracStart = i, fracEnd = i;
  if (i < n && s[i] == '.') {
    point = true;
    ++i;
    fracStart = i;
    while (i < n && IsDigit(s[i])) ++i;
    fracEnd = i;
  }
  if (intEnd == intStart && fracEnd == fracStart) return Scan::Bad;
  int64_t exponent = 0;
  if (i < n) {
    const char c = s[i];
    bool expNegative = false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      if (i < n && (s[i] == '+' || s[i] == '-')) {
        expNegative = s[i] == '-';
        ++i;
      }
    } else if (c == '+' || c == '-') {
      expNegative = c == '-';
      ++i;
    } else {
      return Scan::Bad;
    }
    if (i == n) return Scan::Bad;
    for (; i < n; ++i) {
      if (!IsDigit(s[i])) return Scan::Bad;
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (expNegative) exponent = -exponent;
  }
  // The significant digits (leading zeros dropped) and the power of ten of the last one.
  size_t a = intStart;
  while (a < intEnd && s[a] == '0') ++a;
  size_t b = fracStart;
  if (a == intEnd) {
    while (b < fracEnd && s[b] == '0') ++b;
  }
  const size_t intDigits = intEnd - a;
  const size_t fracDigits = fracEnd - b;
  const size_t count = intDigits + fracDigits;
  int64_t power = exponent - static_cast<int64_t>(fracEnd - fracStart);
  if (!point) power -= implied;
  if (count == 0) {
    *out = negative ? -T(0) : T(0);
    return Scan::Ok;
  }
  // Fast path: the digits and the power of ten both exact in T, so one operation rounds
  // correctly (7 digits and 10^10 for float, 15 digits and 10^22 for double).
  constexpr size_t kMaxDigits = sizeof(T) == 4 ? 7 : 15;
  constexpr int64_t kMaxPower = sizeof(T) == 4 ? 10 : 22;
  if (count <= kMaxDigits && power >= -kMaxPower && power <= kMaxPower) {
    static constexpr T kPowers[] = {T(1e0),  T(1e1),  T(1e2),  T(1e3),  T(1e4),  T(1e5),  T(1e6),  T(1e7),
                                    T(1e8),  T(1e9),  T(1e10), T(1e11), T(1e12), T(1e13), T(1e14), T(1e15),
                                    T(1e16), T(1e17), T(1e18), T(1e19), T(1e20), T(1e21), T(1e22)};
    uint64_t digits = 0;
    for (size_t k = a; k < intEnd; ++k) digits = digits * 10 + static_cast<uint64_t>(s[k] - '0');
    for (size_t k = b; k < fracEnd; ++k) digits = digits * 10 + static_cast<uint64_t>(s[k] - '0');
    const T d = static_cast<T>(digits);
    const T value = power >= 0 ? d * kPowers[power] : d / kPowers[-power];
    *out = negative ? -value : value;
    return Scan::Ok;
  }
  ScratchBuffer buffer(count + 32);
  char* p = buffer.data();
  char* q = p;
  std::memcpy(q, s + a, intDigits);
  q += intDigits;
  std::memcpy(q, s + b, fracDigits);
  q += fracDigits;
  *q++ = 'e';
  q = std::to_chars(q, q + 24, power).ptr;
  T value{};
  const auto r = std::from_chars(p, q, value, std::chars_format::scientific);
  if (r.ec == std::errc::result_out_of_range) {
    // Out of range either way: the magnitude of the leading digit tells which.
    const int64_t magnitude = static_cast<int64_t>(count) - 1 + power;
    if (magnitude >= 0) return Scan::TooLarge;
    value = T(0);
  } else if (r.ec != std::errc() || r.ptr != q) {
    return Scan::Bad;
  } else if (!std::isfinite(value)) {
    return Scan::TooLarge;
  }
  *out = negative ? -value : value;
  return Scan::Ok;
}

// The non-blank bytes of columns [start, start + width) of `line`.
struct Compacted {
  ScratchBuffer buffer;
  size_t size = 0;
  Compacted(std::string_view line, size_t start, size_t width) : buffer(width) {
    char* out = buffer.data();
    if (start < line.size()) {
      const size_t end = std::min(line.size(), start + width);
      for (size_t i = start; i < end; ++i) {
        if (line[i] != ' ') out[size++] = line[i];
      }
    }
  }
};

[[noreturn]] void FailInputMismatch(const char* what) {
  Fail(std::string("input item does not match its field: ") + what);
}

// Assigns `src` cut or blank-padded to `length` bytes.
void AssignPadded(std::string& dst, std::string_view src, size_t length) {
  if (src.size() >= length) {
    dst.assign(src.data(), length);
  } else {
    dst.assign(src.data(), src.size());
    dst.append(length - src.size(), ' ');
  }
}

// The field's columns without the blanks around them: the text a report shows.
std::string_view Trimmed(std::string_view line, size_t start, size_t width) {
  if (start >= line.size()) return {};
  std::string_view cols = line.substr(start, std::min(width, line.size() - start));
  while (!cols.empty() && cols.front() == ' ') cols.remove_prefix(1);
  while (!cols.empty() && cols.back() == ' ') cols.remove_suffix(1);
  return cols;
}

struct FixedReader {
  std::string_view line;
  std::span<const InVar> vars;
  size_t next = 0;
  size_t pos = 0;
  bool failed = false;
  bool tooLarge = false;   // the failed field holds a number beyond its variable's type
  std::string_view found;  // the failed field's text

  bool Failed(Scan scan, size_t width) {
    failed = true;
    tooLarge = scan == Scan::TooLarge;
    found = Trimmed(line, pos, width);
    return false;
  }

  std::string_view Columns(size_t width) const {
    if (pos >= line.size()) return {};
    return line.substr(pos, std::min(width, line.size() - pos));
  }

  // False when reading stopped: no variable left, or a conversion failed.
  bool Run(const Layout& layout) {
    for (const Field& f : layout) {
      const size_t w = f.width > 0 ? static_cast<size_t>(f.width) : 0;
      switch (f.kind) {
        case Field::Kind::Blanks:
          pos += w;
          break;
        case Field::Kind::Literal:
          pos += f.literal.size();
          break;
        case Field::Kind::Group:
          for (int k = 0; k < f.repeat; ++k) {
            if (!Run(f.group)) return false;
          }
          break;
        case Field::Kind::Integer: {
          if (next >= vars.size()) return false;
          int32_t* const* target = std::get_if<int32_t*>(&vars[next]);
          if (target == nullptr) FailInputMismatch("integer field for a variable that is no integer");
          ++next;
          Compacted c(line, pos, w);
          int32_t v = 0;
          if (c.size != 0) {
            const Scan scan = ScanIntegerText(c.buffer.data(), c.size, &v);
            if (scan != Scan::Ok) return Failed(scan, w);
          }
          **target = v;
          pos += w;
          break;
        }
        case Field::Kind::Fixed: {
          if (next >= vars.size()) return false;
          float* const* target = std::get_if<float*>(&vars[next]);
          if (target == nullptr) FailInputMismatch("fixed-point field for a variable that is no real");
          ++next;
          Compacted c(line, pos, w);
          float v = 0.0f;
          if (c.size != 0) {
            const Scan scan = ScanRealText(c.buffer.data(), c.size, f.decimals > 0 ? f.decimals : 0, &v);
            if (scan != Scan::Ok) return Failed(scan, w);
          }
          **target = v;
          pos += w;
          break;
        }
        case Field::Kind::Text:
        case Field::Kind::TextOwn: {
          if (next >= vars.size()) return false;
          const TextVar* target = std::get_if<TextVar>(&vars[next]);
          if (target == nullptr) FailInputMismatch("text field for a variable that is no text");
          ++next;
          const size_t length = target->length;
          const size_t width = f.kind == Field::Kind::TextOwn ? length : w;
          std::string_view cols = Columns(width);
          if (width > length) {
            // The rightmost `length` of the `width` columns (missing columns are blanks).
            const size_t skip = width - length;
            if (cols.size() > skip) {
              cols = cols.substr(skip);
            } else {
              cols = {};
            }
          }
          AssignPadded(*target->text, cols, length);
          pos += width;
          break;
        }
      }
    }
    return true;
  }
};

FixedReader RunFixed(std::string_view line, const Layout& layout, std::span<const InVar> vars) {
  FixedReader reader{line, vars, 0, 0, false, false, {}};
  reader.Run(layout);
  if (!reader.failed && reader.next < vars.size()) Fail("input record has more variables than its layout takes");
  return reader;
}

// 0 when read, 1 on a conversion error.
int ParseFixedStatus(std::string_view line, const Layout& layout, std::span<const InVar> vars) {
  return RunFixed(line, layout, vars).failed ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Free format.

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool EndsValue(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

class FreeReader {
 public:
  FreeReader(LineSource& in, std::string& line, const Setting& setting) : in_(in), line_(line), setting_(setting) {}

  // The number of variables, from the first, that the read gave a value.
  size_t Read(std::span<const InVar> vars) {
    NewLine();
    size_t& v = v_;
    size_t unset = vars.size();  // the first variable left without a value
    bool separatorPending = false;
    int64_t repeatLeft = 0;          // copies of the repeated value still to give
    bool repeatNull = false;
    size_t repeatStart = 0, repeatEnd = 0;  // the repeated value's bytes (unquoted) ...
    std::string repeatText;                 // ... or its quoted text
    bool repeatQuoted = false;

    while (v < vars.size()) {
      if (repeatLeft > 0) {
        --repeatLeft;
        if (!repeatNull) {
          if (repeatQuoted) {
            AssignQuoted(vars[v], repeatText);
          } else {
            Assign(vars[v], line_.data() + repeatStart, repeatEnd - repeatStart);
          }
        } else {
          unset = std::min(unset, v);
        }
        ++v;
        continue;
      }
      SkipBlanksAcrossLines();
      if (separatorPending && Peek() == ',') {
        ++pos_;
        separatorPending = false;
        SkipBlanksAcrossLines();
      }
      const char c = Peek();
      if (c == '/') break;
      if (c == ',') {  // a null value
        ++pos_;
        separatorPending = false;
        unset = std::min(unset, v);
        ++v;
        continue;
      }
      separatorPending = true;
      // A repeat count: digits followed by '*'.
      size_t i = pos_;
      while (i < line_.size() && IsDigit(line_[i])) ++i;
      if (i > pos_ && i < line_.size() && line_[i] == '*') {
        int32_t r = 0;
        if (!ScanInteger(line_.data() + pos_, i - pos_, &r) || r <= 0) {
          Fail(InputError::Cause::Syntax, std::string_view(line_).substr(pos_, i + 1 - pos_));
        }
        pos_ = i + 1;
        repeatLeft = r;
        if (pos_ >= line_.size() || EndsValue(line_[pos_])) {
          repeatNull = true;
          continue;
        }
        repeatNull = false;
        if (IsQuote(line_[pos_]) && std::holds_alternative<TextVar>(vars[v])) {
          repeatQuoted = true;
          ReadQuoted(repeatText);
        } else {
          repeatQuoted = false;
          repeatStart = pos_;
          repeatEnd = TokenEnd();
          pos_ = repeatEnd;
        }
        continue;
      }
      if (IsQuote(c) && std::holds_alternative<TextVar>(vars[v])) {
        ReadQuoted(quoted_);
        AssignQuoted(vars[v], quoted_);
      } else {
        const size_t end = TokenEnd();
        Assign(vars[v], line_.data() + pos_, end - pos_);
        pos_ = end;
      }
      ++v;
    }
    // The rest of the current line is dropped: the next read starts on the next line.
    return std::min(unset, v);  // a slash leaves v and the variables after it
  }

 private:
  static bool IsQuote(char c) { return c == '\'' || c == '"'; }

  void NewLine() {
    if (!in_.NextLine(line_)) Fail(InputError::Cause::EndOfFile, {});
    pos_ = 0;
  }

  // The report of the value being read (v_), at the line being read.
  [[noreturn]] void Fail(InputError::Cause cause, std::string_view found) const {
    throw InputError(cause, in_.Unit(), in_.Name(), in_.LineNumber(), found, static_cast<int>(v_), setting_);
  }

  char Peek() const { return line_[pos_]; }

  // Skips blanks; at the end of a line goes on to the next one (end-of-file report when none).
  void SkipBlanksAcrossLines() {
    for (;;) {
      while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) return;
      NewLine();
    }
  }

  size_t TokenEnd() const {
    size_t i = pos_;
    while (i < line_.size() && !EndsValue(line_[i])) ++i;
    return i;
  }

  // A quoted value starting at pos_; doubled quotes stand for one; it may go on over lines.
  void ReadQuoted(std::string& out) {
    out.clear();
    const char quote = line_[pos_++];
    for (;;) {
      if (pos_ >= line_.size()) {
        NewLine();
        continue;
      }
      const char c = line_[pos_++];
      if (c == quote) {
        if (pos_ < line_.size() && line_[pos_] == quote) {
          out += quote;
          ++pos_;
          continue;
        }
        break;
      }
      out += c;
    }
  }

  void AssignQuoted(const InVar& var, const std::string& text) {
    const TextVar* t = std::get_if<TextVar>(&var);
    if (t == nullptr) Fail(InputError::Cause::Syntax, text);  // a quoted text where a number is due
    AssignPadded(*t->text, text, t->length);
  }

  void Assign(const InVar& var, const char* s, size_t n) {
    if (int32_t* const* i = std::get_if<int32_t*>(&var)) {
      int32_t value = 0;
      if (ScanInteger(s, n, &value)) {
        **i = value;
        return;
      }
      double real = 0.0;
      const Scan scan = ScanRealText(s, n, 0, &real);
      if (scan == Scan::Bad) Fail(InputError::Cause::Syntax, std::string_view(s, n));
      if (scan == Scan::TooLarge || !(real > -2147483649.0 && real < 2147483648.0)) {
        Fail(InputError::Cause::Range, std::string_view(s, n));
      }
      **i = static_cast<int32_t>(real);
    } else if (float* const* x = std::get_if<float*>(&var)) {
      float value = 0.0f;
      const Scan scan = ScanRealText(s, n, 0, &value);
      if (scan != Scan::Ok) {
        Fail(scan == Scan::TooLarge ? InputError::Cause::Range : InputError::Cause::Syntax, std::string_view(s, n));
      }
      **x = value;
    } else {
      const TextVar& t = std::get<TextVar>(var);
      AssignPadded(*t.text, std::string_view(s, n), t.length);
    }
  }

  LineSource& in_;
  std::string& line_;
  const Setting& setting_;
  size_t pos_ = 0;
  size_t v_ = 0;  // the variable being filled
  std::string quoted_;
};

thread_local std::string tLine;

}  // namespace

void ParseFixed(std::string_view line, const Layout& layout, std::span<const InVar> vars, int unit,
                std::string_view name, int64_t lineNumber, const Setting& setting) {
  const FixedReader reader = RunFixed(line, layout, vars);
  if (reader.failed) {
    throw InputError(reader.tooLarge ? InputError::Cause::FieldRange : InputError::Cause::Conversion, unit, name,
                     lineNumber, reader.found, static_cast<int>(reader.next) - 1, setting);
  }
}

void FailEndOfFile(const LineSource& in, const Setting& setting) {
  throw InputError(InputError::Cause::EndOfFile, in.Unit(), in.Name(), in.LineNumber(), {}, -1, setting);
}

void ReadFixed(LineSource& in, const Layout& layout, std::span<const InVar> vars, const Setting& setting) {
  std::string& line = tLine;
  if (!in.NextLine(line)) FailEndOfFile(in, setting);
  ParseFixed(line, layout, vars, in.Unit(), in.Name(), in.LineNumber(), setting);
}

size_t ReadFree(LineSource& in, std::span<const InVar> vars, const Setting& setting) {
  std::string& line = tLine;
  FreeReader reader(in, line, setting);
  return reader.Read(vars);
}

void ReadText(LineSource& in, std::string& text, size_t length, const Setting& setting) {
  std::string& line = tLine;
  if (!in.NextLine(line)) FailEndOfFile(in, setting);
  AssignPadded(text, line, length);
}

void SkipLines(LineSource& in, int64_t count, const Setting& setting) {
  std::string& line = tLine;
  for (int64_t i = 0; i < count; ++i) {
    if (!in.NextLine(line)) FailEndOfFile(in, setting);
  }
}

void ReadFromText(std::string_view text, const Layout& layout, std::span<const InVar> vars) {
  ParseFixed(text, layout, vars, kInternalUnit, kInternalName);
}

int ReadFromTextStatus(std::string_view text, const Layout& layout, std::span<const InVar> vars) {
  return ParseFixedStatus(text, layout, vars);
}

}  // namespace records
