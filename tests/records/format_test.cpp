// The writer rules of the record library: integer and fixed-point fields, texts, layouts,
// repeated groups, free format and in-memory records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "records/records.h"

using namespace records;

namespace {

// One integer field: the value, the field width and the exact text expected.
struct IntCase {
  int32_t value;
  int width;
  const char* expected;
};

// Numbers are right-aligned, and the minus sign takes a column: -12 fits 3 columns, -1 does not
// fit 1. A value that does not fit fills the whole width with asterisks and is never cut.
// INT32_MIN is tried at its exact width of 11 and one below, and a width of 0 gives an empty text.
TEST(FormatInteger, Table) {
  const IntCase cases[] = {
      {7, 3, "  7"},          {-12, 3, "-12"},       {1234, 3, "***"},       {0, 1, "0"},
      {0, 3, "  0"},          {-1, 1, "*"},          {9, 1, "9"},            {10, 1, "*"},
      {-5, 2, "-5"},          {100, 12, "         100"},
      {INT32_MIN, 11, "-2147483648"},                {INT32_MIN, 10, "**********"},
      {INT32_MAX, 10, "2147483647"},                 {5, 0, ""},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(FormatInteger(c.value, c.width), c.expected) << c.value << " in " << c.width;
  }
}

// One fixed-point field; width includes the sign, the point and the decimals.
struct FixCase {
  float value;
  int width;
  int decimals;
  const char* expected;
};

// Rounding comes before the test for room. 99999.96 becomes 100000.0 and just fills 8 columns,
// while 999999.97 is stored as the float 1000000, needs 9 columns and turns into asterisks. The
// zero before the point is the first thing given up: 0.5 in 2.1 is ".5", and -0.5 fits 3 columns
// as "-.5" but not 2. With no decimals the point is still written.
TEST(FormatFixedPoint, Table) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const FixCase cases[] = {
      // The Part's edge cases.
      {12.34f, 8, 1, "    12.3"},
      {0.25f, 8, 1, "     0.2"},   // tie to even
      {0.75f, 8, 1, "     0.8"},   // tie to even
      {-0.04f, 8, 1, "     0.0"},  // no sign on a value that rounds to zero
      {123456.7f, 8, 1, "123456.7"},
      {99999.96f, 8, 1, "100000.0"},
      {999999.9375f, 8, 1, "999999.9"},
      {999999.97f, 8, 1, "********"},
      {1.0e6f, 8, 1, "********"},
      {150.0f, 6, 0, "  150."},
      {0.5f, 6, 0, "    0."},
      {2.5f, 6, 0, "    2."},
      {3.5f, 6, 0, "    4."},
      {0.125f, 6, 2, "  0.12"},
      {0.375f, 6, 2, "  0.38"},
      // The exact binary value decides: 0.15f is 0.1500000059604644775390625.
      {0.15f, 5, 1, "  0.2"},
      {0.35f, 5, 1, "  0.3"},  // 0.3499999940395355224609375
      {2.675f, 6, 2, "  2.67"},  // 2.6749999523162841796875
      // Zero before the point only when there is room.
      {0.5f, 3, 1, "0.5"},
      {0.5f, 2, 1, ".5"},
      {-0.5f, 4, 1, "-0.5"},
      {-0.5f, 3, 1, "-.5"},
      {-0.5f, 2, 1, "**"},
      {0.0f, 2, 1, ".0"},
      {0.0f, 1, 0, "."},
      {0.4f, 1, 0, "."},
      {0.0f, 2, 0, "0."},
      {-0.0f, 5, 1, "  0.0"},
      {-0.4f, 4, 0, "  0."},
      {-0.6f, 4, 0, " -1."},
      {-1.25f, 6, 1, "  -1.2"},
      {-1.35f, 6, 1, "  -1.4"},
      {-12.5f, 5, 1, "-12.5"},
      {-12.5f, 4, 1, "****"},
      {1.0f, 7, 3, "  1.000"},
      {3.0e38f, 8, 1, "********"},
      {1.0e-30f, 8, 3, "   0.000"},
      {-1.0e-30f, 8, 3, "   0.000"},
      // Not numbers and infinities.
      {inf, 6, 1, "******"},
      {-inf, 6, 1, "******"},
      {nan, 6, 1, "******"},
      {-nan, 4, 0, "****"},
  };
  for (const FixCase& c : cases) {
    // The texts are compared as a whole, so alignment, sign and the optional zero are all checked.
    EXPECT_EQ(FormatFixedPoint(c.value, c.width, c.decimals), c.expected)
        << c.value << " in " << c.width << "." << c.decimals;
  }
}

TEST(FormatFixedPoint, LargeValueWideField) {
  // 3.0e38 has 39 digits before the point. With the point and 5 decimals that makes 45 characters,
  // so the other 15 columns are blank.
  const std::string s = FormatFixedPoint(3.0e38f, 60, 5);
  EXPECT_EQ(s.size(), 60u);
  EXPECT_EQ(s.substr(s.size() - 6), ".00000");
  EXPECT_EQ(s.find('*'), std::string::npos);
  // The 200 decimals need 202 characters, which leaves 8 blanks in front, and places beyond the
  // exact value are filled with zeros.
  const std::string many = FormatFixedPoint(1.5f, 210, 200);
  EXPECT_EQ(many.size(), 210u);
  EXPECT_EQ(many.substr(0, 12), "        1.50");
}

TEST(FormatFixed, FieldsAndLiterals) {
  // Text(4) right-aligns "ab" in its columns, while Text() has no width and writes the value at
  // its own length, trailing blanks included.
  const Layout layout = {Int(5), Fix(8, 2), Blanks(2), Text(4), Lit("|"), Text()};
  const std::vector<OutValue> values = {int32_t{42}, 3.14159f, std::string_view("ab"), std::string_view("xyz  ")};
  EXPECT_EQ(FormatFixed(layout, values), "   42    3.14    ab|xyz  ");
}

// A text shorter than its field is aligned to the right; a longer one keeps its leftmost bytes.
// The fixed reader does the reverse with a wide field and keeps the rightmost ones.
TEST(FormatFixed, TextFieldCutAndAligned) {
  const std::vector<OutValue> nine = {std::string_view("abcdefghi")};
  EXPECT_EQ(FormatFixed({Text(10)}, nine), " abcdefghi");
  EXPECT_EQ(FormatFixed({Text(4)}, nine), "abcd");
  // GBK bytes pass unchanged and count as bytes.
  const std::string gbk = "\xc2\xed\xce\xb2\xcb\xc9";  // three GBK characters, six bytes
  const std::vector<OutValue> g = {std::string_view(gbk)};
  EXPECT_EQ(FormatFixed({Text(8)}, g), "  " + gbk);
  // The cut is made after four bytes, whatever characters they belong to; here it falls between
  // two characters.
  EXPECT_EQ(FormatFixed({Text(4)}, g), gbk.substr(0, 4));
}

// Blanks only move the position, and the gap is filled when something is written after it.
// Trailing ones therefore never lengthen the record.
TEST(FormatFixed, TrailingBlanksAddNothing) {
  const std::vector<OutValue> v = {int32_t{1}};
  EXPECT_EQ(FormatFixed({Blanks(3), Int(2), Blanks(1)}, v), "    1");
  EXPECT_EQ(FormatFixed({Int(2), Blanks(4)}, v), " 1");
  EXPECT_EQ(FormatFixed({Blanks(2), Lit("x"), Blanks(3)}, {}), "  x");
}

// Running out of values is not an error. Writing goes on until a field needs a value that is not
// there, so one layout with a large repeat count serves rows of different lengths.
TEST(FormatFixed, RepeatedGroupStopsAtFirstValueFieldWithoutValue) {
  const std::vector<OutValue> three = {std::string_view("a"), std::string_view("bb"), std::string_view("ccc")};
  // The literal follows the value field here, so the fourth round stops before its comma and the
  // record ends with the third one.
  EXPECT_EQ(FormatFixed({Repeat(60, {Text(10), Lit(",")})}, three),
            "         a,        bb,       ccc,");
  // A literal before the group's value field is written once more before the stop.
  const std::vector<OutValue> two = {int32_t{1}, int32_t{2}};
  EXPECT_EQ(FormatFixed({Repeat(5, {Lit("<"), Int(2)})}, two), "< 1< 2<");
  // The stop ends the whole record, fields after the group included.
  EXPECT_EQ(FormatFixed({Repeat(5, {Int(2)}), Lit("end")}, two), " 1 2");
  // A group used up in full goes on with the fields after it.
  EXPECT_EQ(FormatFixed({Repeat(2, {Int(2)}), Lit("end")}, two), " 1 2end");
  // No values: the literals up to the first value field.
  EXPECT_EQ(FormatFixed({Lit("ab"), Int(3), Lit("cd")}, {}), "ab");
  // Nested groups.
  const std::vector<OutValue> four = {int32_t{1}, int32_t{2}, int32_t{3}, int32_t{4}};
  // Each outer round takes two values. The last "]" is still written with no values left, since no
  // value field comes before it.
  EXPECT_EQ(FormatFixed({Repeat(2, {Lit("["), Repeat(2, {Int(2)}), Lit("]")})}, four), "[ 1 2][ 3 4]");
  // A repeat count of 0 skips the group and does not end the record.
  EXPECT_EQ(FormatFixed({Repeat(0, {Int(2)}), Lit("x")}, {}), "x");
}

// Leftover values are reported; the layout does not start over on a new line.
TEST(FormatFixed, MoreValuesThanLayoutIsAnError) {
  const std::vector<OutValue> v = {int32_t{1}, int32_t{2}};
  EXPECT_THROW(FormatFixed({Int(3)}, v), RunError);
}

// An integer is not widened for a fixed-point field and a real is not rounded for an integer
// field, so callers must pass the type that the layout asks for.
TEST(FormatFixed, MismatchedValueIsAnError) {
  const std::vector<OutValue> f = {1.0f};
  EXPECT_THROW(FormatFixed({Int(3)}, f), RunError);
  const std::vector<OutValue> i = {int32_t{1}};
  EXPECT_THROW(FormatFixed({Fix(5, 1)}, i), RunError);
  EXPECT_THROW(FormatFixed({Text(5)}, i), RunError);
}

TEST(FormatFixed, CountsAsteriskFields) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<OutValue> v = {int32_t{1234}, 1.0e9f, int32_t{5}, nan, std::string_view("longtext")};
  // The count starts at 3 to show that the writer adds to the counter and does not reset it, so
  // one counter can run over many records.
  int64_t stars = 3;
  EXPECT_EQ(FormatFixed({Int(3), Fix(6, 1), Int(3), Fix(4, 1), Text(2)}, v, &stars), "*********  5****lo");
  // 1234, 1.0e9 and the NaN each fill their field with asterisks, which makes 3 + 3 = 6. The text
  // cut to "lo" is not counted.
  EXPECT_EQ(stars, 6);
}

// Free format gives each integer 12 columns and a text its own length, with nothing between them:
// 12 + 1 + 12 = 25. A comma between values appears only when the caller passes one.
TEST(FormatFree, IntegersAndTexts) {
  const std::vector<OutValue> v = {int32_t{12}, std::string_view(","), int32_t{-50}};
  const std::string line = FormatFree(v);
  EXPECT_EQ(line.size(), 25u);
  EXPECT_EQ(line, "          12,         -50");
  const std::vector<OutValue> three = {int32_t{1}, int32_t{2}, int32_t{3}};
  EXPECT_EQ(FormatFree(three).size(), 36u);
  EXPECT_EQ(FormatFree({}), "");
}

// The exact comparison after reading back needs enough digits for each float and a separator
// between neighbours, so the test guards both without fixing the layout of a real.
TEST(FormatFree, RealReadsBack) {
  const std::vector<OutValue> v = {int32_t{1}, 0.1f, -2.5e-7f};
  const std::string line = FormatFree(v);
  StringSource src(line);
  int32_t i = 0;
  float a = 0, b = 0;
  const std::vector<InVar> vars = {&i, &a, &b};
  ReadFree(src, vars);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(a, 0.1f);
  EXPECT_EQ(b, -2.5e-7f);
}

// The first argument is the length of the result. The record starts at the left and blanks fill
// the rest: 6 columns of number and 6 blanks make 12. An empty layout leaves only blanks.
TEST(FormatIntoText, FillsBlanksThenWrites) {
  const std::vector<OutValue> v = {int32_t{1500}};
  EXPECT_EQ(FormatIntoText(10, {Int(10)}, v), "      1500");
  EXPECT_EQ(FormatIntoText(12, {Int(6)}, v), "  1500      ");
  const std::vector<OutValue> k = {int32_t{3}};
  EXPECT_EQ(FormatIntoText(1, {Int(1)}, k), "3");
  EXPECT_EQ(FormatIntoText(4, {}, {}), "    ");
}

TEST(FormatIntoText, LongerThanTextIsOverflow) {
  const std::vector<OutValue> v = {int32_t{1500}};
  try {
    // The record "  1500" has 6 characters for a text of 3. It is reported and not cut, because a
    // cut would lose digits unnoticed.
    FormatIntoText(3, {Int(6)}, v);
    // Reached only when nothing was thrown; without it a missing report would let the test pass.
    FAIL() << "no report";
  } catch (const RunError& e) {
    EXPECT_STREQ(e.what(), "output statement overflows record, unit -1, file internal record");
  }
}

}  // namespace
