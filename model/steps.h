// The model's set-up and yearly routines, each in the file of its process. They share the
// model state and are called by the run loop in the order it gives.
#pragma once

#include "model/state.h"

namespace orvane {

void INPSUB(Model& m);    // parameter input, result-file headers       (model/input.cpp)
void INITIAL(Model& m);   // reset of all plots before each elevation   (model/reset.cpp)
void CLIMSUB(Model& m);   // weather and site water                     (model/weather.cpp)
void SOILSUB(Model& m);   // soil and litter                            (model/soil.cpp)
void GROWSUB(Model& m);   // diameter growth                            (model/growth.cpp)
void KILLSUB(Model& m);   // mortality and disturbance                  (model/mortality.cpp)
void NEWSUB(Model& m);    // establishment                              (model/establishment.cpp)
void LAISUB(Model& m);    // canopy and light                           (model/canopy.cpp)
void OUTSUB1(Model& m);   // periodic stand output                      (model/output.cpp)
void OUT3(Model& m, float ELEV);  // gradient row of GradeSites.csv     (model/curves.cpp)
void OUT2(Model& m);      // species response curves of FEATURE.dat     (model/curves.cpp)
void FINISH(Model& m);    // closes the five result files               (model/curves.cpp)

}  // namespace orvane
