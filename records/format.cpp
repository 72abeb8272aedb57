// Writing: field writers, fixed-column and free-format records, in-memory records.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "records/records.h"

namespace records {

Field Int(int width) {
  Field f;
  f.kind = Field::Kind::Integer;
  f.width = width;
  return f;
}

Field Fix(int width, int decimals) {
  Field f;
  f.kind = Field::Kind::Fixed;
  f.width = width;
  f.decimals = decimals;
  return f;
}

Field Text(int width) {
  Field f;
  f.kind = Field::Kind::Text;
  f.width = width;
  return f;
}

// Carries no width, because the writer appends such a value at its own length without padding or
// cutting.
Field Text() {
  Field f;
  f.kind = Field::Kind::TextOwn;
  return f;
}

Field Blanks(int n) {
  Field f;
  f.kind = Field::Kind::Blanks;
  f.width = n;
  return f;
}

Field Lit(std::string_view text) {
  Field f;
  f.kind = Field::Kind::Literal;
  f.literal = std::string(text);
  return f;
}

// A count of zero or less writes nothing and takes no values, since the writer's loop over the
// group is then never entered.
Field Repeat(int times, Layout fields) {
  Field f;
  f.kind = Field::Kind::Group;
  f.repeat = times;
  f.group = std::move(fields);
  return f;
}

namespace {

// Appends the text right-aligned in `width` columns, or `width` asterisks when too long.
// Returns false when asterisks were written.
bool AppendRightAligned(std::string& out, const char* text, size_t len, int width) {
  // A negative width counts as zero columns; any text is then too long, and the false result is
  // the only trace, as no asterisk is written.
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  if (len > w) {
    out.append(w, '*');
    return false;
  }
  out.append(w - len, ' ');
  out.append(text, len);
  return true;
}

// The buffer holds the longest 32-bit integer, the 11 characters of -2147483648, so the conversion
// cannot run out of room. With width 3, 42 gives " 42" and 1234 gives "***".
bool AppendInteger(std::string& out, int32_t value, int width) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return AppendRightAligned(out, buf, static_cast<size_t>(r.ptr - buf), width);
}

bool AppendFixedPoint(std::string& out, float value, int width, int decimals) {
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  // Infinity and NaN fill the field with asterisks and count as an overflow; the digit handling
  // below expects plain decimal text.
  if (!std::isfinite(value)) {
    out.append(w, '*');
    return false;
  }
  const int d = decimals > 0 ? decimals : 0;
  // The exact binary value rounded to d decimals, ties to even (glibc printf is exact).
  char stack[128];
  std::string heap;
  char* text = stack;
  int n = std::snprintf(stack, sizeof stack, "%.*f", d, static_cast<double>(value));
  if (n < 0) {
    out.append(w, '*');
    return false;
  }
  // A length of 126 still fits the stack with the added point and the terminator; from 127 on the
  // number is printed again into the heap.
  if (static_cast<size_t>(n) >= sizeof stack - 1) {
    heap.resize(static_cast<size_t>(n) + 2);
    std::snprintf(heap.data(), heap.size(), "%.*f", d, static_cast<double>(value));
    text = heap.data();
  }
  size_t len = static_cast<size_t>(n);
  // "%.0f" prints no point, so 3 becomes "3." here. The point overwrites the terminator, so from
  // now on `len` alone marks the end of the text.
  if (d == 0) text[len++] = '.';  // room: buffer holds n + 2 bytes at least
  // No sign on a value that rounds to zero.
  char* p = text;
  if (*p == '-') {
    bool zero = true;
    for (size_t i = 1; i < len; ++i) {
      if (text[i] >= '1' && text[i] <= '9') {
        zero = false;
        break;
      }
    }
    // For example, -0.04 with one decimal prints as "-0.0" and goes out as "0.0".
    if (zero) {
      ++p;
      --len;
    }
  }
  // "0" before the point only when the field has room for it.
  if (len > w) {
    const bool negative = *p == '-';
    char* digits = negative ? p + 1 : p;
    if (digits[0] == '0' && digits[1] == '.') {
      // The sign moves onto the zero's place: "-0.5" in width 3 becomes "-.5", while "0.5" in
      // width 2 just starts one character later, as ".5".
      if (negative) {
        digits[0] = '-';
        ++p;
      } else {
        ++p;
      }
      --len;
    }
  }
  return AppendRightAligned(out, p, len, width);
}

[[noreturn]] void FailMismatch(const char* what) {
  Fail(std::string("output item does not match its field: ") + what);
}

// Walks a layout once, taking values in order. Position and counters live in the struct, so nested
// groups carry on where the outer fields stopped.
struct Writer {
  std::string& line;
  std::span<const OutValue> values;
  size_t next = 0;
  int64_t stars = 0;
  size_t pos = 0;  // the column (0-based) where the next field starts

  // Blanks only move `pos`; the gap is filled here once a later field writes something. Blanks at
  // the end of a layout therefore never reach the line.
  void Place() {
    if (line.size() < pos) line.append(pos - line.size(), ' ');
  }

  // False when writing stopped (a value field with no value left).
  bool Run(const Layout& layout) {
    for (const Field& f : layout) {
      switch (f.kind) {
        case Field::Kind::Blanks:
          if (f.width > 0) pos += static_cast<size_t>(f.width);
          break;
        case Field::Kind::Literal:
          Place();
          line.resize(pos);
          line += f.literal;
          pos = line.size();
          break;
        case Field::Kind::Group:
          for (int k = 0; k < f.repeat; ++k) {
            // Running out of values inside a group must end the outer layouts too, or their later
            // literals would still be written.
            if (!Run(f.group)) return false;
          }
          break;
        case Field::Kind::Integer:
        case Field::Kind::Fixed:
        case Field::Kind::Text:
        case Field::Kind::TextOwn: {
          // Literals before this point stay: Int(3), Lit(","), Int(3) with the single value 5
          // gives "  5,".
          if (next >= values.size()) return false;
          const OutValue& v = values[next++];
          Place();
          line.resize(pos);
          if (f.kind == Field::Kind::Integer) {
            const int32_t* i = std::get_if<int32_t>(&v);
            if (i == nullptr) FailMismatch("integer field for a value that is no integer");
            // Counts fields filled with asterisks, not the asterisks themselves.
            if (!AppendInteger(line, *i, f.width)) ++stars;
          } else if (f.kind == Field::Kind::Fixed) {
            const float* x = std::get_if<float>(&v);
            if (x == nullptr) FailMismatch("fixed-point field for a value that is no real");
            if (!AppendFixedPoint(line, *x, f.width, f.decimals)) ++stars;
          } else {
            const std::string_view* s = std::get_if<std::string_view>(&v);
            if (s == nullptr) FailMismatch("text field for a value that is no text");
            if (f.kind == Field::Kind::TextOwn) {
              line.append(s->data(), s->size());
            } else {
              const size_t w = f.width > 0 ? static_cast<size_t>(f.width) : 0;
              // Text that is too long keeps its leftmost characters and is not counted as an
              // overflow; shorter text is right-aligned. "abc" gives "ab" in width 2 and "  abc"
              // in width 5.
              if (s->size() >= w) {
                line.append(s->data(), w);
              } else {
                line.append(w - s->size(), ' ');
                line.append(s->data(), s->size());
              }
            }
          }
          pos = line.size();
          break;
        }
      }
    }
    return true;
  }
};

}  // namespace

std::string FormatInteger(int32_t value, int width) {
  std::string out;
  AppendInteger(out, value, width);
  return out;
}

std::string FormatFixedPoint(float value, int width, int decimals) {
  std::string out;
  AppendFixedPoint(out, value, width, decimals);
  return out;
}

std::string FormatFixed(const Layout& layout, std::span<const OutValue> values, int64_t* asterisks) {
  std::string line;
  Writer writer{line, values};
  writer.Run(layout);
  // The layout is not started over for leftover values, so they are an error; too few values
  // merely end the record early.
  if (writer.next < values.size()) Fail("output record has more values than its layout takes");
  // Adds to the caller's total instead of replacing it, so one counter can run over many records.
  if (asterisks != nullptr) *asterisks += writer.stars;
  return line;
}

std::string FormatFree(std::span<const OutValue> values) {
  std::string line;
  for (const OutValue& v : values) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) {
      // Twelve columns always hold a 32-bit integer with at least one leading blank, so
      // neighbouring integers stay apart and asterisks cannot occur.
      AppendInteger(line, *i, 12);
    } else if (const float* x = std::get_if<float>(&v)) {
      // Not written by the system; a blank and the shortest text that reads back the same.
      char buf[64];
      // A whole number gets no point: 2.0 is written as " 2".
      const auto r = std::to_chars(buf, buf + sizeof buf, *x);
      line += ' ';
      line.append(buf, static_cast<size_t>(r.ptr - buf));
    } else {
      const std::string_view s = std::get<std::string_view>(v);
      // No separator is added, so two texts in a row run together.
      line.append(s.data(), s.size());
    }
  }
  return line;
}

std::string FormatIntoText(size_t length, const Layout& layout, std::span<const OutValue> values) {
  std::string text = FormatFixed(layout, values);
  // Must come before the padding: with a longer text, the unsigned subtraction below would wrap to
  // a huge count.
  if (text.size() > length) FailOverflow(kInternalUnit, kInternalName);
  text.append(length - text.size(), ' ');
  return text;
}

}  // namespace records
