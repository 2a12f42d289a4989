#!/usr/bin/env bash
# The real game with the player's files and a start that cannot succeed: screenshots take free
# names only (an earlier run's picture and a link at a name are left as they are); under a file
# size limit the save fails with its message instead of killing the game, and leaves no part of a
# picture; a game that cannot start (no video driver, no font) says why and ends with status 1.
# Arguments: the runnable game folder, the screenshot checker.
set -euo pipefail
game_dir=$(cd "$1" && pwd)
bmp_check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export BRISVANE_HEADLESS=1 BRISVANE_FAST=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '100 F8\n120 F8\n' >"$work/keys"

failures=0
fail() { echo "FAIL $1"; cat "$work/stderr"; failures=$((failures + 1)); }

# folder NAME: a fresh game folder with the data tree linked in, 320 x 240, every frame drawn.
folder() {
  mkdir "$work/$1"
  ln -s "$game_dir/data" "$work/$1/data"
  printf '0 1 1 0 0 0 1\n' >"$work/$1/Config.dat"
  echo "$work/$1"
}

# run FOLDER [ENV...]: the game in FOLDER with the two F8 presses, Esc held from frame 150; sets
# $status.
run() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && env "$@" BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=150 \
     timeout 300 "$game_dir/brisvane" 2>"$work/stderr") || status=$?
}

# Screenshots beside an earlier run's picture and links at the next two names.
dir=$(folder shots)
echo "an earlier run's picture" >"$dir/sc000000.bmp"
echo "the player's own" >"$dir/outside"
ln -s outside "$dir/sc000001.bmp"
ln -s nowhere "$dir/sc000002.bmp"
run "$dir"
if [ $status -ne 0 ] || grep -q '^Error' "$work/stderr"; then
  fail "screenshots: status $status"
elif [ "$(cat "$dir/sc000000.bmp")" != "an earlier run's picture" ] || [ "$(cat "$dir/outside")" != "the player's own" ] ||
     [ "$(readlink "$dir/sc000001.bmp")" != outside ] || [ "$(readlink "$dir/sc000002.bmp")" != nowhere ] ||
     [ -e "$dir/nowhere" ]; then
  fail "screenshots: a file that was there was changed"
elif ! "$bmp_check" info "$dir/sc000003.bmp" >/dev/null || ! "$bmp_check" info "$dir/sc000004.bmp" >/dev/null ||
     [ -e "$dir/sc000005.bmp" ] || ls "$dir" | grep -q '\.new$'; then
  fail "screenshots: not saved as sc000003.bmp and sc000004.bmp alone ($(ls "$dir" | tr '\n' ' '))"
else
  echo "ok screenshots take free names"
fi

# A file size limit smaller than a picture: each save fails with its message, the game runs on
# to its Esc, the earlier picture is whole and no part of a new one is left.
dir=$(folder limit)
echo "an earlier run's picture" >"$dir/sc000000.bmp"
status=0
(ulimit -f 100 && cd "$dir" && BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=150 \
   timeout 300 "$game_dir/brisvane" 2>"$work/stderr") || status=$?
if [ $status -ne 0 ]; then
  fail "file size limit: status $status"
elif [ "$(grep -c '^Error: Failed CDirectX9::SaveScreen D3DXSaveSurfaceToFile$' "$work/stderr")" != 2 ]; then
  fail "file size limit: not one message for each of the two saves"
elif [ "$(cat "$dir/sc000000.bmp")" != "an earlier run's picture" ] || [ "$(ls "$dir" | tr '\n' ' ')" != "Config.dat data sc000000.bmp " ]; then
  fail "file size limit: files changed or left ($(ls "$dir" | tr '\n' ' '))"
else
  echo "ok file size limit"
fi

# A start that cannot succeed: a message that says why, status 1, no frame run.
# cannot_start LABEL MESSAGE FOLDER [ENV...]
cannot_start() {
  local label=$1 message=$2 dir=$3
  shift 3
  run "$dir" "$@"
  if [ $status -ne 1 ] || ! grep -qxF "Error: $message" "$work/stderr" || ls "$dir" | grep -q '^sc'; then
    fail "$label: status $status"
  else
    echo "ok $label"
  fi
}
cannot_start "no video driver" "Failed WinMain CreateWindowExA" "$(folder novideo)" SDL_VIDEODRIVER=nosuch
dir=$(folder nofont)
rm "$dir/data"
cp -rs "$game_dir/data" "$dir/data"
rm "$dir/data/graphics/font.tga"
cannot_start "font.tga missing" 'Failed CD3DSafeTexture::CreateTexture D3DXCreateTextureFromFile[.\data\graphics\font.tga]' "$dir"

exit $((failures > 0))
