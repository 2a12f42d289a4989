// Reading the settings that the configuration program leaves in "Config.dat", and the clear
// record "clear.dat".
#pragma once

// Reads "Config.dat" from the working directory into the settings of game/globals.h and, unless
// the file says to ignore it, looks for "clear.dat". A "Config.dat" that is missing or cannot be
// read (no regular file, no permission) is reported in a box and every setting keeps its value;
// nothing is written. A file with fewer than seven numbers sets only the fields it holds; only its
// first kilobyte is read. Returns whether "Config.dat" could be read.
bool ReadConfig();
