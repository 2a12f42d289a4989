// The levels of the generated sounds, in dBFS.
//
// The game's mixer plays effects and music at full volume and sums them; a limiter on its output
// keeps the sum within full scale, acting only where the sum passes its threshold. The data is
// levelled for the player: every piece of music equally loud over its sounding part, at the
// loudness players expect of a game, and the effects a few decibels above it, with their peaks
// well below full scale. Play sums many effects at once (a besieged base hears about four shots
// and blasts a second, often two together): shots and explosions at -12 dBFS had the limiter
// acting a quarter of such a stage, down to -6 dB; at -14 dBFS, a tenth of it, mostly by less
// than half a decibel.
//
// Effects of one kind play equally loud: each is scaled to its kind's loudness, the root mean
// square of its loudest 50 ms (so that a click and a drone compare fairly). A kind's loudness is
// set so that its peakiest member still fits under the peak limit.
#pragma once

#include "core/mastering.h"

namespace datagen {

// Music: -18 dBFS over the sounding part, limited a little below full scale; Vorbis overshoots
// the encoded peak by a few tenths of a decibel.
constexpr MasteringTarget kMusicLevel{-18.0f, -2.0f};
constexpr float kEffectPeakLimitDb = -3.0f;

namespace loudness {
constexpr float kSteps = -18.0f;       // walk, walk2, water, snow
constexpr float kShots = -14.0f;       // shot, vanish
constexpr float kExplosions = -14.0f;  // break, bomb, dokan
constexpr float kClicks = -18.5f;      // pause, click, clock
constexpr float kCues = -13.0f;        // start, getitem, 1up, powdown
constexpr float kEngines = -16.0f;     // bengine0, bengine1
constexpr float kAlarm = -13.0f;       // warning: about 4 dB above the stage music
constexpr float kSwish = -14.0f;       // swing
}  // namespace loudness

}  // namespace datagen
