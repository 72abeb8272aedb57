// The weather step: the year's monthly weather, the growing season, Thornthwaite's
// evapotranspiration, the site's soil-water bucket, and the species' and plots' climate
// factors of the year.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/state.h"

namespace orvane {

// The correction table as the program names it, relative to the current folder.
inline constexpr std::string_view kCorrectFile = "PlotSite\\CORRECT.dat";

// CLIMSUB reading the correction table from `correctFile` (unit 1) instead of kCorrectFile.
void CLIMSUB(Model& m, std::string_view correctFile);

// Reads the 28 rows of 12 monthly factors of `correctFile` into m.W.CORR (unit 1).
void ReadCorrections(Model& m, std::string_view correctFile);

// Day of year at which the line through (mid-day of M1, Y1) and (mid-day of M2, Y2) reaches Z.
float TLINE(int32_t M1, int32_t M2, float Y1, float Y2, float Z);

// Net primary production [t/ha/yr] from annual mean temperature [degC], precipitation [cm]
// and potential evapotranspiration [cm]: the least of three saturating curves.
float CMNPP(float T, float P, float PET);

// Thornthwaite's exponent of potential evapotranspiration for heat index HEATI.
float HeatExponent(float HEATI);

}  // namespace orvane
