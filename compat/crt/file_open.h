// Opening files by the game's Windows-style names. In code that includes <windows.h>, fopen
// (and std::fopen) names compat_fopen, which
// - resolves the name through compat::ResolvePath (".\data\stage\x.dat", any letter case);
// - in text mode (no 'b' in the mode, 't' or not) reads CR LF line ends as LF, as the platform's
//   runtime does; text written is left as it is;
// - drops the 't' that the C library here does not know;
// - opens regular files only, never waiting on a FIFO or device in a file's place
//   (compat/crt/regular_file.h): those give null, as a missing file does.
// Files of other kinds (fclose, fgets, fscanf...) are the C library's own FILE objects.
#pragma once

#include <cstdio>

extern "C" std::FILE* compat_fopen(const char* path, const char* mode);

namespace std {
using ::compat_fopen;
}

#define fopen compat_fopen
