# Flight director panel scenes for tools/previews. The selector's right half
# (x 170) turns it on from OFF, its left half (x 60) back; the switch is at
# x 276; the pitch knob's left half (x 380) winds the pointer down, its right
# half (x 470) up, one unit a click. 40 frames let the pointer arrive.
up() { for _ in $(seq "$2"); do printf -- '--click zanth_fd:%s,100 ' "$1"; done; }
# shellcheck disable=SC2046
{
  scene fd-auto-app-alt-hold --frames 40 $(up 170 3) --click zanth_fd:276,70 $(up 470 5)
  scene fd-ga-pitch-down --frames 40 $(up 60 1) $(up 380 10)
  scene fd-man-gs-pitch-up --frames 40 $(up 170 4) $(up 470 15)
}
