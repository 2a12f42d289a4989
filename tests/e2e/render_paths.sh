#!/usr/bin/env bash
# Plays into stage 1 with the clear record present at start, so that the stage is drawn in red and
# cyan, at 640 x 480 and 320 x 240, and once without the record on the plain path. Checks that the
# red/cyan picture is the two tinted halves added (every channel of the scene at least half lit),
# that the plain picture is not, and that the small picture is the large one at half size.
# Arguments: the runnable game folder, the screenshot checker.
set -euo pipefail
game_dir=$(cd "$1" && pwd)
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export BRISVANE_HEADLESS=1 BRISVANE_FAST=1 BRISVANE_SEED=7 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_RUNTIME_DIR="$work/runtime"  # the single-instance guard's lock, apart from other runs
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Z at 3300 on the title starts the game; stage 1 plays from about frame 3968. F8 at 4400, once
# the stage's start logo has gone, saves the stage's picture of the frame before.
cat >"$work/keys" <<'KEYS'
3300 Z
4400 F8
KEYS

run() {  # run FOLDER CONFIG CLEARED
  local dir=$1
  mkdir -p "$dir"
  ln -s "$game_dir/data" "$dir/data"
  printf '%s\n' "$2" >"$dir/Config.dat"
  if [ "$3" = yes ]; then printf 'congratulations!!' >"$dir/clear.dat"; fi
  (cd "$dir" && BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=4410 \
     "$game_dir/brisvane" 2>"$dir/stderr") || {
    echo "the game ended with status $? ($dir)"; cat "$dir/stderr"; return 1; }
  if grep -E '(Error|警告|注意)' "$dir/stderr"; then
    echo "the game showed message boxes ($dir)"; return 1
  fi
  [ -f "$dir/sc000000.bmp" ] || { echo "screenshot missing in $dir"; return 1; }
  "$check" info "$dir/sc000000.bmp"
}

# Config.dat: every fourth frame drawn (the screens before the stage cost little), windowed, and
# its last number 0: the clear record is not ignored.
run "$work/stereo" "2 0 1 0 0 0 0" yes
run "$work/small" "2 1 1 0 0 0 0" yes
run "$work/plain" "2 0 1 0 0 0 0" no

status=0
# The scene between the score line and the lives, left of the radar: each eye's tint adds half of
# a full channel, so every pixel lies in the pale cube 128..255 around (191, 191, 191).
scene="40 80 400 300"
# shellcheck disable=SC2086
"$check" colour "$work/stereo/sc000000.bmp" $scene 191 191 191 111 0.98 || status=1
# shellcheck disable=SC2086
if "$check" colour "$work/plain/sc000000.bmp" $scene 191 191 191 111 0.98 2>/dev/null; then
  echo "the plain picture passes the red/cyan check too"; status=1
fi
"$check" distinct "$work/plain/sc000000.bmp" "$work/stereo/sc000000.bmp" || status=1
"$check" half "$work/stereo/sc000000.bmp" "$work/small/sc000000.bmp" 12 || status=1
exit $status
