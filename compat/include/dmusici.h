// DirectMusic and DirectSound 3D: the loader, the performance, segments, audio paths, the 3D
// listener and buffer, and the stream interface the game implements (see compat/dmusic/).
#pragma once

#include <windows.h>

#include "compat/dmusic/dmusic_api.h"
#include "compat/dmusic/istream.h"
