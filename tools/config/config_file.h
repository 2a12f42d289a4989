// "Config.dat": the seven settings that the game reads at start, as seven decimal integers on one
// line ("%d %d %d %d %d %d %d\n"): frame skip (0 every frame, 1 every second, 2 every fourth),
// low resolution, windowed, sound off, water effect off, snow and stencil effects off, ignore the
// clear record (flags 0 or 1). The program's defaults are the game's own but for the window: a
// new installation starts in a 640x480 window, which works on every desktop.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "compat/crt/regular_file.h"
#include "compat/crt/replace_file.h"

namespace config {

enum Setting {
  kFrameSkip = 0,
  kLowResolution,
  kWindowed,
  kSoundOff,
  kWaterEffectOff,
  kStencilEffectsOff,
  kIgnoreClearRecord,
  kSettingCount,
};

struct Settings {
  int values[kSettingCount] = {0, 0, 1, 0, 0, 0, 0};
};

// The number of choices of a setting: three for the frame skip, two for the flags.
inline int ChoiceCount(int setting) { return setting == kFrameSkip ? 3 : 2; }

// Brings a value read from a file into the setting's choices: flags are 0 or 1 (non-zero is 1,
// as the game reads them); a frame skip other than 0 to 2 is 0, which is what the game keeps.
inline int Normalise(int setting, int value) {
  if (setting == kFrameSkip) return value >= 0 && value <= 2 ? value : 0;
  return value != 0 ? 1 : 0;
}

// What Load finds instead of a file of settings.
constexpr int kNoFile = -1;      // nothing by that name: the defaults may be written there
constexpr int kUnreadable = -2;  // something by that name that cannot be read: a folder, a FIFO, a
                                 // device, a link that leads nowhere readable, a file without
                                 // permission; it may be the player's own and is left alone

// The most of the file that is read: seven numbers take a few dozen bytes, and a file of one
// endless number must not make the reader hold it all.
constexpr std::size_t kReadLimit = 1024;

// Reads the settings. Returns how many of the seven the file held, or kNoFile, or kUnreadable
// with the reason in *error (an errno value) when error is given. The settings it did not hold
// keep their defaults.
inline int Load(const std::string& path, Settings* settings, int* error = nullptr) {
  *settings = Settings();
  std::FILE* f = compat::OpenRegularFile(path.c_str(), "r");
  if (!f) {
    const int reason = errno;
    struct stat st {};
    if (reason == ENOENT && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return kNoFile;
    if (error) *error = reason;
    return kUnreadable;
  }
  char text[kReadLimit + 1];
  const std::size_t size = std::fread(text, 1, kReadLimit, f);
  std::fclose(f);
  text[size] = '\0';
  int read = 0;
  const char* next = text;
  for (; read < kSettingCount; ++read) {
    int value = 0;
    int used = 0;
    if (std::sscanf(next, "%d%n", &value, &used) != 1) break;
    settings->values[read] = Normalise(read, value);
    next += used;
  }
  return read;
}

// Why Load found the name unreadable, from the reason it gave: the system's words, but for what
// the opener of regular files refuses and for a link to nothing.
inline std::string UnreadableReason(int error) {
  if (error == EINVAL) return "it is no regular file";
  if (error == ENOENT) return "it is a link to nothing";
  return std::strerror(error);
}

inline std::string Format(const Settings& s) {
  char line[128];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d\n", s.values[0], s.values[1], s.values[2], s.values[3],
                s.values[4], s.values[5], s.values[6]);
  return line;
}

// Writes the settings whole (compat/crt/replace_file.h): a failed write never leaves a broken
// file behind, nor a temporary one, and nothing is written through a link. False when the folder
// cannot be written or the name cannot take a file.
inline bool Save(const std::string& path, const Settings& settings) {
  const std::string line = Format(settings);
  return compat::WriteWholeFile(path, line.data(), line.size(), compat::ExistingName::kReplace);
}

}  // namespace config
