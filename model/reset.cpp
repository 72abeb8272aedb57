// INITIAL: the reset of all 50 plots before every elevation run. Every plot starts empty at
// full light, with soil depth SOIL0 and the soil pools derived from it. The humus pools and
// the dead-tree list are not reset: they carry over from the previous elevation run.
#include "model/steps.h"

namespace orvane {

void INITIAL(Model& m) {
  PlotTables& P = m.P;
  const Settings& S = m.S;
  for (int j = 1; j <= kPlots; ++j) {
    P.DISTURB(j) = 0;
    P.NTREE(j) = 0;
    P.BINC(j) = 0.0f;
    for (int c = 1; c <= kNClasses; ++c) P.FN(j, c) = 1.0f;

    P.SOILD(j) = S.SOIL0;
    P.SOILOM(j) = P.SOILD(j) * 0.02f;
    P.SOILN(j) = P.SOILD(j) * 0.002f;
    P.NPOOL(j) = P.SOILD(j) * 0.003f;

    P.LEAFLIT(j) = 0.0f;
    P.BRANCHLIT(j) = 0.0f;
    P.WOODLIT(j) = 0.0f;
    P.ROOTLIT(j) = 0.0f;

    for (int L = 1; L <= kLayers; ++L) {
      P.AL(j, L) = 1.0f;
      P.AL2(j, L) = 1.0f;
    }
    for (int k = 1; k <= S.NSPEC; ++k) {
      P.SEEDTR(j, k) = 0.0f;
      P.SPROUT(j, k) = 0.0f;
    }
    for (int i = 1; i <= kSlots; ++i) {
      P.DBH(j, i) = 0.0f;
      P.ICB(j, i) = 1;
      P.ISPEC(j, i) = 0;
    }
  }
}

}  // namespace orvane
