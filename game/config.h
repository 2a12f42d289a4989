// Reading the settings that the configuration program leaves in "Config.dat", and the clear
// record "clear.dat".
#pragma once

// Reads "Config.dat" from the working directory into the settings of game/globals.h and, unless
// the file says to ignore it, looks for "clear.dat". A missing "Config.dat" is reported in a box
// and every setting keeps its value; a file with fewer than seven numbers sets only the fields it
// holds. Returns whether "Config.dat" could be read.
bool ReadConfig();
