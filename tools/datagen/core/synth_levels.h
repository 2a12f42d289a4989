// The levels of the generated sounds.
//
// The game's mixer plays effects and music at full volume and sums them, clipping the sum; the
// data leaves the headroom. Music is brought to one peak, and no effect peaks above its limit,
// so the loudest music under the loudest effect stays below full scale (Vorbis may overshoot
// the music's peak by a few hundredths; the sum keeps room for that).
//
// Effects of one kind play equally loud: each is scaled to its kind's loudness, the root mean
// square of its loudest 50 ms (so that a click and a drone compare fairly). A kind's loudness is
// set so that its peakiest member still fits under the peak limit.
#pragma once

namespace datagen {

constexpr float kMusicPeak = 0.4f;
constexpr float kEffectPeakLimit = 0.5f;

namespace loudness {
constexpr float kSteps = 0.09f;       // walk, walk2, water, snow
constexpr float kShots = 0.19f;       // shot, vanish
constexpr float kExplosions = 0.18f;  // break, bomb, dokan
constexpr float kClicks = 0.09f;      // pause, click, clock
constexpr float kCues = 0.17f;        // start, getitem, 1up, powdown
constexpr float kEngines = 0.2f;      // bengine0, bengine1
constexpr float kAlarm = 0.32f;       // warning
constexpr float kSwish = 0.16f;       // swing
}  // namespace loudness

}  // namespace datagen
