// The words of the screens: stage names, opening captions, staff roll and headlines.
#pragma once

#include <array>
#include <string>

namespace datagen::texts {

inline const std::array<std::string, 13> kStageNames{
    "Meadow Gate",  "Windmill Hill", "Cloud Terrace", "Stone Court",   "Iron Yard",
    "Night Fog",    "Shallow Bay",   "Coral Shoals",  "Tide Fortress", "Frost Field",
    "Snowfall Pass", "Ice Citadel",  "The Last Nest",
};

// The x at which the stage-title screen draws the name line of each stage; the 512-wide row
// runs past the screen's right edge beyond 640 - x.
inline int StageTitleX(int stage) {
  static const int x[14] = {0, 140, 100, 140, 140, 140, 200, 110, 140, 100, 100, 100, 100, 100};
  return x[stage];
}
inline int StageTitleRoom(int stage) { return 640 - StageTitleX(stage); }

inline const std::array<std::string, 5> kOpeningCaptions{
    "One day a wand fell from the sky.",
    "It changed its shape as it fell,",
    "and woke the tin armies below.",
    "Now they march on the Brisvane nest.",
    "One small robot stands guard.",
};

// Eight lines: headings are drawn at the left margin, names indented under them.
inline const std::array<std::string, 8> kStaffRoll{
    "GAME DESIGN", "THE BRISVANE TEAM", "PROGRAMMING", "GRAPHICS", "MUSIC AND SOUND",
    "TONE WORKSHOP", "KORVELLE AUDIO", "",
};
inline const std::array<bool, 8> kStaffRollHeading{true, false, true, true, true, false, false, false};

inline const std::array<std::string, 4> kHeadlines{"START!", "STAGE CLEAR", "GAME OVER", "CONTINUE?"};

inline const std::string kContinueYes = "CONTINUE";
inline const std::string kContinueNo = "GIVE UP";

}  // namespace datagen::texts
