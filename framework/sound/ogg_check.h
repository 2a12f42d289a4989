// The check a music file passes before the decoding library is handed it.
#pragma once

#include <cstdio>

// True when the file is at most 64 MiB of one intact Ogg stream (every byte in a page whose
// checksum holds, every page of one serial number) of one to eight channels, whose Vorbis comment
// header is at most 64 KiB with at most 1,024 comments, each inside it, and whose set-up header
// holds only codebooks of at least one dimension whose code lengths make a complete prefix code,
// each of at most 65,536 entries and 2^20 values, and floors and residues the decoding library
// knows, all of which it sets up in 4 MiB at most (the music needs under half a megabyte). Leaves
// the file at its start.
bool IsPlayableOggFile(std::FILE* file);
