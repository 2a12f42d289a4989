/*
 * Formats a file name into a per-thread buffer, truncated at 1023 characters.
 */
#include "framework/sound/sound_message.h"

#include <cstdio>

const char* FormatSoundMessage(const char* format, const char* name) {
  static thread_local char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, name);
  return buffer;
}
