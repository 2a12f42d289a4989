#!/usr/bin/env python3
"""Counts the clicks in a recording of the game's sound: raw 16-bit little-endian stereo at
44,100 Hz, as SDL's disk audio driver writes it (SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=FILE).

A step out of silence is a run of at least --run silent frames (both channels exactly 0, or
within --quiet of it) followed by a frame louder than --level; a step into silence is such a frame
followed by such a run. A jump is a step of more than --jump between two samples of one channel
(jumps closer than 64 frames count once); music has many of its own, so compare recordings of the
same play. Prints the counts and each step at silence with its time and sample.

Usage: click_count.py FILE [--run N] [--level N] [--quiet N] [--jump N] [--list]
"""
import argparse
import array
import sys

RATE = 44100


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--run", type=int, default=8)
    parser.add_argument("--level", type=int, default=200)
    parser.add_argument("--quiet", type=int, default=0)
    parser.add_argument("--jump", type=int, default=8000)
    parser.add_argument("--list", action="store_true", help="print every step at silence")
    args = parser.parse_args()

    samples = array.array("h")
    with open(args.file, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 4 * 4])
    if sys.byteorder != "little":
        samples.byteswap()
    frames = len(samples) // 2
    left, right = samples[0::2], samples[1::2]

    def loudness(f):
        return max(abs(left[f]), abs(right[f]))

    def silent(f):
        return loudness(f) <= args.quiet

    steps = []  # (frame, "out of" / "into", sample)
    zeros = 0  # silent frames just before the current one
    for f in range(frames):
        level = loudness(f)
        if level <= args.quiet:
            zeros += 1
            continue
        if zeros >= args.run and level > args.level:
            steps.append((f, "out of", left[f], right[f]))
        zeros = 0
    # Into silence: a loud frame followed by a run of silent frames.
    f = 0
    while f < frames - 1:
        if loudness(f) > args.level and silent(f + 1):
            end = f + 1
            while end < frames and silent(end):
                end += 1
            if end - (f + 1) >= args.run:
                steps.append((f, "into", left[f], right[f]))
            f = end
        else:
            f += 1
    steps.sort()

    jumps = 0
    last = -1000
    for f in range(1, frames):
        if abs(left[f] - left[f - 1]) > args.jump or abs(right[f] - right[f - 1]) > args.jump:
            if f - last >= 64:
                jumps += 1
            last = f

    print(f"{args.file}: {frames / RATE:.1f} s, {len(steps)} steps at silence "
          f"({sum(1 for s in steps if s[1] == 'out of')} out of it, "
          f"{sum(1 for s in steps if s[1] == 'into')} into it), {jumps} jumps over {args.jump}")
    if args.list:
        for frame, kind, l, r in steps:
            print(f"  {frame / RATE:8.3f} s  {kind:6} silence  {l:6} {r:6}")


if __name__ == "__main__":
    main()
