// The front end's main loop and menu: the menu screen, the choice of an item, the choice
// of a plot elevation from the transect of PARA.DAT, the model run of item 1 and the
// hand-over of items 2 to 7 to the result readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics.h"

namespace tarnell {

inline constexpr std::string_view kParameterFile = "PlotSite\\Para.dat";
inline constexpr int kParameterUnit = 100;
inline constexpr std::string_view kModelProgram = "Orvane";
inline constexpr size_t kElevationListTextLength = 200;  // ElevationListText [characters]
inline constexpr int kElevationFieldWidth = 6;           // one entry of it [columns]

inline constexpr std::string_view kTitleFont = "t'Tms Rmn'h25w12b";
inline constexpr std::string_view kItemFont = "t'Tms Rmn'h15w10b";
inline constexpr std::string_view kPromptFont = "t'Tms Rmn'h15w5b";

inline constexpr std::string_view kModeFailure = "Error:  cannot set graphics mode";
// What the model program's warning about values too wide for their columns says.
inline constexpr std::string_view kAsteriskWarning = "written as asterisks";

// The GBK texts of the elevation prompt: "selectable plot elevations:" (14 bytes) and
// " specify the plot elevation==>   " (19 bytes).
inline constexpr std::string_view kSelectableElevations = "\xBF\xC9\xD1\xA1\xD1\xF9\xB5\xD8\xBA\xA3\xB0\xCE\xA3\xBA";
inline constexpr std::string_view kSpecifyElevation =
    "\x20\xD6\xB8\xB6\xA8\xD1\xF9\xB5\xD8\xB8\xDF\xB6\xC8\x3D\x3D\x3E\x20\x20\x20";

// The whole-metre elevations of a transect, by the rule the model program uses for its
// ElevationKey lines. Entries are computed, not stored, so a transect of any length is
// listed and searched without allocation.
class ElevationList {
 public:
  ElevationList() = default;
  ElevationList(float lowest, float highest, float step);
  int32_t Steps() const { return n_; }                      // n; the list has n + 1 entries, none when n < 0
  int64_t Count() const { return n_ < 0 ? 0 : int64_t{n_} + 1; }
  int32_t Entry(int64_t i) const;                           // entry i, 1 .. Count()
  bool Contains(int64_t elevation) const;                   // one of the entries

 private:
  float lowest_ = 0.0f;
  float step_ = 0.0f;
  int32_t n_ = 0;
};

// The entries that fit into 200 characters, six columns each, blank-padded.
std::string ElevationListText(const ElevationList& list);

// What the menu keeps from one call to the next.
struct MenuState {
  int32_t menuChoice = 0;      // MenuChoice, 0 to 7
  int32_t plotElevation = 0;   // PlotElevation [m], for items 3 to 6
  float lowest = 0.0f;         // ELEV0 of the ElevationRange [m]
  float highest = 0.0f;        // ELEVEND [m]
  float step = 0.0f;           // ELEVSTEP [m]
  ElevationList list;
  std::string listText;        // ElevationListText
  int16_t halfWidth = 0;       // graphics area width / 2 [pixels]
  int16_t halfHeight = 0;      // graphics area height / 2 [pixels]
};

// The pixel coordinate INT(f x half) of a menu line.
int16_t MenuPosition(float fraction, int16_t half);

// Reads the ElevationRange from line 14 of PARA.DAT into `menu` and rebuilds the list and
// its text. A missing or short file or an unreadable value is a records::RunError.
void ReadElevationRange(MenuState& menu);

// The MenuChoice of a typed line: 0 to 7, or -1 when the menu is to be drawn again.
int32_t MenuChoiceOf(std::string_view line);

void MenuScreen(platform::GraphicsWindow& gw, const MenuState& menu);
void ElevationPrompt(platform::GraphicsWindow& gw, MenuState& menu);

// One menu call: mode switch, elevation list, menu screen, choice (and elevation).
// Sets menu.menuChoice. Throws records::RunError when the mode cannot be set or PARA.DAT
// cannot be read, platform::InputClosed when no more input can come.
void MENUA(platform::GraphicsWindow& gw, MenuState& menu);

// Item 1: runs the model program and waits for it. A failed run is shown on the message
// screen with the end of the model's own report under it, and so is the model's warning
// about values written as asterisks after a run that succeeded.
void RunModel(platform::GraphicsWindow& gw);

// The main loop. Returns the program's exit status: 0 for choice 0, 1 after a fatal report
// (shown on the message screen and on standard error). Throws platform::InputClosed when
// no more input can come.
int FORESTSUCCESSIONMODEL(platform::GraphicsWindow& gw);

}  // namespace tarnell
