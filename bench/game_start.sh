# Sourced by the start-up benchmarks (startup.sh, and the start-up row of instructions.sh):
# runs the game as a player's first start would, in a setting that is the same every time.
# Mesa's software Vulkan driver is used unless drivers are named; the game gets a private
# user folder, so that no saved game or setting of the player's changes the run, and no sound
# device. The caller removes "$work" when it ends.

lavapipe=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
if [[ -f "$lavapipe" && -z "${VK_DRIVER_FILES:-}${VK_ICD_FILENAMES:-}" ]]; then
  export VK_DRIVER_FILES="$lavapipe" VK_ICD_FILENAMES="$lavapipe"
  export VK_LOADER_LAYERS_DISABLE="${VK_LOADER_LAYERS_DISABLE:-~implicit~}"
fi
work=$(mktemp -d)
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_STATE_HOME="$work/home/state"
export SDL_AUDIODRIVER=dummy QZ_TIMES=1
mkdir -p "$HOME"

# Runs the script again under a private X server that never resets (a reset between two
# programs would refuse the next one's connection) when there is no display: game_start_on_display "$0" "$@".
game_start_on_display() {
  if [[ -z "${DISPLAY:-}" ]]; then
    rm -rf "$work"
    exec xvfb-run -a -s "-noreset -screen 0 1920x1080x24 -nolisten tcp" "$@"
  fi
}
