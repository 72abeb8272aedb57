// The free-format reader: separators, slash, null values, repeat counts, quoted texts,
// integers from reals, reads across lines and the reports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "records/records.h"
#include "tests/support/testutil.h"

using namespace records;

namespace {

using testutil::ReportOf;

// Shows where a read left the source: the line returned is the first one the read did not consume.
// The end gives a marker, since an empty string is also a valid line.
std::string Next(LineSource& src) {
  std::string line;
  return src.NextLine(line) ? line : std::string("(end)");
}

TEST(ReadFree, ThreeIntegersAcrossLinesDropTheRest) {
  // The third value comes from the second line, and the 99 after it is dropped with the rest of
  // that line. The next read would start at "next".
  StringSource src("12,50\n10 99\nnext\n");
  int32_t a = 0, b = 0, c = 0;
  const std::vector<InVar> vars = {&a, &b, &c};
  ReadFree(src, vars);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 50);
  EXPECT_EQ(c, 10);
  EXPECT_EQ(Next(src), "next");
}

struct IntCase {
  const char* text;
  int32_t expected;
};

TEST(ReadFree, IntegersFromRealText) {
  // The fraction is cut off towards zero: 7.9 gives 7 and -2.9 gives -2. The range is judged after
  // the cut, so 2147483647.9 still fits. 123456789.0 must not pass through a float, which would
  // turn it into 123456792.
  const IntCase cases[] = {
      {"15.", 15},   {"7.9", 7},         {"2.9", 2},          {"-2.9", -2},  {"1.5E1", 15},  {"1.5e1", 15},
      {"1.5D1", 15}, {"+4", 4},          {"-0.5", 0},         {"0", 0},      {".9", 0},      {"1.5+1", 15},
      {"2147483647", INT32_MAX},         {"-2147483648", INT32_MIN},         {"2147483647.9", INT32_MAX},
      {"-2147483648.9", INT32_MIN},      {"123456789.0", 123456789},
  };
  for (const IntCase& c : cases) {
    StringSource src(c.text);
    // A value no case expects, so an untouched variable shows up as a failure.
    int32_t v = -99;
    const std::vector<InVar> vars = {&v};
    ReadFree(src, vars);
    EXPECT_EQ(v, c.expected) << c.text;
  }
}

struct RealCase {
  const char* text;
  float expected;
};

TEST(ReadFree, Reals) {
  // The long text lies just above the midpoint between 1 and the next float, 1 + 2^-23. Converted
  // first to a double it would lose its last digits, land on the midpoint and round to 1;
  // converted directly it rounds up.
  const RealCase cases[] = {
      {"15", 15.0f},     {"15.", 15.0f},      {"1.5E1", 15.0f}, {"1.5d+1", 15.0f}, {"-.25", -0.25f},
      {"0.1", 0.1f},     {"+3.5e-2", 0.035f}, {"1E-60", 0.0f},  {"3.4028234E38", 3.4028234e38f},
      {"1.00000005960464477539062500000001", 1.0000001f},
  };
  for (const RealCase& c : cases) {
    StringSource src(c.text);
    float v = -99;
    const std::vector<InVar> vars = {&v};
    ReadFree(src, vars);
    EXPECT_EQ(v, c.expected) << c.text;
  }
}

TEST(ReadFree, NotANumberIsASyntaxErrorAndTooLargeANumberARangeError) {
  // Text that is no number and a number the type cannot hold give different causes, so the tables
  // pair each text with its own. For an integer 2147483648 is a range error, while a quoted '12'
  // is a syntax error.
  const char* const syntax = "list-directed I/O syntax error";
  const char* const range = "value out of range";
  const struct {
    const char* text;
    const char* cause;
  } bad[] = {{"abc", syntax},  {"******", syntax},     {"1.2.3", syntax}, {"--1", syntax},
             {"1e", syntax},   {"+", syntax},          {".", syntax},     {"inf", syntax},
             {"nan", syntax},  {"Infinity", syntax},   {"1x", syntax},    {"'12'", syntax},
             {"0x10", syntax}, {"1.5E+", syntax},      {"2147483648", range}, {"-2147483649", range},
             {"3e10", range},  {"1e400", range}};
  for (const auto& c : bad) {
    StringSource src(std::string("\n") + c.text, 3, "PlotSite\\PARA.DAT");
    int32_t v = 0;
    const std::vector<InVar> vars = {&v};
    const std::string found = c.text;
    EXPECT_EQ(ReportOf([&] { ReadFree(src, vars); }),
              std::string(c.cause) + ", unit 3, file PlotSite/PARA.DAT, line 2: \"" + found + "\"")
        << c.text;
  }
  const struct {
    const char* text;
    const char* cause;
  } badReal[] = {{"abc", syntax}, {"****", syntax}, {"1..2", syntax}, {"inf", syntax}, {"-inf", syntax},
                 {"nan", syntax}, {"1e", syntax},   {"1e39", range},  {"-1e39", range}, {"1.0E39", range}};
  for (const auto& c : badReal) {
    // A good value comes first, so the fault falls on the second variable and the index in the
    // error can be checked.
    StringSource src(std::string("1 ") + c.text, 1, "PlotSite/CORRECT.dat");
    float v = 0, w = 0;
    const std::vector<InVar> vars = {&v, &w};
    try {
      ReadFree(src, vars);
      // Reached only when the read throws nothing, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no report for " << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string(c.cause) + ", unit 1, file PlotSite/CORRECT.dat, line 1: \"" + c.text + "\"");
      EXPECT_EQ(e.value(), 1) << "the second value failed";
    }
  }
  // The slash needs no blank before it: the 1 is complete, and the rest of the line is not
  // converted.
  StringSource slash("1/2x", 1, "PlotSite/CORRECT.dat");
  float v = 0;
  const std::vector<InVar> one = {&v};
  EXPECT_EQ(ReportOf([&] { ReadFree(slash, one); }), "(no report)");  // the slash ends the read before "2x"
  EXPECT_EQ(v, 1.0f);
}

// What a caller needs to tell a value it was not given from any value it could be given,
// the smallest integer included.
TEST(ReadFree, TellsHowManyVariablesFromTheFirstWereGivenAValue) {
  // The count stops at the first null value, even when later variables are set: ",2,3" gives 0 and
  // "1,,3" gives 1. In "1 2* 3" the two nulls take the second and third variables, so the 3 is not
  // used. Values beyond the list do not raise the count.
  const struct {
    const char* text;
    size_t given;
  } cases[] = {{"1 2 3", 3},     {"1 2\n3", 3},     {"-2147483648 0 0", 3}, {"1 /", 1},  {"/", 0},
               {",2,3", 0},      {"1,,3", 1},        {"1 2* 3", 1},          {"3*7", 3}, {"1 2 3 4", 3},
               {"1,2,,", 2},     {"1 2 3*", 2}};
  for (const auto& c : cases) {
    StringSource src(c.text);
    int32_t v[3] = {};
    const std::vector<InVar> vars = {&v[0], &v[1], &v[2]};
    EXPECT_EQ(ReadFree(src, vars), c.given) << c.text;
  }
}

TEST(ReadFree, Separators) {
  // Blanks, tabs and a comma with blanks around it each make a single separator, so no null value
  // arises here.
  StringSource src(" 1\t2 ,3,  4 , 5   6\n");
  int32_t v[6] = {};
  const std::vector<InVar> vars = {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]};
  ReadFree(src, vars);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], i + 1);
}

TEST(ReadFree, NullValuesLeaveVariablesUnchanged) {
  // A null value arises before a leading comma, between two commas in a row and between commas
  // with only a blank between them. Those are the first, third and fifth values.
  StringSource src(",2,,4, ,6\n");
  // Starting from -1 tells a variable left alone from one set to 0.
  int32_t v[6] = {-1, -1, -1, -1, -1, -1};
  const std::vector<InVar> vars = {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]};
  ReadFree(src, vars);
  EXPECT_EQ(v[0], -1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], -1);
  EXPECT_EQ(v[3], 4);
  EXPECT_EQ(v[4], -1);
  EXPECT_EQ(v[5], 6);
}

TEST(ReadFree, CommaAtLineEndThenNextLine) {
  // The line end after the first comma belongs to the same separator, so b gets the 2 and not a
  // null value.
  StringSource src("1,\n2\n,3\n");
  int32_t a = 0, b = 0, c = 0;
  const std::vector<InVar> vars = {&a, &b, &c};
  ReadFree(src, vars);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);  // the comma at the start of line 3 separates 2 from 3
}

TEST(ReadFree, SlashEndsTheRead) {
  // The slash leaves the last two variables as they were, and the rest of its line is dropped, so
  // the next read starts at "5".
  StringSource src("1 2 / 3 4\n5\n");
  int32_t v[4] = {0, 0, -1, -1};
  const std::vector<InVar> vars = {&v[0], &v[1], &v[2], &v[3]};
  ReadFree(src, vars);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], -1);
  EXPECT_EQ(v[3], -1);
  EXPECT_EQ(Next(src), "5");
  // A slash directly after a value ends that value as well as the read.
  StringSource glued("7/8\n");
  int32_t x = 0, y = -1;
  const std::vector<InVar> xy = {&x, &y};
  ReadFree(glued, xy);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, -1);
}

TEST(ReadFree, RepeatCounts) {
  // "3*7" gives 7 three times. "2*" followed by a blank is two null values, so i[3] and i[4] keep
  // -1 and 1.5 goes to x. A quoted text can be repeated too, and each copy is fitted to the length
  // of its own variable: "ab " for 3 and "ab" for 2.
  StringSource src("3*7 2* 1.5 2*'ab'\n");
  int32_t i[5] = {0, 0, 0, -1, -1};
  float x = 0;
  std::string s1, s2;
  const std::vector<InVar> vars = {&i[0], &i[1], &i[2], &i[3], &i[4], &x, TextVar{&s1, 3}, TextVar{&s2, 2}};
  ReadFree(src, vars);
  EXPECT_EQ(i[0], 7);
  EXPECT_EQ(i[1], 7);
  EXPECT_EQ(i[2], 7);
  EXPECT_EQ(i[3], -1);
  EXPECT_EQ(i[4], -1);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(s1, "ab ");
  EXPECT_EQ(s2, "ab");

  StringSource reals("28*0.5\n");
  std::vector<float> r(12, 0.0f);
  std::vector<InVar> rv;
  // The list keeps pointers to the elements of r, so r must not change size before the read is
  // done.
  for (float& f : r) rv.emplace_back(&f);
  ReadFree(reals, rv);  // a count beyond the list gives only what the list takes
  for (float f : r) EXPECT_EQ(f, 0.5f);

  // A repeat count has to be at least 1.
  StringSource zero("0*5\n");
  int32_t z = 0;
  const std::vector<InVar> zv = {&z};
  EXPECT_THROW(ReadFree(zero, zv), RunError);
  // The value after the star is converted like any other, so "x" fails for an integer.
  StringSource bad("2*x\n");
  EXPECT_THROW(ReadFree(bad, zv), RunError);
  // The comma right after "2*" ends the repeated nulls and adds none of its own, so the 3 reaches
  // the third variable.
  StringSource repeatedNullThenValue("2*,3\n");
  int32_t n[3] = {-1, -1, -1};
  const std::vector<InVar> nv = {&n[0], &n[1], &n[2]};
  ReadFree(repeatedNullThenValue, nv);
  EXPECT_EQ(n[0], -1);
  EXPECT_EQ(n[1], -1);
  EXPECT_EQ(n[2], 3);
}

TEST(ReadFree, Texts) {
  // Unquoted text ends at a blank; inside quotes blanks, commas and slashes are ordinary
  // characters. A doubled quote mark stands for one, with either kind of mark. The results are cut
  // or padded to the variable's length: twelve letters become ten, "Ab" gets eight blanks.
  StringSource src("ABCDEFGHIJKL Ab 'x y, /z' \"it\"\"s\" 'don''t'\n");
  std::string a, b, c, d, e;
  const std::vector<InVar> vars = {TextVar{&a, 10}, TextVar{&b, 10}, TextVar{&c, 8}, TextVar{&d, 4}, TextVar{&e, 5}};
  ReadFree(src, vars);
  EXPECT_EQ(a, "ABCDEFGHIJ");
  EXPECT_EQ(b, "Ab        ");
  EXPECT_EQ(c, "x y, /z ");
  EXPECT_EQ(d, "it\"s");
  EXPECT_EQ(e, "don't");
  // A quoted text may go on over a line end.
  StringSource two("'ab\ncd' 5\n");
  std::string t;
  int32_t i = 0;
  const std::vector<InVar> tv = {TextVar{&t, 4}, &i};
  ReadFree(two, tv);
  EXPECT_EQ(t, "abcd");
  EXPECT_EQ(i, 5);
  // Unquoted text ends at a comma or slash.
  StringSource comma("ab,cd/ef\n");
  std::string x, y, z = "zz";
  const std::vector<InVar> xyz = {TextVar{&x, 2}, TextVar{&y, 2}, TextVar{&z, 2}};
  ReadFree(comma, xyz);
  EXPECT_EQ(x, "ab");
  EXPECT_EQ(y, "cd");
  EXPECT_EQ(z, "zz");
}

TEST(ReadFree, GbkTextPassesUnchanged) {
  // Three characters of two bytes each. The length 8 counts bytes, so two blanks are added, and no
  // byte of a character may be taken for a separator.
  const std::string gbk = "\xc2\xed\xce\xb2\xcb\xc9";
  StringSource src(gbk + " 3\n");
  std::string name;
  int32_t n = 0;
  const std::vector<InVar> vars = {TextVar{&name, 8}, &n};
  ReadFree(src, vars);
  EXPECT_EQ(name, gbk + "  ");
  EXPECT_EQ(n, 3);
}

TEST(ReadFree, NoVariablesSkipsOneLine) {
  StringSource src("a b c\nd\n");
  // An empty list still consumes a line, whatever is on it, and so fails when there is none.
  ReadFree(src, {});
  EXPECT_EQ(Next(src), "d");
  StringSource empty("");
  EXPECT_THROW(ReadFree(empty, {}), RunError);
}

TEST(ReadFree, BlankLinesAreSkippedAndEndOfFileReported) {
  StringSource src("\n   \n\t\n 4\r\n", 4, "PlotSite\\SOIL.dat");
  int32_t a = 0, b = 0;
  const std::vector<InVar> one = {&a};
  ReadFree(src, one);
  EXPECT_EQ(a, 4);
  const std::vector<InVar> two = {&a, &b};
  EXPECT_EQ(ReportOf([&] { ReadFree(src, two); }), "end-of-file during read, unit 4, file PlotSite/SOIL.dat, after line 4");
  // The 1 is stored before the search for a second value meets the end of the file. That is why a
  // is 1 at the end of the test, as the read from the empty source changes nothing.
  StringSource partial("1\n", 4, "S");
  EXPECT_EQ(ReportOf([&] { ReadFree(partial, two); }), "end-of-file during read, unit 4, file S, after line 1");
  StringSource none("", 4, "S");
  EXPECT_EQ(ReportOf([&] { ReadFree(none, two); }), "end-of-file during read, unit 4, file S, which is empty");
  EXPECT_EQ(a, 1);
}

TEST(ReadFree, FixedAndFreeReadsAlternate) {
  // Both readers take whole lines: the free read drops the 5, so the fixed read after it starts at
  // the first column of "  6".
  StringSource src("   1   2\n3 4 5\n  6\n");
  int32_t a = 0, b = 0;
  const std::vector<InVar> vars = {&a, &b};
  ReadFixed(src, {Int(4), Int(4)}, vars);
  EXPECT_EQ(a + b, 3);
  ReadFree(src, vars);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  const std::vector<InVar> one = {&a};
  ReadFixed(src, {Int(3)}, one);
  EXPECT_EQ(a, 6);
}

TEST(ReadFree, ReadsFixedColumnOutput) {
  // The front end reads the model's fixed-column rows with free-format reads.
  const std::vector<OutValue> values = {int32_t{1500}, 12.5f, -0.004f, 3.0f};
  // The numbers are narrower than their columns, so blanks separate them. A number that filled its
  // column would run into the one before it, and a free read could not tell them apart.
  const std::string line = FormatFixed({Int(6), Repeat(3, {Fix(8, 2)})}, values);
  StringSource src(line + "\r\n");
  int32_t e = 0;
  float x[3] = {};
  const std::vector<InVar> vars = {&e, &x[0], &x[1], &x[2]};
  ReadFree(src, vars);
  EXPECT_EQ(e, 1500);
  EXPECT_EQ(x[0], 12.5f);
  // -0.004 has become zero at two decimals. The comparison holds for zero of either sign.
  EXPECT_EQ(x[1], 0.0f);
  EXPECT_EQ(x[2], 3.0f);
}

TEST(ReadText, WholeLine) {
  // A text read takes the line as it stands, so the blank in the name does not end it as it would
  // in a free read. It is padded to 20, and the second line, 44 characters long, is cut to 40.
  StringSource src("Picea asperata\nabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH\n");
  std::string t;
  ReadText(src, t, 20);
  EXPECT_EQ(t, "Picea asperata      ");
  ReadText(src, t, 40);
  EXPECT_EQ(t, "abcdefghijklmnopqrstuvwxyz0123456789ABCD");
  EXPECT_THROW(ReadText(src, t, 5), RunError);
}

TEST(SkipLines, CountsAndEnd) {
  StringSource src("1\n2\n3\n", 5, "F");
  // A count of 0 consumes nothing: if it took a line, "3" would not be the next one after the skip
  // of two.
  SkipLines(src, 0);
  SkipLines(src, 2);
  EXPECT_EQ(Next(src), "3");
  // The count in the report belongs to the source, so it includes the line taken by Next as well
  // as the two skipped.
  EXPECT_EQ(ReportOf([&] { SkipLines(src, 1); }), "end-of-file during read, unit 5, file F, after line 3");
}

// A reader given the setting it reads names it in its reports: the value that failed by its
// own name or by its number, the setting itself when the file ends.
TEST(ReadReports, NameTheSettingOrTheValueThatFailed) {
  static const char* const kPair[] = {"LOW", "HIGH"};
  struct Case {
    const char* what;
    const char* text;
    // Each case brings its own call, so one loop can check all the readers. The calls capture x,
    // two and t by reference, which therefore must outlive the table.
    std::function<void(LineSource&)> read;
    std::string report;
  };
  float x[2] = {};
  const std::vector<InVar> two = {&x[0], &x[1]};
  std::string t;
  const std::string where = "unit 3, file PlotSite/PARA.DAT";
  // A value that fails is named by its own name, HIGH, or by the setting and its number counted
  // from 1, as in "P0, month 2". At the end of the file only the setting is named: "the pair" or
  // "T0". A plain string names the setting in both situations.
  const std::vector<Case> cases = {
      {"a value with a name of its own", "1 x\n", [&](LineSource& in) { ReadFree(in, two, {"the pair", kPair}); },
       "list-directed I/O syntax error, " + where + ", line 1 (HIGH): \"x\""},
      {"a numbered value", "1 x\n", [&](LineSource& in) { ReadFree(in, two, Setting::Numbered("P0", "month")); },
       "list-directed I/O syntax error, " + where + ", line 1 (P0, month 2): \"x\""},
      {"a numbered field", "  1.00  x\n",
       [&](LineSource& in) { ReadFixed(in, {Repeat(2, {Fix(6, 2)})}, two, Setting::Numbered("T0", "month")); },
       "input conversion error, " + where + ", line 1 (T0, month 2): \"x\""},
      {"values without names", "1 x\n", [&](LineSource& in) { ReadFree(in, two, "tree 1 of plot 1"); },
       "list-directed I/O syntax error, " + where + ", line 1 (tree 1 of plot 1): \"x\""},
      {"the end of a named free read", "1\n", [&](LineSource& in) { ReadFree(in, two, {"the pair", kPair}); },
       "end-of-file during read, " + where + ", after line 1 (the pair)"},
      {"the end of a numbered fixed read", "",
       [&](LineSource& in) { ReadFixed(in, {Repeat(2, {Fix(6, 2)})}, two, Setting::Numbered("T0", "month")); },
       "end-of-file during read, " + where + ", which is empty (T0)"},
      {"the end of a text", "", [&](LineSource& in) { ReadText(in, t, 72, "TITLE(1)"); },
       "end-of-file during read, " + where + ", which is empty (TITLE(1))"},
      {"the end of skipped lines", "a\n", [&](LineSource& in) { SkipLines(in, 2, "the two lines before"); },
       "end-of-file during read, " + where + ", after line 1 (the two lines before)"},
      {"the end of a file", "a\n",
       [&](LineSource& in) {
         SkipLines(in, 1);
         FailEndOfFile(in, "SPDESC(2)");
       },
       "end-of-file during read, " + where + ", after line 1 (SPDESC(2))"},
  };
  for (const Case& c : cases) {
    // A new source for each case starts the line count afresh, on which the reports depend.
    StringSource src(c.text, 3, "PlotSite\\PARA.DAT");
    EXPECT_EQ(ReportOf([&] { c.read(src); }), c.report) << c.what;
  }
}

// A report quotes at most 40 bytes of the text found, and never half a GBK character: a lead
// byte 0x81 to 0xFE and a trail byte 0x40 to 0xFE other than 0x7F; other bytes stand alone.
TEST(ReadReports, QuoteALongTextUpToAWholeCharacter) {
  // With 39 bytes in front, the next byte is the 40th, the last that may be shown. A two-byte
  // character starting there would need a 41st.
  const std::string a39(39, 'a');
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"forty bytes whole", std::string(40, 'a'), std::string(40, 'a')},
      {"a character that would be halved", a39 + "\xD6\xD0", a39 + "..."},
      {"a character that fits", std::string(38, 'a') + "\xD6\xD0x", std::string(38, 'a') + "\xD6\xD0..."},
      {"the lowest lead and trail bytes", a39 + "\x81\x40x", a39 + "..."},
      {"the highest lead and trail bytes", a39 + "\xFE\xFEx", a39 + "..."},
      {"a lead byte before a byte that is no trail", a39 + "\x81\x39x", a39 + "\x81..."},
      {"a lead byte before 0x7F", a39 + "\x81\x7Fx", a39 + "\x81..."},
      {"0xFF is no lead byte", a39 + "\xFF\x40x", a39 + "\xFF..."},
  };
  for (const auto& c : cases) {
    StringSource src(c.text + "\n", 3, "F");
    // An integer variable makes each of these texts a syntax error, which is what gets them
    // quoted.
    int32_t v = 0;
    const std::vector<InVar> vars = {&v};
    EXPECT_EQ(ReportOf([&] { ReadFree(src, vars); }),
              "list-directed I/O syntax error, unit 3, file F, line 1: \"" + c.shown + "\"")
        << c.what;
  }
}

TEST(StringSource, LineEnds) {
  // One CR directly before the LF belongs to the line end. A second one is part of the line, so
  // "c\r\r\n" gives "c\r". An empty line is returned as a line and is not taken for the end.
  StringSource src("a\r\nb\n\nc\r\r\nlast");
  EXPECT_EQ(Next(src), "a");
  EXPECT_EQ(Next(src), "b");
  EXPECT_EQ(Next(src), "");
  EXPECT_EQ(Next(src), "c\r");
  EXPECT_EQ(Next(src), "last");  // a last line without a line feed counts
  EXPECT_EQ(Next(src), "(end)");
  // An empty text has no lines at all, not one empty line.
  StringSource none("");
  EXPECT_EQ(Next(none), "(end)");
  // A line feed ends a line and does not start another, so "x\n" is one line.
  StringSource one("x\n");
  EXPECT_EQ(Next(one), "x");
  EXPECT_EQ(Next(one), "(end)");
}

}  // namespace
