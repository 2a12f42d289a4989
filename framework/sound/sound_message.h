// Failure texts with a file name in them, built for throwing: the text stays readable until the
// next message of the same thread is built, long after the handler has shown it.
#pragma once

const char* FormatSoundMessage(const char* format, const char* name);
