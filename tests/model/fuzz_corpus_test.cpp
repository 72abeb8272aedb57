// The parameter fuzz target's seed corpus: each entry is a byte-for-byte copy of the
// parameter file it is named after, so it follows that file when it is revised.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/testutil.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  const char* corpus;  // the entry in tests/fuzz/corpus/para_fuzz
  const char* source;  // the file it copies, from the source tree's root
};

TEST(ParameterFuzzCorpus, EachEntryIsACopyOfTheParameterFileItIsNamedAfter) {
  const Entry entries[] = {
      {"sample.dat", "PlotSite/PARA.DAT"},
      {"disturbance.dat", "tests/oracle/cases/disturbance/PARA.DAT"},
      {"falling-ramp.dat", "tests/oracle/cases/falling-ramp/PARA.DAT"},
  };
  const fs::path corpus = testutil::SourcePath("tests/fuzz/corpus/para_fuzz");
  for (const Entry& e : entries) {
    EXPECT_TRUE(testutil::ReadFile(corpus / e.corpus) == testutil::ReadFile(testutil::SourcePath(e.source)))
        << e.corpus << " is not a copy of " << e.source;
  }
}

}  // namespace
