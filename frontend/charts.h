// The five chart routines: each draws exactly one page and reads one typed answer, whose
// first character it writes into `answer` (the rest of `answer` is left as it is).
// The readers call them through ChartRoutines, so the readers can be tested against a
// recording stand-in; PageCharts draws them on a graphics window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/graphics.h"
#include "records/table.h"

namespace tarnell {

using records::GrowTable;
using records::Table1;

// Rows of a chart's data, one per curve row, time step or elevation (1 .. N).
using CurveRows = GrowTable<std::array<float, 6>>;     // CLIGHT, CDROUGHT, CNUTR, CHEAT, CDBH, CHEIGHT
using ClassRows = GrowTable<std::array<float, 7>>;     // stems/ha of diameter classes 1 .. 7
using StandRows = GrowTable<std::array<float, 5>>;     // stems/ha, mean diameter, basal area, biomass, LAI
using SoilRows = GrowTable<std::array<float, 4>>;      // the four SoilRow values
using GradeRows = GrowTable<std::array<float, 4>>;     // stems/ha of page slots 1 .. 4 at an elevation

// Names of the (up to four) species of a bar-picture page, 60 characters each.
using PageNames = Table1<std::string, 4>;
// Per page slot 1 .. 4, the class rows of every time step.
using PageClassRows = std::array<ClassRows, 4>;

class ChartRoutines {
 public:
  virtual ~ChartRoutines() = default;
  // One species' response curves; `name` 60 characters.
  virtual void FEATUREPLOT(int32_t n, int32_t nvalues, const std::string& name, float agemax,
                           const GrowTable<float>& cx, const CurveRows& values, std::string& answer) = 0;
  // A page of up to four rows of the diameter structure; drawMode 1 colour, 0 shade.
  virtual void SPLOTS(int32_t n, int32_t nclasses, int32_t k, const PageNames& names,
                      const GrowTable<int32_t>& years, const PageClassRows& values, std::string& answer,
                      int32_t drawMode) = 0;
  // One row's stand growth.
  virtual void GROWTHPLOT(int32_t n, int32_t nvalues, const std::string& name, const GrowTable<int32_t>& years,
                          const StandRows& values, std::string& answer) = 0;
  // The soil values of the block.
  virtual void PLOTSOIL(int32_t n, int32_t nvalues, const GrowTable<int32_t>& years, const SoilRows& values,
                        std::string& answer) = 0;
  // A page of up to four species along the elevation gradient.
  virtual void GRADEPLOT(int32_t n, int32_t k, const PageNames& names, const GrowTable<float>& elevations,
                         const GradeRows& stems, std::string& answer) = 0;
};

// The real charts, drawn on a graphics window.
class PageCharts final : public ChartRoutines {
 public:
  explicit PageCharts(platform::GraphicsWindow& gw) : gw_(gw) {}
  void FEATUREPLOT(int32_t n, int32_t nvalues, const std::string& name, float agemax, const GrowTable<float>& cx,
                   const CurveRows& values, std::string& answer) override;
  void SPLOTS(int32_t n, int32_t nclasses, int32_t k, const PageNames& names, const GrowTable<int32_t>& years,
              const PageClassRows& values, std::string& answer, int32_t drawMode) override;
  void GROWTHPLOT(int32_t n, int32_t nvalues, const std::string& name, const GrowTable<int32_t>& years,
                  const StandRows& values, std::string& answer) override;
  void PLOTSOIL(int32_t n, int32_t nvalues, const GrowTable<int32_t>& years, const SoilRows& values,
                std::string& answer) override;
  void GRADEPLOT(int32_t n, int32_t k, const PageNames& names, const GrowTable<float>& elevations,
                 const GradeRows& stems, std::string& answer) override;

 private:
  platform::GraphicsWindow& gw_;
};

}  // namespace tarnell
