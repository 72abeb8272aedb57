// How many time steps the periodic output writes per elevation block. The header counts of
// PROCESS.dat, SOIL.dat and STRUCT.dat and the output step use these same rules, so the
// counts announced in the headers are the counts written.
#pragma once

#include <cstdint>

namespace orvane {

// A year with periodic output: MOD(IYEAR, NOUT) = 1 (never for NOUT = 1; NOUT >= 1).
bool IsOutputYear(int32_t IYEAR, int32_t NOUT);

// Spacing of the structure years in output calls: (NYEARS div NOUT) div 10, taken as 1
// when that is 0 (short runs then write the structure at every output year).
int32_t StructureSpacing(int32_t NYEARS, int32_t NOUT);

// A structure year among the output years: (IYEAR div NOUT) mod spacing = 0.
bool IsStructureYear(int32_t IYEAR, int32_t NYEARS, int32_t NOUT);

// Time steps per block of PROCESS.dat and SOIL.dat: (NYEARS - 1) div NOUT + 1 output
// years for NOUT >= 2, none for NOUT = 1.
int32_t OutputSteps(int32_t NYEARS, int32_t NOUT);

// Time steps per block of STRUCT.dat: the structure years among the output years.
int32_t StructureSteps(int32_t NYEARS, int32_t NOUT);

}  // namespace orvane
