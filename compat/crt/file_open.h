// Opening files by the game's Windows-style names. Code that includes <windows.h> calls
// fopen(name, mode) as it would on Windows; this header makes that call go to
// compat::OpenFile (through a function-like macro, so only calls are renamed: write `fopen(...)`,
// not `std::fopen(...)`, in game code), which
// - resolves the name through compat::ResolvePath (".\data\stage\x.dat", any letter case);
// - in text mode (no 'b' in the mode, 't' or not) reads CR LF line ends as LF, as the platform's
//   runtime does; text written is left as it is;
// - drops the 't' that the C library here does not know.
#pragma once

#include <cstdio>

namespace compat {

std::FILE* OpenFile(const char* path, const char* mode);

}  // namespace compat

#define fopen(path, mode) ::compat::OpenFile((path), (mode))
