// The result readers of the chart items: each opens its files, takes out what its pictures
// need, and calls its chart routine once per picture until the user declines to go on.
// Every fault (a missing or short file, an elevation not in the file, an unreadable value,
// a count that cannot be right) is thrown as a records::RunError naming unit and file; the
// menu shows it and comes back. Every file is closed when a reader returns or throws.
#pragma once

#include <cstdint>
#include <string_view>

#include "frontend/charts.h"

namespace tarnell {

// Added to the report of a result file that is not there.
inline constexpr std::string_view kRunTheModelFirst = "The model (item 1) has to run first.";

void FEATURE(ChartRoutines& charts);                                        // item 2
void STRUCT(ChartRoutines& charts, int32_t drawMode, int32_t plotElevation); // items 3, 4
void GROWTH(ChartRoutines& charts, int32_t plotElevation);                  // item 5
void SOILSUB(ChartRoutines& charts, int32_t plotElevation);                 // item 6
void GRADE(ChartRoutines& charts);                                          // item 7

}  // namespace tarnell
