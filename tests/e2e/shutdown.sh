#!/usr/bin/env bash
# Quits the game at every screen, with Esc in the middle of a screen and at the very frame that
# creates the next one, and checks each time that it ends cleanly: status 0, no message box, the
# single-instance guard free for the next run. A second copy started beside a running one ends
# at once and leaves the first alone; a guard that cannot be made ends the game with a message.
# Arguments: the runnable game folder, the screenshot checker (unused here).
set -euo pipefail
game_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export BRISVANE_HEADLESS=1 BRISVANE_FAST=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_RUNTIME_DIR="$work/runtime"  # the single-instance guard's lock, apart from other runs
mkdir -m 700 "$XDG_RUNTIME_DIR"

mkdir "$work/game"
ln -s "$game_dir/data" "$work/game/data"
# Low resolution and every fourth frame drawn: these runs are about leaving, not pictures.
printf '2 1 1 0 0 0 1\n' >"$work/game/Config.dat"

failures=0
# run LABEL ESC_FRAME [EXTRA_KEY_LINES]: Esc is held from ESC_FRAME on; an F8 one frame before
# proves that the run got that far.
run() {
  local label=$1 esc=$2 extra=${3:-}
  rm -f "$work/game"/sc*.bmp
  printf '%s\n%s F8\n' "$extra" "$((esc - 1))" >"$work/keys"
  local status=0
  (cd "$work/game" && BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=$esc \
     timeout 300 "$game_dir/brisvane" 2>"$work/stderr") || status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL $label: status $status"; cat "$work/stderr"; failures=$((failures + 1)); return
  fi
  if grep -E '(Error|警告|注意)' "$work/stderr"; then
    echo "FAIL $label: message boxes"; failures=$((failures + 1)); return
  fi
  if [ ! -f "$work/game/sc000000.bmp" ]; then
    echo "FAIL $label: did not reach frame $((esc - 1))"; failures=$((failures + 1)); return
  fi
  echo "ok $label"
}

# Frames from the first input poll: logo 1..521, opening 523..3101, title 3103.., and with Z at
# 3200 the stage title 3287..3866, then the play mode.
run "logo created" 2
run "logo" 300
run "opening created" 523
run "opening" 1500
run "title" 3150
run "stage title created" 3287 "3200 Z"
run "stage title" 3500 "3200 Z"

# Leaving from the play mode is the end of every screens run.

# A second copy while one runs: it ends at once, the first goes on to its last frame. The first
# saves a screenshot at frame 10 to show that it is running, and another at its end.
rm -f "$work/game"/sc*.bmp
printf '10 F8\n2999 F8\n' >"$work/keys"
(cd "$work/game" && BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=3000 \
   timeout 300 "$game_dir/brisvane" 2>"$work/first.stderr") &
first=$!
for _ in $(seq 600); do
  [ -f "$work/game/sc000000.bmp" ] && break
  sleep 0.1
done
mkdir -p "$work/second"
ln -s "$game_dir/data" "$work/second/data"
printf '2 1 1 0 0 0 1\n' >"$work/second/Config.dat"
printf '1 F8\n' >"$work/second/keys"
second_status=0
(cd "$work/second" && BRISVANE_INPUT="$work/second/keys" BRISVANE_MAX_FRAMES=5 \
   timeout 60 "$game_dir/brisvane" 2>/dev/null) || second_status=$?
first_status=0
wait $first || first_status=$?
if [ $second_status -ne 0 ] || [ -f "$work/second/sc000000.bmp" ]; then
  echo "FAIL second copy: status $second_status, or it ran frames"; failures=$((failures + 1))
elif [ $first_status -ne 0 ] || [ ! -f "$work/game/sc000001.bmp" ]; then
  echo "FAIL first copy beside a second: status $first_status"; failures=$((failures + 1))
else
  echo "ok second copy"
fi

# A single-instance guard that cannot be made is no second copy: the game says so (headless: on
# standard error) and ends with a failure status before it runs a frame. Once with a runtime
# folder that does not exist, once without one and a fallback folder in the temporary folder
# that is not the user's own (another user's when this runs as root, else a link).
# refused LABEL REASON ENV...: runs the game with the environment changed by ENV (as env takes
# it) and checks the refusal and the reason given for it.
refused() {
  local label=$1 reason=$2
  shift 2
  rm -f "$work/game"/sc*.bmp
  printf '1 F8\n' >"$work/keys"
  local status=0
  (cd "$work/game" && env "$@" BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=5 \
     timeout 60 "$game_dir/brisvane" 2>"$work/stderr") || status=$?
  if [ $status -ne 1 ] || [ -f "$work/game/sc000000.bmp" ] ||
     ! grep -q '^Error: Failed CInstanceGuard::Create CreateMutexA$' "$work/stderr" ||
     ! grep -qF "brisvane: single-instance lock: $reason" "$work/stderr"; then
    echo "FAIL $label: status $status"; cat "$work/stderr"; failures=$((failures + 1)); return
  fi
  echo "ok $label"
}
refused "missing runtime folder" "cannot make the folder $work/no-such-folder/brisvane-$(id -u)" \
  XDG_RUNTIME_DIR="$work/no-such-folder"
mkdir -p "$work/tmp"
if [ "$(id -u)" = 0 ]; then
  mkdir -m 700 "$work/tmp/brisvane-0"
  chown 65534 "$work/tmp/brisvane-0"
  reason="$work/tmp/brisvane-0 belongs to user 65534"
else
  mkdir -m 700 "$work/elsewhere"
  ln -s "$work/elsewhere" "$work/tmp/brisvane-$(id -u)"
  reason="$work/tmp/brisvane-$(id -u) is a link"
fi
refused "fallback folder not the user's own" "$reason" -u XDG_RUNTIME_DIR TMPDIR="$work/tmp"

exit $((failures > 0))
