// The sample PlotSite: it reads as written, the model keeps its trees within their bounds
// in every year, and the whole run gives a plausible forest for a temperate mountain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/counts.h"
#include "model/run.h"
#include "model/steps.h"
#include "tests/model/para_fixture.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Replaces lines of the sample PARA.DAT copied into `dir` (line numbers from 1).
void EditSample(const fs::path& dir, const std::map<int, std::string>& changes) {
  const fs::path para = dir / "PlotSite" / "PARA.DAT";
  auto lines = testutil::SplitCrLf(testutil::ReadFile(para));
  // A number past the end of the file makes at() throw, so an edit cannot miss unnoticed.
  for (const auto& [n, text] : changes) lines.at(static_cast<size_t>(n - 1)) = text;
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  testutil::WriteFile(para, bytes);
}

TEST(SamplePlotSite, ReadsAsWritten) {
  testutil::TempDir dir;
  testutil::CopySamplePlotSite(dir.Path());
  auto m = fixture::NewModel();
  {
    fixture::InFolder in(dir.Path());
    StartRun(*m, 0);
    FINISH(*m);
  }
  EXPECT_EQ(m->S.NPLOT, 10);
  EXPECT_EQ(m->S.NSPEC, 12);
  EXPECT_EQ(m->S.NYEARS, 500);
  EXPECT_EQ(m->S.NOUT, 10);
  EXPECT_EQ(m->S.MAXTREE, 416);
  EXPECT_EQ(m->S.NELEV, 9);
  EXPECT_EQ(m->S.ELEV0, 600.0f);
  EXPECT_EQ(m->S.ICCSTART, 600) << "no climate change within the run";
  std::set<std::string> names;
  for (int k = 1; k <= 12; ++k) {
    const std::string& name = m->SP.SPNAME(k);
    const std::string token = name.substr(0, name.find_last_not_of(' ') + 1);
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(token.find(' '), std::string::npos) << "one token: " << name;
    names.insert(name);
    const std::string& desc = m->SP.SPDESC(k);
    EXPECT_GE(static_cast<unsigned char>(desc[0]), 0x81u) << "a GBK Chinese name first: " << k;
    EXPECT_NE(desc.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << "and a Latin name: " << k;
  }
  EXPECT_EQ(m->SP.SPDESC(8).substr(0, 10), "\xbb\xc6\xbb\xa8\xc2\xe4\xd2\xb6\xcb\xc9")
      << "Larix olgensis under its Chinese name, in GBK";
  EXPECT_EQ(names.size(), 12u);
  const std::string para = testutil::ReadFile(dir / "PlotSite" / "PARA.DAT");
  bool crlf = false;
  testutil::SplitCrLf(para, &crlf);
  EXPECT_TRUE(crlf);
}

// The model is stepped in process; after every year the trees must be within the tables'
// bounds and the species' limits.
TEST(SamplePlotSite, TreesStayWithinTheirBoundsInEveryYear) {
  testutil::TempDir dir;
  testutil::CopySamplePlotSite(dir.Path());
  EditSample(dir.Path(), {{8, " 200"}, {14, "600. 2400. 800."}});
  auto m = fixture::NewModel();
  fixture::InFolder in(dir.Path());
  StartRun(*m, 37);
  const PlotTables& P = m->P;
  int64_t treeYears = 0;
  // Includes NELEV itself, since it is an index. StartElevation comes before the years of an
  // elevation and EndElevation after them, and IYEAR is set by the caller before each
  // SimulateYear.
  for (int32_t e = 0; e <= m->S.NELEV; ++e) {
    StartElevation(*m, e);
    for (int32_t year = 1; year <= m->S.NYEARS; ++year) {
      m->R.IYEAR = year;
      SimulateYear(*m);
      for (int j = 1; j <= m->S.NPLOT; ++j) {
        ASSERT_GE(P.NTREE(j), 0);
        ASSERT_LE(P.NTREE(j), m->S.MAXTREE);
        treeYears += P.NTREE(j);
        for (int i = 1; i <= P.NTREE(j); ++i) {
          const int k = P.ISPEC(j, i);
          ASSERT_GE(k, 1) << "plot " << j << " slot " << i << " year " << year;
          ASSERT_LE(k, m->S.NSPEC);
          const float d = P.DBH(j, i);
          ASSERT_TRUE(std::isfinite(d));
          ASSERT_GE(d, 1.0f) << "saplings enter at 1 cm or more and only grow";
          // Allows one per cent above DBHMAX, so the limit is not a hard cap in this check.
          ASSERT_LE(d, m->SP.DBHMAX(k) * 1.01f) << "species " << k;
          ASSERT_GE(P.ICB(j, i), 1);
          // The crown base may lie one past the last layer, so code that indexes a layer table
          // with it must allow for kLayers + 1.
          ASSERT_LE(P.ICB(j, i), kLayers + 1);
        }
        // Slots behind the last tree must look as INITIAL leaves them. Removing a tree therefore
        // means closing the gap and clearing the slot that falls free.
        for (int i = P.NTREE(j) + 1; i <= kSlots; ++i) {
          ASSERT_EQ(P.ISPEC(j, i), 0) << "free slot " << i << " of plot " << j;
          ASSERT_EQ(P.DBH(j, i), 0.0f);
          ASSERT_EQ(P.ICB(j, i), 1);
        }
        for (int L = 1; L <= kLayers; ++L) {
          ASSERT_GE(P.AL(j, L), 0.0f);
          ASSERT_LE(P.AL(j, L), 1.0f);
        }
        ASSERT_LE(P.NDEAD(j), kSlots);
        ASSERT_TRUE(std::isfinite(P.SOILD(j)));
      }
    }
    EndElevation(*m);
  }
  EndRun(*m);
  // Guards against a vacuous pass: with empty plots the checks on each tree above would never run.
  EXPECT_GT(treeYears, 100000) << "the plots are stocked";
}

struct Stand {
  double stems, dbh, basal, biomass, lai;
};

// Stand rows of PROCESS.dat by elevation and year; row NSPEC + 1 is the total.
std::map<int, std::map<int, std::vector<Stand>>> ReadProcess(const std::string& bytes) {
  const auto lines = testutil::SplitCrLf(bytes);
  // The header has fields of 12 columns; the first holds the species count and the third the
  // number of records per elevation.
  const int nspec = std::atoi(lines.at(0).substr(0, 12).c_str());
  const int nrec = std::atoi(lines.at(0).substr(24, 12).c_str());
  std::map<int, std::map<int, std::vector<Stand>>> out;
  size_t n = 1;
  // Each elevation is a line of its own followed by nrec records, and a record is a year line plus
  // nspec + 1 rows. With 12 species that is 14 lines per record. A file cut short inside a record
  // makes at() throw instead of giving a partial table.
  while (n < lines.size()) {
    const int elev = std::atoi(lines[n++].c_str());
    for (int t = 0; t < nrec; ++t) {
      const int year = std::atoi(lines.at(n++).c_str());
      auto& rows = out[elev][year];
      for (int IS = 0; IS <= nspec; ++IS) {
        const std::string& l = lines.at(n++);
        // Fields are 8 columns wide, and the first one, columns 0 to 7, is skipped.
        rows.push_back({std::atof(l.substr(8, 8).c_str()), std::atof(l.substr(16, 8).c_str()),
                        std::atof(l.substr(24, 8).c_str()), std::atof(l.substr(32, 8).c_str()),
                        std::atof(l.substr(40, 8).c_str())});
      }
    }
  }
  return out;
}

int Dominant(const std::vector<Stand>& rows) {
  int best = 0;
  // Stops before the last row, which is the total and would otherwise win. Ties keep the lower
  // species, and the result is a species number from 1, not a row index.
  for (int k = 1; k + 1 < static_cast<int>(rows.size()); ++k) {
    if (rows[static_cast<size_t>(k)].basal > rows[static_cast<size_t>(best)].basal) best = k;
  }
  return best + 1;
}

TEST(SamplePlotSite, WholeRunGivesAPlausibleMountainForest) {
  testutil::TempDir dir;
  testutil::CopySamplePlotSite(dir.Path());
  const auto run = testutil::Run(testutil::BinPath("Orvane"), {}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("asterisks"), std::string::npos) << run.err;
  const auto process = ReadProcess(testutil::ReadFile(dir / "PlotSite" / "PROCESS.dat"));
  ASSERT_EQ(process.size(), 10u);

  // Mid elevations after 200 years.
  for (int elev : {1200, 1400, 1600, 1800}) {
    const Stand& total = process.at(elev).at(201).back();
    EXPECT_GE(total.basal, 20.0) << elev;
    EXPECT_LE(total.basal, 80.0) << elev;
    EXPECT_GE(total.lai, 2.0) << elev;
    EXPECT_LE(total.lai, 12.0) << elev;
    EXPECT_GE(total.stems, 200.0) << elev;
    EXPECT_LE(total.stems, 4000.0) << elev;
  }
  // Broadleaves, Korean pine or the pioneer white birch (which leads a gap-phase stand now and
  // then) at the foot, spruce-fir in the middle, birch at the top.
  const int foot = Dominant(process.at(600).at(491));
  const int middle = Dominant(process.at(1600).at(491));
  const int top = Dominant(process.at(2400).at(491));
  EXPECT_TRUE(foot <= 7 || foot == 12) << "a broadleaf, Korean pine or white birch, not " << foot;
  EXPECT_TRUE(middle == 9 || middle == 10) << "spruce or fir, not " << middle;
  EXPECT_EQ(top, 11) << "the subalpine birch";
  // Every elevation carries a stand, thinning towards the tree line.
  for (const auto& [elev, years] : process) {
    EXPECT_GT(years.at(491).back().basal, 5.0) << elev;
  }
  EXPECT_GT(process.at(1000).at(491).back().basal, process.at(2400).at(491).back().basal);
}


// Species numbers of the sample, in the order of its species rows.
constexpr int kKoreanPine = 7, kSpruce = 9, kFir = 10, kErmanBirch = 11;

// Per elevation: each species' basal area [m2/ha] and the stand's basal area, leaf area index
// and stems per hectare, averaged over the output years 301 to 500 and over the runs.
struct LateStand {
  std::vector<double> basal;  // by species 1 .. NSPEC at [k - 1]
  double totalBasal = 0.0, lai = 0.0, stems = 0.0;

  double Share(int k) const { return 100.0 * basal.at(static_cast<size_t>(k - 1)) / totalBasal; }
  // 1 for the species with the most basal area, 2 for the next, ...
  int Rank(int k) const {
    int rank = 1;
    for (double b : basal) rank += b > basal.at(static_cast<size_t>(k - 1)) ? 1 : 0;
    return rank;
  }
  double LargestShare() const {
    double best = 0.0;
    for (size_t k = 1; k <= basal.size(); ++k) best = std::max(best, Share(static_cast<int>(k)));
    return best;
  }
  int SpeciesWithShareOfAtLeast(double percent) const {
    int n = 0;
    for (size_t k = 1; k <= basal.size(); ++k) n += Share(static_cast<int>(k)) >= percent ? 1 : 0;
    return n;
  }
};

// The whole sample run in process, once per seed, each in its own copy of the sample folder.
std::map<int, LateStand> LateStandsOverSeeds(const std::vector<int32_t>& seeds) {
  std::map<int, LateStand> out;
  int runs = 0;
  for (int32_t seed : seeds) {
    testutil::TempDir dir;
    testutil::CopySamplePlotSite(dir.Path());
    auto m = fixture::NewModel();
    std::ostringstream warnings;
    {
      fixture::InFolder in(dir.Path());
      RunHooks hooks;
      hooks.seed = [seed] { return seed; };
      hooks.warnings = &warnings;
      EXPECT_EQ(RunOrvane(*m, hooks), 0);
    }
    EXPECT_EQ(warnings.str(), "") << "no value written as asterisks, seed " << seed;
    ++runs;
    for (const auto& [elev, years] : ReadProcess(testutil::ReadFile(dir.Path() / "PlotSite" / "PROCESS.dat"))) {
      LateStand& late = out[elev];
      int outputs = 0;
      for (const auto& [year, rows] : years) outputs += year > 300 ? 1 : 0;
      for (const auto& [year, rows] : years) {
        if (year <= 300) continue;
        late.basal.resize(rows.size() - 1, 0.0);
        for (size_t k = 0; k + 1 < rows.size(); ++k) late.basal[k] += rows[k].basal / outputs;
        late.totalBasal += rows.back().basal / outputs;
        late.lai += rows.back().lai / outputs;
        late.stems += rows.back().stems / outputs;
      }
    }
  }
  for (auto& [elev, late] : out) {
    for (double& b : late.basal) b /= runs;
    late.totalBasal /= runs;
    late.lai /= runs;
    late.stems /= runs;
  }
  return out;
}

// The forest that ecologists of the region know, in the last 200 years of three runs: Korean
// pine leading or co-leading a mixed forest at the foot, spruce and fir sharing the conifer
// belt, Erman's birch at the tree line, and closed stands of plausible density below it.
TEST(SamplePlotSite, LastTwoHundredYearsOfThreeRunsGiveTheRegionsForest) {
  const std::map<int, LateStand> late = LateStandsOverSeeds({1, 2, 3});
  ASSERT_EQ(late.size(), 10u);

  for (int elev : {600, 800, 1000}) {
    const LateStand& s = late.at(elev);
    EXPECT_LE(s.Rank(kKoreanPine), 2) << elev << " m: Korean pine first or second, share " << s.Share(kKoreanPine);
    EXPECT_LE(s.LargestShare(), 40.0) << elev << " m: a mixed forest, no species above 40 %";
    EXPECT_GE(s.SpeciesWithShareOfAtLeast(5.0), 3) << elev << " m: at least three species at 5 % or more";
  }
  for (int elev : {1400, 1600, 1800}) {
    const LateStand& s = late.at(elev);
    EXPECT_GE(s.Share(kSpruce) + s.Share(kFir), 60.0) << elev << " m: a dark conifer forest";
    EXPECT_GE(s.Share(kSpruce), 15.0) << elev << " m: spruce shares it";
    EXPECT_GE(s.Share(kFir), 15.0) << elev << " m: fir shares it";
  }
  EXPECT_EQ(late.at(2400).Rank(kErmanBirch), 1) << "Erman's birch at the tree line";
  EXPECT_LE(late.at(2200).Rank(kErmanBirch), 2) << "and first or second below it";

  struct Band {
    const char* what;
    double LateStand::*value;
    double low, high;
  };
  const Band bands[] = {
      {"leaf area index", &LateStand::lai, 4.5, 8.0},
      {"basal area (m2/ha)", &LateStand::totalBasal, 30.0, 65.0},
      {"stems per ha", &LateStand::stems, 400.0, 1500.0},
  };
  for (int elev = 600; elev <= 1800; elev += 200) {
    for (const Band& b : bands) {
      const double v = late.at(elev).*b.value;
      EXPECT_GE(v, b.low) << elev << " m, " << b.what;
      EXPECT_LE(v, b.high) << elev << " m, " << b.what;
    }
  }
}

}  // namespace
}  // namespace orvane
