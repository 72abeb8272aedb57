// The soil step: soil formation, litter from living and dead trees, decomposition of the
// humus and litter pools, and the plots' mineral and available nitrogen.
#pragma once

#include <cstdint>

namespace orvane {

float SLEAF(float D, float ALC, float ALE);  // leaf litter of a whole crown of diameter D [cm]
float EIND(int32_t k);                       // yearly shed share of a living tree's leaves, by species number
float SBRANCH(float D);                      // yearly branch litter of a living tree
float SROOT(float D);                        // yearly root litter of a living tree
float RBK(int32_t n, float SW, float DD);    // yearly decay rate of pool class n (1 humus, leaves; 2 branches; 3 wood; 4 roots)

}  // namespace orvane
