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
# Esc from its 1500th frame; its last line (the most characters in the list at once, the frames
# run per second) goes to the column "ended on Esc". Cases "game as nobody" run the game as the
# user nobody when the script runs as root, who may read any file whatever its permissions.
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

# CASE|WHERE|REPLACEMENTS: WHERE is "game", "game as nobody" or "stage N"; each replacement is
# PATH=SOURCE, PATH relative to the folder, SOURCE a file made by hostile_files.py, "fifo",
# "missing" or one of the kinds that replace() makes in place. A PATH "data/sound/*.wav" stands
# for every such file.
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
  # --- Picture names in meshes: the sky mesh naming its picture in many ways ---
  "sky.x naming its picture 400 ways|game|data/xfile/mapparts/sky.x=picture_400_spellings.x"
  "sky.x naming its picture 400 times by a 3 KB name|game|data/xfile/mapparts/sky.x=picture_3kb_name_400_times.x"
  "sky.x naming its picture 400 times by a 5 KB name|game|data/xfile/mapparts/sky.x=picture_5kb_name_400_times.x"
  "sky.x naming its picture by 400 names of 900 folders|game|data/xfile/mapparts/sky.x=picture_400_deep_names.x"
  "sky.x naming its picture by a name of 300,000 folders|game|data/xfile/mapparts/sky.x=picture_name_of_300000_folders.x"
  # --- end of picture names in meshes ---
  # --- A draw that fails in every frame (frame driver) ---
  "snow.fx without its technique (the draw fails in every frame)|stage 10|data/stage/snow.fx=snow_no_technique.fx"
  # --- end of: a draw that fails in every frame ---
  # --- Config.dat that cannot be read, or is too long (settings) ---
  "folder as Config.dat|game|Config.dat=folder"
  "link to itself as Config.dat|game|Config.dat=self-link"
  "link to /dev/zero as Config.dat|game|Config.dat=device-link"
  "Config.dat without read permission|game as nobody|Config.dat=no-permission"
  "700 MB of digits as Config.dat|game|Config.dat=digits-700M"
  # --- end of: Config.dat that cannot be read ---
  # --- Enemies of no known kind, pictures cut short ---
  "every enemy file of unknown kinds only|game|data/stage/stage*Enemy.dat=enemies_unknown_only.dat"
  "enemy file of unknown kinds only|stage 1|data/stage/stage01Enemy.dat=enemies_unknown_only.dat"
  "enemy file of known and unknown kinds|stage 1|data/stage/stage01Enemy.dat=enemies_mixed.dat"
  "title.tga cut in half|game|data/graphics/title.tga=title_half.tga"
  "stone.bmp cut in half (walls of stage 1)|stage 1|data/xfile/texture/stone.bmp=stone_half.bmp"
  # --- end of: enemies of no known kind, pictures cut short ---
  # --- The player's files and a start that cannot succeed ---
  "sc000000.bmp of an earlier run|game|sc000000.bmp=earlier-picture"
  "link at sc000000.bmp|game|sc000000.bmp=outside-link"
  "file size limit of 100 KiB, smaller than a screenshot|game with prlimit --fsize=102400|sc000000.bmp=earlier-picture"
  "no video driver (SDL_VIDEODRIVER=nosuch)|game with env SDL_VIDEODRIVER=nosuch|"
  "font.tga missing|game|data/graphics/font.tga=missing"
  "link at clear.dat, stage 13 cleared|stage 13 until cleared|clear.dat=outside-link"
  # --- end of: the player's files ---
)

replace() {  # replace FOLDER PATH SOURCE
  local target
  for target in "$1"/$2; do
    rm -f "$target"
    case $3 in
      missing) ;;
      fifo) mkfifo "$target" ;;
      # --- Config.dat that cannot be read, or is too long (settings) ---
      folder) mkdir "$target" ;;
      self-link) ln -s "$(basename "$target")" "$target" ;;
      device-link) ln -s /dev/zero "$target" ;;
      no-permission) printf '1 1 1 1 1 1 1\n' >"$target" && chmod 000 "$target" ;;
      digits-700M) head -c 700000000 /dev/zero | tr '\0' '9' >"$target" ;;  # made here, removed after the run
      # --- end of: Config.dat that cannot be read ---
      # --- The player's files and a start that cannot succeed ---
      earlier-picture) echo "an earlier run's picture" >"$target" ;;
      outside-link) echo "the player's own" >"$1/outside" && ln -s outside "$target" ;;
      # --- end of: the player's files ---
      *) cp "$files/$3" "$target" ;;
    esac
  done
}

# The boxes of a run's standard error, "caption: first line", and the configuration program's
# messages, each with its count.
boxes() {
  grep -E '^(Error|注意|警告|Error!!|brisvane-config): ' "$1" | sort | uniq -c | sort -rn |
    awk '{ n = $1; $1 = ""; sub(/^ /, ""); printf "%s%s (%d×)", sep, $0, n; sep = "; " }'
}

# --- Config.dat that cannot be read, or is too long (settings) ---
# What is at the name Config.dat in FOLDER (kind, inode, size, mode, time, link target): a run
# that leaves it as it was leaves this the same.
config_state() { stat -c '%F %i %s %a %Y' "$1/Config.dat" 2>/dev/null; readlink "$1/Config.dat"; }
config_note() {  # config_note FOLDER STATE_BEFORE
  local note="Config.dat left as it was"
  [ "$(config_state "$1")" = "$2" ] || note="Config.dat changed (now: $(stat -c %F "$1/Config.dat" 2>/dev/null))"
  if ls "$1" | grep -q '^Config\.dat\..*\.new$'; then note="$note, a temporary file of Config.dat left behind"; fi
  echo "$note"
}
# --- end of: Config.dat that cannot be read ---

# --- The player's files and a start that cannot succeed ---
# What a run left of the player's files in FOLDER: each screenshot and the clear record (a link
# with its target, else its size, or "earlier" for an earlier run's picture kept), whether the
# file a link leads to is as it was, and any temporary file left.
player_files_note() {
  local f note=""
  for f in "$1"/sc*.bmp "$1"/clear.dat; do
    [ -e "$f" ] || [ -L "$f" ] || continue
    if [ -L "$f" ]; then note="$note ${f##*/} (link to $(readlink "$f"))"
    elif grep -qx "an earlier run's picture" "$f" 2>/dev/null; then note="$note ${f##*/} (earlier, kept)"
    else note="$note ${f##*/} ($(stat -c %s "$f") B)"; fi
  done
  if [ -e "$1/outside" ]; then
    [ "$(cat "$1/outside")" = "the player's own" ] && note="$note; outside kept" || note="$note; outside WRITTEN"
  fi
  ls "$1" | grep -q '\.new$' && note="$note; temporary file left" || note="$note; no temporary file"
  echo "files:$note"
}
# --- end of: the player's files ---

# Runs case N into $work/caseN; its table row goes to $work/caseN/row. Each case has a runtime
# folder of its own, so that the single-instance guard keeps the runs apart.
run_case() {
  local n=$1 entry=${cases[$(($1 - 1))]} name where replacements dir start status ended seconds rss r config_before
  local runner=()
  IFS='|' read -r name where replacements <<<"$entry"
  # --- The player's files and a start that cannot succeed ---
  # "game with COMMAND...": the game started through COMMAND (a limit, an environment).
  local kind=$where stage_args
  case $where in "game with "*) read -r -a runner <<<"${where#game with }"; kind=game ;; esac
  stage_args=("${where#stage }" 1500 4000)
  [ "$where" = "stage 13 until cleared" ] && stage_args=(13 24000 26000)
  # --- end of: the player's files ---
  dir=$work/case$n
  rm -rf "$dir"
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp -r "$build/game/data" "$dir/data"
  printf '2 0 1 0 0 0 0\n' >"$dir/Config.dat"
  for r in $replacements; do replace "$dir" "${r%%=*}" "${r#*=}"; done
  config_before=$(config_state "$dir")
  start=$(date +%s.%N)
  if [ "${kind%% as nobody}" = game ]; then
    cp "$build/game/brisvane" "$build/game/brisvane-config" "$dir/"
    if [ "$where" = "game as nobody" ] && [ "$(id -u)" = 0 ]; then
      cp "${XAUTHORITY:-$HOME/.Xauthority}" "$dir/xauthority" 2>/dev/null
      chown -R 65534:65534 "$dir"
      runner=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$dir" XAUTHORITY="$dir/xauthority")
    fi
    (cd "$dir" && XDG_RUNTIME_DIR=$dir/runtime BRISVANE_INPUT="$work/keys" BRISVANE_MAX_FRAMES=60000 \
       /usr/bin/time -v -o "$dir/time" timeout -k 5 "$limit" "${runner[@]}" ./brisvane 2>"$dir/stderr")
    status=$?
    # Exit 0 within the time limit is the script's Esc: the backstop lies beyond the limit.
    ended=no
    if [ $status -eq 0 ]; then ended=yes; fi
    if [ ! -f "$dir/sc000000.bmp" ]; then ended="$ended (no frame ran through at 5190)"; fi
  else
    (XDG_RUNTIME_DIR=$dir/runtime /usr/bin/time -v -o "$dir/time" timeout -k 5 "$limit" \
       "$build/tests/pilot_stage_run" "$dir" "${stage_args[@]}" 2>"$dir/stderr")
    status=$?
    ended=no
    if [ $status -eq 0 ] && grep -q 'ended on Esc' "$dir/stderr"; then ended=yes; fi
    grep -q 'never reached' "$dir/stderr" && ended="$ended (the stage never reached its play mode)"
    ended="$ended; $(grep -o 'at most .*' "$dir/stderr" | tail -1)"
  fi
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  case " $replacements" in *" Config.dat="*) ended="$ended; $(config_note "$dir" "$config_before")" ;; esac
  case " $replacements" in *"=digits-700M"*) rm -f "$dir/Config.dat" ;; esac
  case " $replacements" in *" sc0"* | *" clear.dat="*) ended="$ended; $(player_files_note "$dir")" ;; esac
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
