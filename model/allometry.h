// Tree allometry and response functions: small pure functions of a tree's diameter, its
// species' parameters and an environmental index, with their constant class tables.
#pragma once

#include <cstdint>

namespace orvane {

float HEIGHT(float D, float B2, float B3);              // tree height [m]
float ALEAF(float D, float ALC, float ALE);             // leaf area of one tree [m2]
float WOOD(float D, float WC, float WE);                // woody biomass of one tree [kg]
float OPTINC(float D, float G, float B2, float B3);     // optimal diameter increment [cm/yr]
float ALF(int32_t lclass, float light);                 // light response 0 .. 1
float DRTF(float DRTOL, float DI);                      // drought response
float FERTF(int32_t nclass, float NR);                  // nitrogen response 0 .. 1
float DEGDF(float DDMIN, float DDMAX, float DD);        // degree-day response
float SDF(float D, float SD);                           // soil-depth response 0 .. 1
float ALMIN(int32_t lclass);                            // least light that keeps a crown layer

}  // namespace orvane
