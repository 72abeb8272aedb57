// A stand-in for the chart routines that records every call's arguments and answers each
// picture from a script of typed lines, as a chart page does: the first character of the
// typed line (a blank for an empty line) is written into the answer.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "frontend/charts.h"

namespace tarnell::testing {

struct ChartCall {
  std::string routine;       // "FEATUREPLOT", "SPLOTS", "GROWTHPLOT", "PLOTSOIL", "GRADEPLOT"
  int32_t n = 0;             // time steps, curve rows or elevations
  int32_t nvalues = 0;       // values per row (SPLOTS: classes); 0 for GRADEPLOT
  int32_t k = 0;             // species on the page (SPLOTS, GRADEPLOT)
  int32_t drawMode = -1;     // SPLOTS only
  float agemax = 0.0f;       // FEATUREPLOT only
  std::vector<std::string> names;                   // the shown name(s)
  std::vector<int32_t> years;                       // years of the time steps
  std::vector<float> abscissas;                     // FEATUREPLOT: CX; GRADEPLOT: elevations
  std::vector<std::vector<float>> rows;             // one row per time step / curve row / elevation
  std::vector<std::vector<std::vector<float>>> slots;  // SPLOTS: per page slot, its class rows
  std::string answerOnEntry;                        // the answer as the reader handed it over
};

class RecordingCharts final : public ChartRoutines {
 public:
  explicit RecordingCharts(std::vector<std::string> typed = {}) : typed_(typed.begin(), typed.end()) {}

  std::vector<ChartCall> calls;

  void FEATUREPLOT(int32_t n, int32_t nvalues, const std::string& name, float agemax, const GrowTable<float>& cx,
                   const CurveRows& values, std::string& answer) override {
    ChartCall c = Start("FEATUREPLOT", n, nvalues, answer);
    c.agemax = agemax;
    c.names.push_back(name);
    c.abscissas = cx.Values();
    c.rows = Rows(values);
    Finish(std::move(c), answer);
  }

  void SPLOTS(int32_t n, int32_t nclasses, int32_t k, const PageNames& names, const GrowTable<int32_t>& years,
              const PageClassRows& values, std::string& answer, int32_t drawMode) override {
    ChartCall c = Start("SPLOTS", n, nclasses, answer);
    c.k = k;
    c.drawMode = drawMode;
    for (int32_t slot = 1; slot <= k; ++slot) {
      c.names.push_back(names(slot));
      c.slots.push_back(Rows(values[static_cast<size_t>(slot - 1)]));
    }
    c.years = years.Values();
    Finish(std::move(c), answer);
  }

  void GROWTHPLOT(int32_t n, int32_t nvalues, const std::string& name, const GrowTable<int32_t>& years,
                  const StandRows& values, std::string& answer) override {
    ChartCall c = Start("GROWTHPLOT", n, nvalues, answer);
    c.names.push_back(name);
    c.years = years.Values();
    c.rows = Rows(values);
    Finish(std::move(c), answer);
  }

  void PLOTSOIL(int32_t n, int32_t nvalues, const GrowTable<int32_t>& years, const SoilRows& values,
                std::string& answer) override {
    ChartCall c = Start("PLOTSOIL", n, nvalues, answer);
    c.years = years.Values();
    c.rows = Rows(values);
    Finish(std::move(c), answer);
  }

  void GRADEPLOT(int32_t n, int32_t k, const PageNames& names, const GrowTable<float>& elevations,
                 const GradeRows& stems, std::string& answer) override {
    ChartCall c = Start("GRADEPLOT", n, 0, answer);
    c.k = k;
    for (int32_t slot = 1; slot <= k; ++slot) c.names.push_back(names(slot));
    c.abscissas = elevations.Values();
    c.rows = Rows(stems);
    Finish(std::move(c), answer);
  }

 private:
  static ChartCall Start(const char* routine, int32_t n, int32_t nvalues, const std::string& answer) {
    ChartCall c;
    c.routine = routine;
    c.n = n;
    c.nvalues = nvalues;
    c.answerOnEntry = answer;
    return c;
  }

  template <class Row>
  static std::vector<std::vector<float>> Rows(const GrowTable<Row>& table) {
    std::vector<std::vector<float>> rows;
    for (const Row& r : table.Values()) rows.emplace_back(r.begin(), r.end());
    return rows;
  }

  // The next typed line (an empty one when the script has run out); its first character
  // goes into the answer, the rest of the answer stays as it is.
  void Finish(ChartCall c, std::string& answer) {
    calls.push_back(std::move(c));
    std::string line;
    if (!typed_.empty()) {
      line = typed_.front();
      typed_.pop_front();
    }
    const char first = line.empty() ? ' ' : line.front();
    if (answer.empty()) {
      answer.assign(1, first);
    } else {
      answer.front() = first;
    }
  }

  std::deque<std::string> typed_;
};

}  // namespace tarnell::testing
