// The fixed-column reader: integer, fixed-point and text fields, implied decimals, blanks,
// exponents, conversion reports and in-memory reads.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "records/records.h"
#include "tests/support/testutil.h"

using namespace records;

namespace {

using testutil::ReportOf;

// A field read: the value it gives, or (`fault` set) the end of the report it gives: a
// conversion error with the text found, and when `range` the cause after it.
struct IntRead {
  // Columns past the end of the line count as blanks, so a line shorter than the field is a valid
  // case.
  const char* line;
  // Columns beyond the width are not read: "12345" with width 4 gives 1234.
  int width;
  int32_t expected;
  // Null marks a case that must convert. Otherwise it is the text the report quotes, with the
  // blanks around it dropped: "+ " is quoted as "+".
  const char* fault = nullptr;
  bool range = false;
};

// A field beyond its variable's type is a conversion error as well, saying why.
std::string Expected(bool range, const std::string& file, const char* found) {
  // The text is compared whole, so a change to the wording, the quotes or the order of the parts
  // in the reports fails each case with a fault.
  return "input conversion error, " + file + ": \"" + found + "\"" + (range ? " (value out of range)" : "");
}

TEST(ParseFixed, IntegerFields) {
  // Blanks inside a field are dropped rather than read as zeros or as an end: "1 0 " gives 10 and
  // "- 5" gives -5. A field of blanks alone gives 0, but a sign without a digit is an error.
  // Leading zeros do not count towards the range, so twenty columns ending in 12 still fit.
  const IntRead cases[] = {
      {"  10", 4, 10},      {"10  ", 4, 10},     {"1 0 ", 4, 10},      {"    ", 4, 0},
      {"", 4, 0},           {" -12", 4, -12},    {"+7", 4, 7},         {"- 5", 4, -5},
      {"12345", 4, 1234},   {"2147483647", 10, INT32_MAX},             {"-2147483648", 11, INT32_MIN},
      {"00000000000000000012", 20, 12},
      {"1.0 ", 4, 0, "1.0"}, {"abc", 4, 0, "abc"}, {"1-2", 4, 0, "1-2"}, {"-", 4, 0, "-"},
      {"+ ", 4, 0, "+"},     {"1e2", 4, 0, "1e2"}, {"\t1", 2, 0, " 1"},  // a tab is no blank; shown as one
      {"2147483648", 10, 0, "2147483648", true}, {"-2147483649", 11, 0, "-2147483649", true},
      {"99999999999999999999", 20, 0, "99999999999999999999", true},
  };
  for (const IntRead& c : cases) {
    // No case expects -99, so a read that leaves the variable untouched cannot pass as a good one.
    int32_t v = -99;
    // The list holds the address of v, so the read writes into v although the list itself is
    // const.
    const std::vector<InVar> vars = {&v};
    if (c.fault == nullptr) {
      EXPECT_NO_THROW(ParseFixed(c.line, {Int(c.width)}, vars, 3, "PlotSite/PARA.DAT")) << c.line;
      EXPECT_EQ(v, c.expected) << "'" << c.line << "'";
    } else {
      EXPECT_EQ(ReportOf([&] { ParseFixed(c.line, {Int(c.width)}, vars, 3, "PlotSite/PARA.DAT"); }),
                Expected(c.range, "unit 3, file PlotSite/PARA.DAT", c.fault))
          << "'" << c.line << "'";
    }
  }
}

struct FixRead {
  const char* line;
  int width;
  // Implied decimals count only when the text has no point: with 2, "15" gives 0.15 but "15.0"
  // stays 15. An exponent applies on top of them, so "15E1" is 15 * 10 / 100 = 1.5.
  int decimals;
  float expected;
  const char* fault = nullptr;
  bool range = false;
};

TEST(ParseFixed, FixedPointFields) {
  // The exponent may start with E, D or just a sign: "1.5+1" is 15. A number too small for a float
  // becomes zero and keeps its sign, while one too large is a range error: 3.4E38 still fits,
  // 3.5E38 does not. The names inf and nan are refused as text that is no number.
  const FixRead cases[] = {
      {"  15   ", 7, 2, 0.15f},     {"  1 5  ", 7, 2, 0.15f},   {"  15.0 ", 7, 2, 15.0f},
      {"-1.5E1 ", 7, 2, -15.0f},   {"", 7, 2, 0.0f},           {"       ", 7, 2, 0.0f},
      {"15.", 7, 2, 15.0f},        {".5", 7, 2, 0.5f},         {"-.5", 7, 2, -0.5f},
      {"1.5D1", 7, 2, 15.0f},      {"1.5d1", 7, 2, 15.0f},     {"1.5e-1", 7, 2, 0.15f},
      {"1.5+1", 7, 2, 15.0f},      {"1.5-1", 7, 2, 0.15f},     {"15E1", 7, 2, 1.5f},
      {"15+1", 7, 2, 1.5f},        {"12345", 7, 0, 12345.0f},  {"12345", 7, 3, 12.345f},
      {"1 2 . 5", 7, 0, 12.5f},    {"+3", 7, 1, 0.3f},         {"  -0  ", 7, 1, -0.0f},
      {"1.5E 1", 7, 2, 15.0f},     {"1234567", 5, 1, 1234.5f},
      {"1E-99", 7, 2, 0.0f},       {"-1E-99", 7, 2, -0.0f},    {"3.4E38", 7, 0, 3.4e38f},
      {"abc", 7, 2, 0, "abc"},     {"1.5.", 7, 2, 0, "1.5."},  {"1..5", 7, 2, 0, "1..5"},
      {"1.5E", 7, 2, 0, "1.5E"},   {"1.5E+", 7, 2, 0, "1.5E+"}, {"E5", 7, 2, 0, "E5"},
      {".", 7, 2, 0, "."},         {"-", 7, 2, 0, "-"},        {"+-1", 7, 2, 0, "+-1"},
      {"1.5x", 7, 2, 0, "1.5x"},   {"inf", 7, 2, 0, "inf"},    {"nan", 7, 2, 0, "nan"},
      {"*******", 7, 2, 0, "*******"},                         {"1.5E1.0", 7, 2, 0, "1.5E1.0"},
      {"1E99", 7, 2, 0, "1E99", true},                         {" 1.0E39", 7, 2, 0, "1.0E39", true},
      {"-3.5E38", 7, 0, 0, "-3.5E38", true},
  };
  for (const FixRead& c : cases) {
    float v = -99.0f;
    const std::vector<InVar> vars = {&v};
    if (c.fault == nullptr) {
      EXPECT_NO_THROW(ParseFixed(c.line, {Fix(c.width, c.decimals)}, vars, 1, "x")) << c.line;
      EXPECT_EQ(v, c.expected) << "'" << c.line << "' " << c.width << "." << c.decimals;
      // Negative zero equals zero under ==, so the sign needs its own check for cases such as "
      // -0  " and "-1E-99".
      EXPECT_EQ(std::signbit(v), std::signbit(c.expected)) << c.line;
    } else {
      EXPECT_EQ(ReportOf([&] { ParseFixed(c.line, {Fix(c.width, c.decimals)}, vars, 1, "x"); }),
                Expected(c.range, "unit 1, file x", c.fault))
          << "'" << c.line << "'";
    }
  }
}

TEST(ParseFixed, ExactDecimalConversion) {
  // Correctly rounded from the decimal text, implied decimals included.
  float v = 0;
  const std::vector<InVar> vars = {&v};
  // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218. The tie goes to the
  // even one, 16777216.
  ParseFixed("16777217", {Fix(8, 0)}, vars, 1, "x");
  EXPECT_EQ(v, 16777216.0f);
  // The implied decimal has to give the same float as the literal 0.1f, with no extra rounding
  // error from the scaling.
  ParseFixed("1", {Fix(8, 1)}, vars, 1, "x");
  EXPECT_EQ(v, 0.1f);
  // Thirty digits are more than a 64-bit integer holds, so a reader that gathers the digits in one
  // would overflow here. 29 implied decimals leave one digit before the point.
  ParseFixed("123456789012345678901234567890", {Fix(30, 29)}, vars, 1, "x");
  EXPECT_EQ(v, 1.2345678901234567890f);
}

TEST(ParseFixed, TextFields) {
  std::string t;
  // The variable's length, 5, is separate from the field's width. The cases below cover a width
  // equal to it, larger and smaller, and the result has 5 bytes each time.
  const std::vector<InVar> vars = {TextVar{&t, 5}};
  ParseFixed("abcde", {Text(5)}, vars, 1, "x");
  EXPECT_EQ(t, "abcde");
  ParseFixed("abcdefgh", {Text(8)}, vars, 1, "x");  // rightmost 5 of 8
  EXPECT_EQ(t, "defgh");
  ParseFixed("abcdefgh", {Text(3)}, vars, 1, "x");  // 3 then 2 blanks
  EXPECT_EQ(t, "abc  ");
  ParseFixed("ab", {Text(5)}, vars, 1, "x");  // missing columns are blanks
  EXPECT_EQ(t, "ab   ");
  // The six missing columns are filled before the rightmost five are taken, so "ab" itself falls
  // outside them.
  ParseFixed("ab", {Text(8)}, vars, 1, "x");  // rightmost 5 of "ab      "
  EXPECT_EQ(t, "     ");
  ParseFixed("abcdef", {Text(7)}, vars, 1, "x");  // rightmost 5 of "abcdef "
  EXPECT_EQ(t, "cdef ");
  // With no width given the field is 5 columns wide, so the first five are taken, not the
  // rightmost five of the line.
  ParseFixed("xyzuvwq", {Text()}, vars, 1, "x");  // the variable's own length
  EXPECT_EQ(t, "xyzuv");
  // Two GBK characters of two bytes each. Lengths count bytes, so 4 of the 5 are used and one
  // blank is added.
  std::string gbk = "\xc2\xed\xce\xb2";
  ParseFixed(gbk, {Text()}, vars, 1, "x");
  EXPECT_EQ(t, gbk + " ");
}

TEST(ParseFixed, LayoutPositionsLiteralsBlanksAndGroups) {
  int32_t a = 0, b = 0, c = 0;
  float x = 0;
  std::string s;
  // Only the data fields take a variable. The literal and the blanks just move the column on, so
  // the five variables pair with Int, Fix, Text and the first two repeats.
  const std::vector<InVar> vars = {&a, &x, TextVar{&s, 3}, &b, &c};
  // The fields before the group cover 4 + 2 + 4 + 2 + 3 = 15 columns, so the repeats start at "
  // 7". Reading stops when the variables run out: three repeats stay unused and "extra" is not
  // looked at.
  ParseFixed("  12ZZ 1.5  abc   7   8extra", {Int(4), Lit("ZZ"), Fix(4, 1), Blanks(2), Text(3), Repeat(5, {Int(4)})},
             vars, 1, "x");
  EXPECT_EQ(a, 12);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c, 8);
}

TEST(ParseFixed, MismatchAndTooManyVariablesAreErrors) {
  float x = 0;
  int32_t i = 0;
  const std::vector<InVar> fv = {&x};
  // "1" is good text for either kind of field, so the error comes from pairing an integer field
  // with a float variable.
  EXPECT_THROW(ParseFixed("1", {Int(3)}, fv, 1, "x"), RunError);
  const std::vector<InVar> iv = {&i};
  EXPECT_THROW(ParseFixed("1", {Fix(3, 1)}, iv, 1, "x"), RunError);
  // One field cannot serve two variables: the layout is not started again for the second.
  const std::vector<InVar> two = {&i, &i};
  EXPECT_THROW(ParseFixed("1", {Int(3)}, two, 1, "x"), RunError);
}

TEST(ParseFixed, VariablesBeforeTheFaultKeepWhatWasRead) {
  int32_t a = 0, b = 5, c = 6;
  const std::vector<InVar> vars = {&a, &b, &c};
  // The fields are converted from left to right and the first fault stops the read. So c keeps 6
  // although its own field, "  3", is good.
  EXPECT_EQ(ReadFromTextStatus("  1  x  3", {Int(3), Int(3), Int(3)}, vars), 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 6);
}

TEST(ReadFixed, ConsumesExactlyOneLine) {
  // The first line ends in CR LF and the second in LF alone; neither may reach the fields. The
  // backslash in the file name is shown as a slash in the report.
  StringSource src("  1  2  3\r\n  4\n", 7, "PlotSite\\SOIL.dat");
  int32_t a = 0, b = 0;
  std::vector<InVar> vars = {&a, &b};
  ReadFixed(src, {Int(3), Int(3)}, vars);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // The second line has no columns for b, which is therefore set to 0 and does not keep the 2 of
  // the first read.
  ReadFixed(src, {Int(3), Int(3)}, vars);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(ReportOf([&] { ReadFixed(src, {Int(3)}, vars); }),
            "end-of-file during read, unit 7, file PlotSite/SOIL.dat, after line 2");
}

TEST(ReadFixed, ConversionReportNamesUnitAndFile) {
  // A read from a source adds the line number to the report, which ParseFixed, given only the
  // text, leaves out.
  StringSource src("  1\n  x\n", 2, "PlotSite\\INITIAL.dat");
  int32_t a = 0;
  std::vector<InVar> vars = {&a};
  ReadFixed(src, {Int(3)}, vars);
  EXPECT_EQ(ReportOf([&] { ReadFixed(src, {Int(3)}, vars); }),
            "input conversion error, unit 2, file PlotSite/INITIAL.dat, line 2: \"x\"");
  // The field that failed is the one named: the second of the line.
  StringSource two(" 12 5O0\n", 3, "PlotSite\\PARA.DAT");
  int32_t b = 0;
  std::vector<InVar> both = {&a, &b};
  // The names go by position in the variable list, so they must stand in the same order as the
  // variables.
  static const char* const kNames[] = {"NPLOT", "NYEARS"};
  try {
    ReadFixed(two, {Int(3), Int(4)}, both, {"the counts", kNames});
    // Without this a read that throws nothing would skip the checks in the handler and pass.
    ADD_FAILURE() << "no report";
  } catch (const InputError& e) {
    EXPECT_EQ(e.value(), 1);
    EXPECT_EQ(e.line(), 1);
    EXPECT_STREQ(e.what(), "input conversion error, unit 3, file PlotSite/PARA.DAT, line 1 (NYEARS): \"5O0\"");
  }
}

TEST(ReadFromText, InMemoryRecords) {
  int32_t key = -1;
  const std::vector<InVar> vars = {&key};
  EXPECT_EQ(ReadFromTextStatus("3", {Int(1)}, vars), 0);
  EXPECT_EQ(key, 3);
  EXPECT_EQ(ReadFromTextStatus(" ", {Int(1)}, vars), 0);
  EXPECT_EQ(key, 0);
  // 9 differs from the 0 that a blank field stores, so the check after the fault shows that
  // nothing was written.
  key = 9;
  EXPECT_GT(ReadFromTextStatus("q", {Int(1)}, vars), 0);
  EXPECT_EQ(key, 9);
  EXPECT_EQ(ReportOf([&] { ReadFromText("q", {Int(1)}, vars); }),
            "input conversion error, unit -1, file internal record: \"q\"");
  float x = 0;
  const std::vector<InVar> fv = {&x};
  ReadFromText("  1500.5", {Fix(8, 1)}, fv);
  EXPECT_EQ(x, 1500.5f);
}

}  // namespace

namespace {

// The readers' conversion agrees with a correctly rounded conversion of the same text.
TEST(ParseFixed, ConversionMatchesFromChars) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  uint64_t state = 12345;
  auto next = [&state] {
    // The product wraps modulo 2^64, which is defined for unsigned types. The shift keeps the top
    // 31 bits, since the low bits of such a generator repeat after short periods.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  };
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    if (next() % 2) text += '-';
    const int digits = 1 + static_cast<int>(next() % 12);
    // Ranges from 0, a point before the first digit, to digits, a point after the last. Each text
    // thus has one point, and no implied decimals come into play.
    const int pointAt = static_cast<int>(next() % (digits + 1));
    for (int k = 0; k < digits; ++k) {
      if (k == pointAt) text += '.';
      text += static_cast<char>('0' + next() % 10);
    }
    if (pointAt == digits) text += '.';
    if (next() % 3 == 0) {
      text += 'e';
      // Exponents run from -20 to 19. With at most 12 digits a nonzero value lies between 1e-32
      // and 1e31, well inside the float range, so no case should end in a range error.
      text += std::to_string(static_cast<int>(next() % 40) - 20);
    }
    float expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    float got = -1;
    const std::vector<InVar> vars = {&got};
    // The width is the length of the text, so the one field covers it whole. ASSERT stops at the
    // first mismatch instead of reporting thousands.
    ASSERT_EQ(ReadFromTextStatus(text, {Fix(static_cast<int>(text.size()), 0)}, vars), 0) << text;
    ASSERT_EQ(got, expected) << text;
    StringSource src(text);
    // Reset so that the free read cannot pass on the value the fixed read left behind.
    got = -1;
    ReadFree(src, vars);
    ASSERT_EQ(got, expected) << text;
  }
}

}  // namespace
