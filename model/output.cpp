// OUTSUB1: the periodic output of an output year. Writes the plot means of the soil values to
// SOIL.dat, the plot-averaged stand statistics per species and for all species together to
// PROCESS.dat and, in a structure year, the stems per hectare by diameter class to
// STRUCT.dat. Only trees of 5 cm and more enter any statistic.
//
// The diameter-class table DCL is filled at every output call, so that the gradient row
// written after the elevation (OUT3) always holds the last output year's densities;
// STRUCT.dat still receives it only in structure years.
#include <cmath>

#include "model/allometry.h"
#include "model/counts.h"
#include "model/steps.h"

namespace orvane {

namespace {

using records::Layout;
using records::OutValue;

// Per-row sums of one plot (rows 1 .. NSPEC + 1, the last the total over all species).
struct PlotSums {
  float count[kSpecies];
  float diameter[kSpecies];
  float basal[kSpecies];
  float wood[kSpecies];
  float leaf[kSpecies];
  float cnt[kSpecies][kClasses];  // trees by diameter class
};

void Clear(PlotSums& s, int rows) {
  for (int r = 0; r < rows; ++r) {
    s.count[r] = s.diameter[r] = s.basal[r] = s.wood[r] = s.leaf[r] = 0.0f;
    for (int c = 0; c < kClasses; ++c) s.cnt[r][c] = 0.0f;
  }
}

// Diameter class 1 .. 7: [5,10), [10,20), ..., [50,60), 60 cm and more; a diameter beyond
// any number (infinite, not a number) counts in the last class too.
int DiameterClass(float D) {
  const float tens = D / 10.0f;
  if (!(tens < static_cast<float>(kClasses - 1))) return kClasses;
  return records::TruncToInt(tens) + 1;
}

}  // namespace

void OUTSUB1(Model& m) {
  const Settings& S = m.S;
  const SpeciesTable& SP = m.SP;
  PlotTables& P = m.P;
  const int32_t IYEAR = m.R.IYEAR;
  const bool structureYear = IsStructureYear(IYEAR, S.NYEARS, S.NOUT);
  const float HA = S.AREA / 10000.0f;  // plot area [ha]

  // Soil means: running sums over the plots, times the rounded reciprocal of NPLOT.
  float sumSoilD = 0.0f, sumSoilOM = 0.0f, sumNPool = 0.0f, sumLitter = 0.0f;
  for (int j = 1; j <= S.NPLOT; ++j) {
    sumSoilD = sumSoilD + P.SOILD(j);
    sumSoilOM = sumSoilOM + P.SOILOM(j);
    sumNPool = sumNPool + P.NPOOL(j);
    sumLitter = sumLitter + P.LITTERC(j);
  }
  const float R = 1.0f / static_cast<float>(S.NPLOT);
  {
    static const Layout soilRow{records::Blanks(1), records::Int(6),      records::Blanks(2),
                                records::Fix(10, 3), records::Fix(10, 3), records::Fix(10, 3),
                                records::Fix(10, 3)};
    const OutValue values[] = {IYEAR, sumSoilD * R, sumSoilOM * R, sumNPool * R, sumLitter * R};
    m.out.SOIL->WriteFixed(soilRow, values);
  }

  const OutValue yearLine[] = {IYEAR};
  m.out.PROCESS->WriteFree(yearLine);
  if (structureYear) m.out.STRUCT->WriteFree(yearLine);

  const int NS1 = S.NSPEC + 1;
  float DENS[kSpecies], MDBH[kSpecies], BAH[kSpecies], BIO[kSpecies], LAI[kSpecies];
  for (int r = 0; r < NS1; ++r) DENS[r] = MDBH[r] = BAH[r] = BIO[r] = LAI[r] = 0.0f;
  for (int IS = 1; IS <= NS1; ++IS) {
    for (int K = 1; K <= kClasses; ++K) P.DCL(IS, K) = 0.0f;
  }

  const float XN = static_cast<float>(S.NPLOT);
  PlotSums sums;
  const int total = NS1 - 1;  // 0-based row of the total
  for (int J = 1; J <= S.NPLOT; ++J) {
    Clear(sums, NS1);
    for (int I = 1; I <= P.NTREE(J); ++I) {
      const int IS = P.ISPEC(J, I);
      const float D = std::fabs(P.DBH(J, I));
      if (D < 5.0f) continue;
      const int row = IS - 1;
      if (row < 0 || row >= total) records::FailIndex("ISPEC", IS, S.NSPEC);
      const float BA = (D * D) * 7.8539E-05f;  // basal area [m2], D in cm
      const float W = WOOD(D, SP.WC(IS), SP.WE(IS));
      const float L = ALEAF(D, SP.ALC(IS), SP.ALE(IS));
      sums.count[row] += 1.0f;
      sums.count[total] += 1.0f;
      sums.diameter[row] += D;
      sums.basal[row] += BA;
      sums.wood[row] += W;
      sums.leaf[row] += L;
      sums.diameter[total] += D;
      sums.basal[total] += BA;
      sums.wood[total] += W;
      sums.leaf[total] += L;
      const int K = DiameterClass(D) - 1;
      sums.cnt[row][K] += 1.0f;
      sums.cnt[total][K] += 1.0f;
    }
    for (int IS = 1; IS <= NS1; ++IS) {
      const int r = IS - 1;
      DENS[r] = DENS[r] + sums.count[r] / XN / HA;
      const float meanD = sums.count[r] == 0.0f ? 0.0f : sums.diameter[r] / sums.count[r];
      MDBH[r] = MDBH[r] + meanD / XN;
      BAH[r] = BAH[r] + sums.basal[r] / HA / XN;
      BIO[r] = BIO[r] + sums.wood[r] / HA / 1000.0f / XN;
      LAI[r] = LAI[r] + sums.leaf[r] / S.AREA / XN;
      for (int K = 1; K <= kClasses; ++K) P.DCL(IS, K) = P.DCL(IS, K) + sums.cnt[r][K - 1] / HA / XN;
    }
  }

  static const Layout standRow{records::Blanks(1),  records::Int(3),    records::Blanks(4),
                               records::Fix(8, 1),  records::Fix(8, 1), records::Fix(8, 1),
                               records::Fix(8, 1),  records::Fix(8, 1)};
  static const Layout classRow{records::Blanks(1), records::Int(3), records::Blanks(4),
                               records::Repeat(kClasses, {records::Fix(8, 1)})};
  for (int IS = 1; IS <= NS1; ++IS) {
    const int r = IS - 1;
    const OutValue stand[] = {IS, DENS[r], MDBH[r], BAH[r], BIO[r], LAI[r]};
    m.out.PROCESS->WriteFixed(standRow, stand);
    if (structureYear) {
      const OutValue classes[] = {IS,           P.DCL(IS, 1), P.DCL(IS, 2), P.DCL(IS, 3),
                                  P.DCL(IS, 4), P.DCL(IS, 5), P.DCL(IS, 6), P.DCL(IS, 7)};
      m.out.STRUCT->WriteFixed(classRow, classes);
    }
  }
}

}  // namespace orvane
