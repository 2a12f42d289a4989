#!/usr/bin/env bash
# Puts each damaged or hostile file of tests/tools/hostile_files.py in place of a file of a copy
# of the runnable folder and runs the game headless, under /usr/bin/time for its peak resident
# memory, and prints a Markdown table: the messages shown (each with how often), the exit status,
# whether the game ended on the Esc of the input script, and the peak memory.
#
#   tests/tools/hostile_runs.sh [BUILD_DIR [WORK_DIR]] [-- CASE ...]
#
# Files read before the first stage are tried in the program itself: Z held at frames 3100-3140
# starts the game, F8 at 5190 shows that frames still run through (a screenshot), Esc at 5200
# ends it; from frame 60000 on Esc is held as a backstop, which full speed reaches only after
# about 150 s, so that an exit before is the Esc of the script. Frames that fail (a screen whose
# mesh cannot be loaded is tried again in each) may be slower: the time limit is 400 s
# (HOSTILE_TIME_LIMIT). Cases run three at a time (HOSTILE_JOBS). Files of a stage
# are tried through build/tests/pilot_stage_run, which plays that stage from its loading and holds
# Esc from its 1500th frame.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
work=${2:-$(mktemp -d)}
shift $(( $# > 2 ? 2 : $# ))
if [ "${1:-}" = "--" ]; then shift; fi
only=("$@")
build=$(cd "$build" && pwd)
mkdir -p "$work"
files=$work/files
[ -d "$files" ] || python3 "$root/tests/tools/hostile_files.py" "$files" "$build/game/data" || exit 1

export BRISVANE_HEADLESS=1 BRISVANE_FAST=1 BRISVANE_SEED=7 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
limit=${HOSTILE_TIME_LIMIT:-400}  # seconds a run may take
jobs=${HOSTILE_JOBS:-3}             # runs at a time
printf '3100-3140 Z\n5190 F8\n5200 Esc\n' >"$work/keys"

# CASE|WHERE|REPLACEMENTS: WHERE is "game" or "stage N"; each replacement is PATH=SOURCE, PATH
# relative to the folder, SOURCE a file made by hostile_files.py, "fifo" or "missing". A PATH
# "data/sound/*.wav" stands for every such file.
cases=(
  "150,000 sibling frames (opening mesh)|game|data/xfile/ccsrod.x=siblings_150000.x"
  "150,000 sibling frames (map part)|game|data/xfile/mapparts/parts001.x=siblings_150000.x"
  "frames 64 deep, each level 170 wide|game|data/xfile/zorvil.x=deep_64_wide.x"
  "frames 64 deep, each level 150 wide (within the limits)|game|data/xfile/zorvil.x=deep_64_wide_at_limit.x"
  "widest frame list allowed (10,000 frames)|game|data/xfile/mapparts/parts006.x=widest_list.x"
  "skinned mesh split into many vertices per bone|game|data/xfile/momorod.x=skin_split.x"
  "skinned mesh just within the influence limit|game|data/xfile/momorod.x=skin_split_at_limit.x"
  "snow.fx whose macros expand each other|stage 10|data/stage/snow.fx=snow_macros.fx"
  "snow.fx that does not compile|stage 10|data/stage/snow.fx=snow_broken.fx"
  "Ogg, one codebook of 2 M entries|game|data/sound/quenz.ogg=codebook_2m_entries.ogg"
  "Ogg, one codebook of 4 M entries, dimension 1|game|data/sound/quenz.ogg=codebook_4m_entries.ogg"
  "Ogg, 256 codebooks of 512 k entries|game|data/sound/quenz.ogg=many_large_codebooks.ogg"
  "WAV 592 s IMA ADPCM (every effect)|game|data/sound/*.wav=ima_adpcm_592s.wav"
  "WAV 600 s 8-bit 1 kHz (every effect)|game|data/sound/*.wav=pcm8_600s_1khz.wav"
  "RLE TGA 8192 x 8192 (font.tga)|game|data/graphics/font.tga=rle_8192.tga"
  "1-bit BMP 8192 x 8192 (mesh texture)|game|data/xfile/texture/sky.bmp=bmp1_8192.bmp"
  "FIFO as Config.dat|game|Config.dat=fifo"
  "FIFO as clear.dat|game|clear.dat=fifo"
  "FIFO as a picture (title.tga)|game|data/graphics/title.tga=fifo"
  "damaged music (opening.ogg)|game|data/sound/opening.ogg=damaged_music.ogg"
  "damaged music (title.ogg)|game|data/sound/title.ogg=damaged_music.ogg"
  "damaged music (stage title, stage)|game|data/sound/stitle.ogg=damaged_music.ogg data/sound/stage_a.ogg=damaged_music.ogg"
  "damaged music (maker logo)|game|data/sound/quenz.ogg=damaged_music.ogg"
  "sand.bmp missing|stage 7|data/graphics/sand.bmp=missing"
  "water.bmp broken|stage 7|data/graphics/water.bmp=garbage.bmp"
  "envmap.bmp missing|stage 7|data/graphics/envmap.bmp=missing"
  "snowfield.bmp broken|stage 11|data/graphics/snowfield.bmp=garbage.bmp"
  "shadow.x broken|stage 11|data/xfile/shadow.x=garbage.x"
  "shadow.x missing|stage 10|data/xfile/shadow.x=missing"
  # --- Ogg headers beyond the codebooks
  "Ogg, 16.5 M empty comments (64 MiB)|game|data/sound/quenz.ogg=comments_16m_empty.ogg"
  "Ogg, comment count past the header|game|data/sound/quenz.ogg=comment_count_past_the_packet.ogg"
  "Ogg, 64 residues sharing a codebook of 65,536 entries (1 KB)|game|data/sound/quenz.ogg=residues_sharing_a_large_classbook.ogg"
  # --- end of Ogg headers beyond the codebooks
  # --- WAV with two format chunks
  "WAV 16 MiB, ADPCM 1 kHz then 16-bit 384 kHz format (every effect)|game|data/sound/*.wav=two_formats_16mb.wav"
  # --- end of WAV with two format chunks
  # --- BMP stored top down
  "BMP stored top down (opening captions)|game|data/graphics/opencomt.bmp=opencomt_top_down.bmp"
  "BMP of height INT_MIN (opening captions)|game|data/graphics/opencomt.bmp=opencomt_height_int_min.bmp"
  # --- end of BMP stored top down
)

replace() {  # replace FOLDER PATH SOURCE
  local target
  for target in "$1"/$2; do
    rm -f "$target"
    case $3 in
      missing) ;;
      fifo) mkfifo "$target" ;;
      *) cp "$files/$3" "$target" ;;
    esac
  done
}

# The boxes of a run's standard error, "caption: first line", each with its count.
boxes() {
  grep -E '^(Error|注意|警告): ' "$1" | sort | uniq -c | sort -rn |
    awk '{ n = $1; $1 = ""; sub(/^ /, ""); printf "%s%s (%d×)", sep, $0, n; sep = "; " }'
}

# Runs case N into $work/caseN; its table row goes to $work/caseN/row. Each case has a runtime
# folder of its own, so that the single-instance guard keeps the runs apart.
run_case() {
  local n=$1 entry=${cases[$(($1 - 1))]} name where replacements dir start status ended seconds rss r
  IFS='|' read -r name where replacements <<<"$entry"
  dir=$work/case$n
  rm -rf "$dir"
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp -r "$build/game/data" "$dir/data"
  printf '2 0 1 0 0 0 0\n' >"$dir/Config.dat"
  for r in $replacements; do replace "$dir" "${r%%=*}" "${r#*=}"; done
  start=$(date +%s.%N)
  if [ "$where" = game ]; then
    cp "$build/game/brisvane" "$build/game/brisvane-config" "$dir/"
    (cd "$dir" && XDG_RUNTIME_DIR=$dir/runtime BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=60000 \
       /usr/bin/time -v -o "$dir/time" timeout -k 5 "$limit" ./brisvane 2>"$dir/stderr")
    status=$?
    # Exit 0 within the time limit is the script's Esc: the backstop lies beyond the limit.
    ended=no
    if [ $status -eq 0 ]; then ended=yes; fi
    if [ ! -f "$dir/sc000000.bmp" ]; then ended="$ended (no frame ran through at 5190)"; fi
  else
    (XDG_RUNTIME_DIR=$dir/runtime /usr/bin/time -v -o "$dir/time" timeout -k 5 "$limit" \
       "$build/tests/pilot_stage_run" "$dir" "${where#stage }" 1500 4000 2>"$dir/stderr")
    status=$?
    ended=no
    if [ $status -eq 0 ] && grep -q 'ended on Esc' "$dir/stderr"; then ended=yes; fi
    grep -q 'never reached' "$dir/stderr" && ended="$ended (the stage never reached its play mode)"
  fi
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  rss=$(awk '/Maximum resident/ { printf "%d MB", $NF / 1024 }' "$dir/time" 2>/dev/null)
  grep -q 'terminated by signal' "$dir/time" 2>/dev/null && status="$status ($(grep -o 'signal [0-9]*' "$dir/time"))"
  printf '| %s | %s | %s | %s | %s | %s | %.0f s |\n' "$name" "$where" "$(boxes "$dir/stderr")" "$status" "$ended" \
    "${rss:-?}" "$seconds" >"$dir/row"
}

selected=()
for n in $(seq 1 ${#cases[@]}); do
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " == *" $n "* ]]; then continue; fi
  selected+=("$n")
done
running=0
for n in "${selected[@]}"; do
  run_case "$n" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

echo "| case | where | messages (count) | exit | ended on Esc | peak RSS | time |"
echo "|---|---|---|---|---|---|---|"
for n in "${selected[@]}"; do cat "$work/case$n/row"; done
