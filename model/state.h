// The model state: settings and species table read from PARA.DAT, the plot tables, the
// values of the run loop and the random stream. Plain fixed-size tables indexed from 1,
// every index checked against its bounds. Integers are 32-bit, reals single precision.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "records/records.h"
#include "records/table.h"

namespace orvane {

using records::Table1;
using records::Table2;

inline constexpr int kPlots = 50;     // replicate plots
inline constexpr int kSlots = 600;    // tree slots per plot
inline constexpr int kSpecies = 50;   // species rows (the last output row is the total)
inline constexpr int kLayers = 50;    // height layers of 1 m
inline constexpr int kMonths = 12;
inline constexpr int kClasses = 7;    // diameter classes
inline constexpr int kNClasses = 3;   // nitrogen classes
inline constexpr int kLatRows = 28;   // rows of CORRECT.dat

// Run, site and climate settings (PARA.DAT), set once by INPSUB.
struct Settings {
  int32_t INITFLAG = 0;   // > 0: read an initial stand from INITIAL.dat
  int32_t NPLOT = 0;      // replicate plots simulated
  int32_t NSPEC = 0;      // species in use
  int32_t NYEARS = 0;     // years simulated per elevation
  int32_t NOUT = 0;       // output interval [years]
  Table1<std::string, 4> TITLE{"TITLE"};  // run titles, 72 characters each

  float AREA = 0.0f;      // plot area [m2]
  int32_t MAXTREE = 0;    // tree cap per plot
  float LAT = 0.0f;       // latitude [degrees]
  int32_t LATROW = 0;     // row of CORRECT.dat used for the site
  float SLOPE = 0.0f;     // slope [degrees], as read
  float CSLOPE = 0.0f;    // cosine of the slope: share of precipitation entering the soil
  float SITEF = 0.0f;     // site value of the growth step's site factor
  float FCPCT = 0.0f;     // field capacity [% of soil depth], times FCMULT
  float FCMULT = 0.0f;    // multiplier of FCPCT
  float SOIL0 = 0.0f;     // initial soil depth [cm]
  float PFIRE = 0.0f;     // yearly probability of fire on a plot
  float PWIND = 0.0f;     // yearly probability of windthrow on a plot
  float ELEVREF = 0.0f;   // elevation of the monthly normals [m]

  float ELEV0 = 0.0f;     // lowest elevation of the transect [m]
  float ELEVEND = 0.0f;   // highest elevation [m]
  float ELEVSTEP = 0.0f;  // elevation step [m]
  float ELEVFIRST = 0.0f; // copy of ELEV0 written to FEATURE.dat [m]
  int32_t NELEV = 0;      // number of steps: elevations 0 .. NELEV

  int32_t ICCSTART = 0;   // last year without climate change
  int32_t ICCDUR = 0;     // length of the ramp [years]
  float DTMAX = 0.0f;     // temperature change at the end of the ramp [degC]
  float DPMAX = 0.0f;     // relative precipitation change at the end of the ramp

  Table1<float, kMonths> T0{"T0"};          // monthly mean temperature at ELEVREF [degC]
  Table1<float, kMonths> TSD{"TSD"};        // year-to-year spread of temperature [degC]
  Table1<float, kMonths> P0{"P0"};          // monthly precipitation at ELEVREF [cm]
  Table1<float, kMonths> PSD{"PSD"};        // year-to-year spread of precipitation [cm]
  Table1<float, kMonths> TLAPSE{"TLAPSE"};  // temperature decrease [degC per 100 m]
  Table1<float, kMonths> PGRAD{"PGRAD"};    // precipitation increase [cm per 1000 m]
  float SITEDD = 0.0f;    // degree-days at ELEVREF, written to FEATURE.dat

  int32_t NREC = 0;       // time steps per block in PROCESS.dat and SOIL.dat headers
  int32_t NSTRUCT = 0;    // time steps per block in the STRUCT.dat header
};

// The species table, rows 1 .. NSPEC.
struct SpeciesTable {
  Table1<std::string, kSpecies> SPNAME{"SPNAME"};  // species name, 10 characters
  Table1<std::string, kSpecies> SPDESC{"SPDESC"};  // species description, 40 characters
  Table1<float, kSpecies> AGEMAX{"AGEMAX"};    // maximum age [years]
  Table1<float, kSpecies> DBHMAX{"DBHMAX"};    // maximum diameter at breast height [cm]
  Table1<float, kSpecies> HMAX{"HMAX"};        // maximum height [cm]
  Table1<float, kSpecies> G{"G"};              // growth constant of the optimal increment
  Table1<float, kSpecies> DDMIN{"DDMIN"};      // lower degree-day limit
  Table1<float, kSpecies> DDMAX{"DDMAX"};      // upper degree-day limit
  Table1<int32_t, kSpecies> LCLASS{"LCLASS"};  // shade-tolerance class 1 .. 5
  Table1<int32_t, kSpecies> DRCLASS{"DRCLASS"};// drought class
  Table1<float, kSpecies> DRTOL{"DRTOL"};      // drought index at which growth stops
  Table1<int32_t, kSpecies> NCLASS{"NCLASS"};  // nitrogen class 1 .. 3
  Table1<float, kSpecies> SEEDIN{"SEEDIN"};    // background seed input (power of ten)
  Table1<float, kSpecies> SEEDLOC{"SEEDLOC"};  // seed-tree term (power of ten)
  Table1<float, kSpecies> SPROUTR{"SPROUTR"};  // sprouting term (power of ten)
  Table1<int32_t, kSpecies> LWT{"LWT"};        // leaf weight 0 .. 10 in the weighted light profile
  Table1<float, kSpecies> WC{"WC"};            // woody biomass coefficient
  Table1<float, kSpecies> WE{"WE"};            // woody biomass exponent
  Table1<float, kSpecies> ALC{"ALC"};          // leaf area coefficient
  Table1<float, kSpecies> ALE{"ALE"};          // leaf area exponent
  Table1<float, kSpecies> B2{"B2"};            // height-curve coefficient
  Table1<float, kSpecies> B3{"B3"};            // height-curve coefficient
  Table1<float, kSpecies> FDRT{"FDRT"};        // drought factor of the year
  Table1<float, kSpecies> FDEG{"FDEG"};        // degree-day factor of the year
};

// The plot tables, their reset and what carries over between elevations.
struct PlotTables {
  Table1<int32_t, kPlots> NTREE{"NTREE"};              // trees on the plot, slots 1 .. NTREE
  Table2<int32_t, kPlots, kSlots> ISPEC{"ISPEC"};      // species of the tree in the slot; 0 when free
  Table2<float, kPlots, kSlots> DBH{"DBH"};            // diameter at breast height [cm]
  Table2<int32_t, kPlots, kSlots> ICB{"ICB"};          // crown-base layer 1 .. 51
  Table2<float, kPlots, kSlots> GF{"GF"};              // growth factor of the year

  Table1<int32_t, kPlots> NDEAD{"NDEAD"};              // entries of the dead-tree list
  Table2<int32_t, kPlots, kSlots> DEADSP{"DEADSP"};    // species of the dead tree
  Table2<float, kPlots, kSlots> DEADD{"DEADD"};        // diameter of the dead tree [cm]

  Table1<float, kPlots> SOILD{"SOILD"};                // soil depth [cm]
  Table1<float, kPlots> SOILOM{"SOILOM"};              // soil organic matter value for output
  Table1<float, kPlots> SOILN{"SOILN"};                // available nitrogen [t/ha]
  Table1<float, kPlots> NPOOL{"NPOOL"};                // mineral nitrogen pool [t/ha]
  Table1<float, kPlots> LEAFLIT{"LEAFLIT"};            // leaf litter [kg per plot]
  Table1<float, kPlots> BRANCHLIT{"BRANCHLIT"};        // branch litter [kg per plot]
  Table1<float, kPlots> WOODLIT{"WOODLIT"};            // wood litter [kg per plot]
  Table1<float, kPlots> ROOTLIT{"ROOTLIT"};            // root litter [kg per plot]
  Table1<float, kPlots> HUMUS{"HUMUS"};                // humus pool
  Table1<float, kPlots> LITTERC{"LITTERC"};            // litter value for output

  Table1<float, kPlots> BINC{"BINC"};                  // potential woody increment of the plot [kg]
  Table1<float, kPlots> DBINC{"DBINC"};                // change of BINC over the last canopy step [kg]
  Table2<float, kPlots, kLayers> AL{"AL"};             // fraction of full light reaching the layer
  Table2<float, kPlots, kLayers> AL2{"AL2"};           // the same from the weighted leaf area
  Table2<float, kPlots, kNClasses> FN{"FN"};           // nitrogen response by nitrogen class

  Table1<int32_t, kPlots> DISTURB{"DISTURB"};          // 0 normal; 3,2,1 after fire; -3,-2,-1 after windthrow
  Table2<float, kPlots, kSpecies> SEEDTR{"SEEDTR"};    // seed-tree flag 0.0 or 1.0
  Table2<float, kPlots, kSpecies> SPROUT{"SPROUT"};    // sprout flag 0.0 or 1.0

  float SW = 0.0f;     // soil water of the site [cm]
  float DDSUM = 0.0f;  // degree-days of the year above 5 degC from whole months

  Table2<float, kSpecies, kClasses> DCL{"DCL"};        // stems per ha by diameter class, last output
};

// Values of the run loop.
struct RunValues {
  float ELEV = 0.0f;      // elevation of the current elevation run [m]
  int32_t IELEV = 0;      // its whole-metre value (ElevationKey)
  Table1<float, kMonths> TE{"TE"};        // monthly temperature normals at ELEV [degC]
  Table1<float, kMonths> PE{"PE"};        // monthly precipitation normals at ELEV [cm]
  float DTRATE = 0.0f;    // temperature ramp [degC per year]
  float DPRATE = 0.0f;    // precipitation ramp [per year]
  float DT = 0.0f;        // temperature change of the year [degC]
  float DP = 0.0f;        // relative precipitation change of the year
  Table1<float, kMonths> TMEAN{"TMEAN"};  // monthly mean temperature of the year [degC]
  Table1<float, kMonths> PMEAN{"PMEAN"};  // monthly mean precipitation of the year [cm]
  int32_t IYEAR = 0;      // current year 1 .. NYEARS
  int32_t PCOUNT = 0;     // years computed in the current elevation run
};

// The one random stream of the run.
struct RandomStream {
  int32_t state = 1;      // last value of the recurrence, 1 .. 2^31 - 2
  int32_t GAUSSSET = 0;   // a second deviate is waiting in GSET
  float GSET = 0.0f;      // the waiting deviate, before clamping
  int64_t draws = 0;      // uniform draws taken so far (for checks)
};

// Working values of the weather step, kept for inspection after each call.
struct WeatherValues {
  Table1<float, kMonths> TM{"TM"};        // monthly temperature of the year [degC]
  Table1<float, kMonths> PM{"PM"};        // monthly precipitation of the year [cm]
  Table1<float, kMonths> PETM{"PETM"};    // monthly potential evapotranspiration [cm]
  Table2<float, kMonths, kLatRows> CORR{"CORR"};  // CORRECT.dat: month, latitude row
  float TANN = 0.0f, PANN = 0.0f, PETANN = 0.0f;  // annual mean temperature, precipitation, PET
  float HEATI = 0.0f, THEXP = 0.0f;               // Thornthwaite heat index and exponent
  float SOILDAVG = 0.0f, FC = 0.0f, WP = 0.0f;    // mean soil depth, field capacity, wilting point [cm]
  float GSSTART = 0.0f, GSEND = 0.0f, GSLEN = 0.0f;  // growing season [day of year, days]
  float DDSTART = 0.0f, DDEND = 0.0f, DDTOT = 0.0f;  // degree-day corrections and total
  float DRYSUM = 0.0f, DRYI = 0.0f;               // dry days and drought index
  float NPP = 0.0f;                               // net primary production [t/ha/yr]
};

// The data folder, and the five result files, open from INPSUB to FINISH.
inline constexpr std::string_view kDataFolder = "PlotSite";
struct ResultFiles {
  std::unique_ptr<records::OutputFile> PROCESS;  // unit 4
  std::unique_ptr<records::OutputFile> FEATURE;  // unit 5
  std::unique_ptr<records::OutputFile> STRUCT;   // unit 6
  std::unique_ptr<records::OutputFile> SOIL;     // unit 7
  std::unique_ptr<records::OutputFile> GRADE;    // unit 10

  // Each file with its unit and its name as the program spells it, in the order INPSUB
  // opens them.
  struct Entry {
    std::unique_ptr<records::OutputFile> ResultFiles::*file;
    int unit;
    std::string_view name;
  };
  static constexpr Entry kAll[] = {{&ResultFiles::PROCESS, 4, "PlotSite\\PROCESS.dat"},
                                   {&ResultFiles::FEATURE, 5, "PlotSite\\FEATURE.dat"},
                                   {&ResultFiles::STRUCT, 6, "PlotSite\\STRUCT.dat"},
                                   {&ResultFiles::SOIL, 7, "PlotSite\\SOIL.dat"},
                                   {&ResultFiles::GRADE, 10, "PlotSite\\GradeSites.csv"}};
  static constexpr size_t kCount = std::size(kAll);

  // The open units in that order (null where one is not open).
  std::array<records::OutputFile*, kCount> Units() const {
    std::array<records::OutputFile*, kCount> units{};
    for (size_t f = 0; f < kCount; ++f) units[f] = (this->*kAll[f].file).get();
    return units;
  }
};

// Everything the model knows during a run. About 1.5 MB: allocate it once, never on the stack.
struct Model {
  Settings S;
  SpeciesTable SP;
  PlotTables P;
  RunValues R;
  RandomStream rng;
  WeatherValues W;
  ResultFiles out;
};

}  // namespace orvane
