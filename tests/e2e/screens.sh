#!/usr/bin/env bash
# Plays the maker logo, the opening, the title and a stage title headless, with a screenshot in
# each, at 640 x 480 and again at 320 x 240; checks that every screenshot shows its own lit
# screen and that the low-resolution pictures are the same at half size.
# Arguments: the runnable game folder, the screenshot checker.
set -euo pipefail
game_dir=$(cd "$1" && pwd)
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export BRISVANE_HEADLESS=1 BRISVANE_FAST=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# Frames counted from the first input poll: the logo lives from frame 1 to 521, the opening from
# 523 to 3101, the title from 3103; Z at 3300 starts the game, whose stage title lives from 3387
# to 3966. After that the game waits in the play mode until the frame limit closes it.
cat >"$work/keys" <<'KEYS'
300 F8
1723 F8
3250 F8
3300 Z
3787 F8
KEYS

run() {  # run FOLDER CONFIG
  local dir=$1
  mkdir -p "$dir"
  ln -s "$game_dir/data" "$dir/data"
  printf '%s\n' "$2" >"$dir/Config.dat"
  (cd "$dir" && BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=4000 \
     "$game_dir/brisvane" 2>"$dir/stderr") || {
    echo "the game ended with status $? ($dir)"; cat "$dir/stderr"; return 1; }
  # Headless message boxes go to standard error as "caption: text".
  if grep -E '(Error|警告|注意)' "$dir/stderr"; then
    echo "the game showed message boxes ($dir)"; return 1
  fi
  for n in 0 1 2 3; do
    [ -f "$dir/sc00000$n.bmp" ] || { echo "screenshot $n missing in $dir"; return 1; }
  done
  [ ! -f "$dir/sc000004.bmp" ] || { echo "an extra screenshot in $dir"; return 1; }
}

run "$work/large" "0 0 1 0 0 0 1"
run "$work/small" "0 1 1 0 0 0 1"

status=0
for dir in large small; do
  for n in 0 1 2 3; do "$check" info "$work/$dir/sc00000$n.bmp"; done
  "$check" distinct "$work/$dir"/sc00000{0,1,2,3}.bmp || status=1
done
for n in 0 1 2 3; do
  "$check" half "$work/large/sc00000$n.bmp" "$work/small/sc00000$n.bmp" 12 || status=1
done
exit $status
