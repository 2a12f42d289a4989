#!/usr/bin/env bash
# Plays from the title into stage 1 headless, with the same random seed each time, and takes a
# screenshot from each of the three view modes, at 640 x 480 and again at 320 x 240. Checks from
# the trace that the loader read the stage's files while the stage title played and that the
# stage was built after it; checks that the three pictures differ, that the first-person view
# shows sky above and the map below, that the high view looks down onto the ground, and that
# the low-resolution pictures are the same at half size.
# Arguments: the runnable game folder, the screenshot checker.
set -euo pipefail
game_dir=$(cd "$1" && pwd)
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export BRISVANE_HEADLESS=1 BRISVANE_FAST=1 BRISVANE_SEED=2004 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_RUNTIME_DIR="$work/runtime"  # the single-instance guard's lock, apart from other runs
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Frames counted from the first input poll: Z at 3300 on the title starts the game, whose stage
# title lives from 3387 to 3966 while the loader reads; stage 1 plays from 3968. F8 saves the
# picture of the frame before: 0 from behind (view mode 0), then X, 1 from high above, then X,
# 2 in first person.
cat >"$work/keys" <<'KEYS'
3300 Z
4300 F8
4310 X
4320 F8
4330 X
4340 F8
KEYS

run() {  # run FOLDER CONFIG
  local dir=$1
  mkdir -p "$dir"
  ln -s "$game_dir/data" "$dir/data"
  printf '%s\n' "$2" >"$dir/Config.dat"
  (cd "$dir" && BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=4400 BRISVANE_TRACE="$dir/trace" \
     "$game_dir/brisvane" 2>"$dir/stderr") || {
    echo "the game ended with status $? ($dir)"; cat "$dir/stderr"; return 1; }
  # Headless message boxes go to standard error as "caption: text".
  if grep -E '(Error|警告|注意)' "$dir/stderr"; then
    echo "the game showed message boxes ($dir)"; return 1
  fi
  for n in 0 1 2; do
    [ -f "$dir/sc00000$n.bmp" ] || { echo "screenshot $n missing in $dir"; return 1; }
  done
}

# The first frame at which the trace names FILE (as the game wrote it), or nothing.
first_open() { F=$2 awk '$2 == ENVIRON["F"] { print $1; exit }' "$1"; }

check_trace() {  # check_trace TRACE
  local map enemies built
  map=$(first_open "$1" '.\data\stage\stage01.dat')
  enemies=$(first_open "$1" '.\data\stage\stage01Enemy.dat')
  built=$(first_open "$1" '.\data\xfile\item\item00.x')  # only a stage loads the items
  if [ -z "$map" ] || [ -z "$enemies" ] || [ -z "$built" ]; then
    echo "stage 1 was not loaded and built ($1)"; return 1
  fi
  if [ "$map" -lt 3387 ] || [ "$enemies" -gt 3966 ] || [ "$built" -le 3966 ]; then
    echo "stage 1 read at $map..$enemies, built at $built: not behind its stage title ($1)"; return 1
  fi
  grep -q 'parts001.x' "$1" || { echo "no part mesh was loaded ($1)"; return 1; }
}

run "$work/large" "0 0 1 0 0 0 1"
run "$work/small" "0 1 1 0 0 0 1"

status=0
for dir in large small; do
  check_trace "$work/$dir/trace" || status=1
  for n in 0 1 2; do "$check" info "$work/$dir/sc00000$n.bmp"; done
  shots=("$work/$dir/sc000000.bmp" "$work/$dir/sc000001.bmp" "$work/$dir/sc000002.bmp")
  "$check" distinct "${shots[@]}" "${shots[0]}" || status=1
done
large=$work/large
# First person: sky over the walls at the top, the grass and the map below; from behind and from
# high above the camera looks down: no sky at all, and from high above mostly grass.
"$check" dominant "$large/sc000002.bmp" 0 0 560 100 b 20 0.4 1 || status=1
"$check" dominant "$large/sc000002.bmp" 0 300 460 180 b 20 0 0.05 || status=1
"$check" dominant "$large/sc000002.bmp" 0 300 460 180 g 20 0.3 1 || status=1
for n in 0 1; do
  "$check" dominant "$large/sc00000$n.bmp" 0 0 560 100 b 20 0 0.05 || status=1
done
"$check" dominant "$large/sc000001.bmp" 0 100 560 300 g 20 0.3 1 || status=1
for n in 0 1 2; do
  "$check" half "$large/sc00000$n.bmp" "$work/small/sc00000$n.bmp" 16 || status=1
done
exit $status
