#!/usr/bin/env bash
# Plays stage 1 of a seeded game headless for about 4000 frames, walking and shooting, with a
# screenshot every 200 frames; checks from the trace that shots and explosions went off, and
# from the pictures that the HUD shows, that the radar shows enemies (red arrows) in many of them
# and a dropped item (a purple square) in at least one.
# Arguments: the runnable game folder, the screenshot checker.
set -euo pipefail
game_dir=$(cd "$1" && pwd)
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export BRISVANE_HEADLESS=1 BRISVANE_FAST=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_RUNTIME_DIR="$work/runtime"  # the single-instance guard's lock, apart from other runs
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Frames counted from the first input poll: Z at 3300 on the title starts the game; stage 1's
# title runs until 3966 and the play begins in the frame after. The player walks up from the base
# to the open row in the middle of the map, then turns left, right, up and left again in a loop,
# shooting after each turn.
{
  echo "3300 Z"
  echo "4000-4200 Up"
  for ((f = 4220; f < 7900; f += 210)); do
    echo "$f-$((f + 9)) Left"
    echo "$((f + 12)) Z"
    echo "$((f + 50))-$((f + 67)) Right"
    echo "$((f + 70)) Z"
    echo "$((f + 110))-$((f + 117)) Up"
    echo "$((f + 120)) Z"
    echo "$((f + 160))-$((f + 167)) Left"
    echo "$((f + 170)) Z"
  done
  for ((f = 4300; f <= 7900; f += 200)); do echo "$f F8"; done
} >"$work/keys"
shots=19

dir="$work/play"
mkdir -p "$dir"
ln -s "$game_dir/data" "$dir/data"
echo "0 0 1 0 0 0 1" >"$dir/Config.dat"
(cd "$dir" && BRISVANE_SEED=1 BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=8000 BRISVANE_TRACE="$dir/trace" \
   "$game_dir/brisvane" 2>"$dir/stderr") || { echo "the game ended with status $?"; cat "$dir/stderr"; exit 1; }
if grep -E '(Error|警告|注意)' "$dir/stderr"; then
  echo "the game showed message boxes"; exit 1
fi

status=0
# The stage was played: its files were read, and during the play bullets flew and exploded.
grep -q 'stage01\.dat' "$dir/trace" || { echo "stage 1 was not loaded"; status=1; }
for sound in shot bomb break; do
  n=$(awk -v s="$sound.wav" '$1 >= 3967 && index($2, s) { n++ } END { print n + 0 }' "$dir/trace")
  echo "$sound.wav played $n times during the play"
  [ "$n" -ge 5 ] || { echo "too few $sound.wav during the play"; status=1; }
done

# A colour in the radar (470, 350, 114 x 114), plain or washed by a screen flash (up to a quarter
# white over it).
in_radar() {  # in_radar FILE R G B
  local r=$2 g=$3 b=$4
  "$check" colour "$1" 470 350 114 114 "$r" "$g" "$b" 40 0.0015 2>/dev/null ||
    "$check" colour "$1" 470 350 114 114 $(((r * 3 + 255) / 4)) $(((g * 3 + 255) / 4)) $(((b * 3 + 255) / 4)) 40 \
      0.0015 2>/dev/null
}

files=()
enemies=0
items=0
for ((n = 0; n < shots; n++)); do
  file=$(printf '%s/sc%06d.bmp' "$dir" "$n")
  [ -f "$file" ] || { echo "screenshot $n missing"; exit 1; }
  files+=("$file")
  "$check" info "$file"
  # The enemy gauge's yellow "ENEMY" down the right edge (paler under the flashes of shots and
  # explosions).
  "$check" colour "$file" 612 8 24 100 255 255 0 140 0.05 || status=1
  if in_radar "$file" 255 0 0; then enemies=$((enemies + 1)); fi
  if in_radar "$file" 116 0 255; then items=$((items + 1)); fi
done
"$check" distinct "${files[@]}" || status=1
echo "enemies on the radar in $enemies of $shots pictures, an item in $items"
[ "$enemies" -ge $((shots / 3)) ] || { echo "too few pictures with enemies on the radar"; status=1; }
[ "$items" -ge 1 ] || { echo "no picture with an item on the radar"; status=1; }
exit $status
