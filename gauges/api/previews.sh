# Approach progress indicator scenes for tools/previews, with the flight
# director panel loaded beside it: its selector's right half (x 170) turns the
# mode on from OFF (1), its left half (x 60) back. 0x31 enables the green
# lights, 0x28 and 0x29 are the V/L and G.S. window values, 0x69 and 0x70 the
# right column's modes, 0x3C turns both columns off.
fd=("$build/modules/zanth_fd.so")
mode() {  # clicks from OFF to the mode given
  local clicks=$(($1 - 1)) x=170
  if [ "$clicks" -lt 0 ]; then clicks=$((-clicks)) x=60; fi
  for _ in $(seq "$clicks"); do printf -- '--click zanth_fd:%s,100 ' "$x"; done
}
# shellcheck disable=SC2046
{
  # VOR LOC on the left, V/L on the right, both inside the V/L window.
  scene api-vor-loc-captured "${fd[@]}" $(mode 3) --set 0x31=1 --set 0x28=5 --set 0x69=1
  # AUTO APP and V/L and G.S.: localizer captured, glide slope not yet.
  scene api-auto-app-capturing "${fd[@]}" $(mode 4) --set 0x31=1 --set 0x28=3 --set 0x29=40 --set 0x70=1
  # MAN GS at D = 28: inside its wide window, outside the right column's.
  scene api-man-gs "${fd[@]}" $(mode 5) --set 0x31=1 --set 0x29=28 --set 0x70=1
  # GA: only the blank patch below the left column.
  scene api-ga "${fd[@]}" $(mode 0) --set 0x31=1
  # 0x3C = 1 turns both columns off whatever the modes.
  scene api-lights-off "${fd[@]}" $(mode 4) --set 0x31=1 --set 0x70=1 --set 0x3C=1
}
