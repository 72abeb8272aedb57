// Fuzz target of the record readers: the input bytes go to the fixed-column reader (a few
// representative layouts), the free-format reader (integer, real and text variables) and
// the in-memory readers. A RunError is a normal outcome; anything else is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

using namespace records;

namespace {

template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const RunError&) {
  }
}

// Reads every line of `text` with `layout` until the input ends.
void ReadAllFixed(std::string_view text, const Layout& layout, std::span<const InVar> vars) {
  StringSource src(text, 3, "PlotSite\\PARA.DAT");
  for (int i = 0; i < 1000; ++i) ReadFixed(src, layout, vars);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const uint8_t selector = size > 0 ? data[0] : 0;

  int32_t i[6] = {};
  float x[6] = {};
  std::string s1, s2;
  const std::vector<InVar> mixed = {&i[0], &x[0], TextVar{&s1, 10}, &i[1], &x[1], TextVar{&s2, 3}};
  const std::vector<InVar> ints = {&i[0], &i[1], &i[2], &i[3], &i[4], &i[5]};
  const std::vector<InVar> reals = {&x[0], &x[1], &x[2], &x[3], &x[4], &x[5]};

  // Fixed-column layouts as the parameter and result files use them.
  static const Layout kSpecies = {Text(16), Repeat(2, {Fix(8, 2)}), Int(4), Blanks(2), Fix(6, 0)};
  static const Layout kCounts = {Repeat(6, {Int(5)})};
  static const Layout kReals = {Lit("#"), Repeat(6, {Fix(7, 2)})};
  static const Layout kMixed = {Int(3), Fix(12, 5), Text(), Int(11), Fix(5, 1), Text(2)};
  const std::vector<InVar> species = {TextVar{&s1, 12}, &x[0], &x[1], &i[0], &x[2]};

  Guarded([&] { ReadAllFixed(text, kSpecies, species); });
  Guarded([&] { ReadAllFixed(text, kCounts, ints); });
  Guarded([&] { ReadAllFixed(text, kReals, reals); });
  Guarded([&] { ReadAllFixed(text, kMixed, mixed); });

  // Free-format reads of integers, reals and a mixed list, until the input ends.
  for (const std::vector<InVar>* vars : {&ints, &reals, &mixed}) {
    Guarded([&] {
      StringSource src(text, 1, "PlotSite\\CORRECT.dat");
      for (int n = 0; n < 1000; ++n) ReadFree(src, *vars);
    });
  }
  Guarded([&] {
    StringSource src(text);
    ReadFree(src, {});
    ReadText(src, s1, selector % 50);
    SkipLines(src, selector % 3);
    const std::vector<InVar> one = {&i[0]};
    ReadFree(src, one);
  });

  // In-memory reads.
  Guarded([&] { ReadFromText(text, kMixed, mixed); });
  {
    int32_t key = 0;
    const std::vector<InVar> k = {&key};
    (void)ReadFromTextStatus(text, {Int(1)}, k);
    (void)ReadFromTextStatus(text, kCounts, ints);
  }

  // What was read writes back without trouble.
  for (int n = 0; n < 6; ++n) {
    const std::vector<OutValue> v = {i[n], x[n]};
    Guarded([&] { (void)FormatIntoText(40, {Int(12), Fix(20, 3)}, v); });
    (void)FormatFixed({Int(6), Fix(9, 2)}, v);
    (void)FormatFixedPoint(x[n], 8, selector % 12);
  }
  (void)TruncToInt(x[0]);
  return 0;
}
