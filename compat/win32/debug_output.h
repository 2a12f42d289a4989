// Debugger output: the text goes to standard error as it is, from any thread.
#pragma once

#include "compat/win32/win_types.h"

void OutputDebugStringA(LPCSTR text);

namespace compat {

// Where debugger output goes (tests capture it); nullptr restores standard error.
using DebugOutputSink = void (*)(const char* text);
DebugOutputSink SetDebugOutputSinkForTesting(DebugOutputSink sink);

}  // namespace compat
