// The levels of the generated sounds.
//
// The game's mixer plays effects and music at full volume and sums them, clipping the sum; the
// data leaves the headroom. Music is brought to one peak, and no effect peaks above its limit,
// so the loudest music under the loudest effect stays well below full scale (Vorbis may
// overshoot the music's peak by a few hundredths). Play sums more than that: two alarms
// overlap with a volley of explosions and shots, the fallen base goes up in a string of blasts.
// With the music at 0.4 and effects up to 0.5 such moments of a stage played in real time still
// clipped, so the whole set sits 3 dB lower.
//
// Effects of one kind play equally loud: each is scaled to its kind's loudness, the root mean
// square of its loudest 50 ms (so that a click and a drone compare fairly). A kind's loudness is
// set so that its peakiest member still fits under the peak limit.
#pragma once

namespace datagen {

constexpr float kMusicPeak = 0.28f;
constexpr float kEffectPeakLimit = 0.35f;

namespace loudness {
constexpr float kSteps = 0.063f;       // walk, walk2, water, snow
constexpr float kShots = 0.133f;       // shot, vanish
constexpr float kExplosions = 0.126f;  // break, bomb, dokan
constexpr float kClicks = 0.063f;      // pause, click, clock
constexpr float kCues = 0.119f;        // start, getitem, 1up, powdown
constexpr float kEngines = 0.14f;      // bengine0, bengine1
constexpr float kAlarm = 0.224f;       // warning
constexpr float kSwish = 0.112f;       // swing
}  // namespace loudness

}  // namespace datagen
