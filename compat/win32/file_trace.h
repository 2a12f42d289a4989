// The trace of unattended runs (BRISVANE_TRACE=FILE): a line for every data file the game opens
// or tries to open for reading, "FRAME PATH", the frame as the input script counts it and the
// path as the game wrote it. End-to-end checks read from it which screens and stages a run
// reached. Lines come from the main thread and the stage loader alike.
#pragma once

namespace compat {

// Appends the line when a trace file is named; does nothing otherwise.
void TraceFileOpen(const char* windowsPath);

}  // namespace compat
