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
export XDG_RUNTIME_DIR="$work/runtime"  # the single-instance guard's lock, apart from other runs
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Frames counted from the first input poll: the logo lives from frame 1 to 521, the opening from
# 523 to 3101, the title from 3103; Z at 3300 starts the game, whose stage title lives from 3387
# to 3966. After that the game waits in the play mode until the frame limit closes it. F8 saves
# the picture of the frame before: 0 the logo, 1 the logo under its fade to white (alpha 247),
# 2 the opening, 3 the title, 4 the stage title's first frame under its fade from black (alpha
# 253), 5 the stage title.
cat >"$work/keys" <<'KEYS'
300 F8
521 F8
1723 F8
3250 F8
3300 Z
3388 F8
3787 F8
KEYS
shots="0 1 2 3 4 5"
screens="0 2 3 5"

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
  for n in $shots; do
    [ -f "$dir/sc00000$n.bmp" ] || { echo "screenshot $n missing in $dir"; return 1; }
  done
  [ ! -f "$dir/sc000006.bmp" ] || { echo "an extra screenshot in $dir"; return 1; }
}

run "$work/large" "0 0 1 0 0 0 1"
run "$work/small" "0 1 1 0 0 0 1"

status=0
for dir in large small; do
  for n in $shots; do "$check" info "$work/$dir/sc00000$n.bmp"; done
  # shellcheck disable=SC2046
  "$check" distinct $(for n in $screens; do echo "$work/$dir/sc00000$n.bmp"; done) || status=1
done
# The logo's masks are black bands across the top and the bottom of the picture.
"$check" colour "$work/large/sc000000.bmp" 0 0 640 40 0 0 0 60 0.9 || status=1
"$check" colour "$work/large/sc000000.bmp" 0 440 640 40 0 0 0 60 0.9 || status=1
# The fades cover the whole picture: nearly white, then nearly black.
"$check" colour "$work/large/sc000001.bmp" 0 0 640 480 255 255 255 40 0.95 || status=1
"$check" colour "$work/large/sc000004.bmp" 0 0 640 480 0 0 0 40 0.95 || status=1
for n in $shots; do
  "$check" half "$work/large/sc00000$n.bmp" "$work/small/sc00000$n.bmp" 12 || status=1
done
exit $status
