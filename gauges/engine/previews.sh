# Engine cluster scenes for tools/previews: engines off, idle, take-off and
# engine 2 in reverse. Each engine's tokens lie 0x23 apart.
engine_tokens() {  # engine (1 to 3), EPR, N1, EGT, N2, fuel flow, reverser
  local base=$((($1 - 1) * 0x23))
  printf -- "--set 0x%x=%s --set 0x%x=%s --set 0x%x=%s --set 0x%x=%s --set 0x%x=%s --set 0x%x=%s " \
    $((0x8E + base)) "$2" $((0x87 + base)) "$3" $((0x90 + base)) "$4" \
    $((0x88 + base)) "$5" $((0x8A + base)) "$6" $((0x80 + base)) "$7"
}
off="9971 0 0 0 0 0"
idle="10095 8629 8194 10574 500 0"
takeoff="15876 16822 16384 17094 3250 0"
reverse="13700 14946 12288 15861 2000 -1"
# shellcheck disable=SC2046,SC2086
{
  scene engine-off --frames 400 $(engine_tokens 1 $off) $(engine_tokens 2 $off) $(engine_tokens 3 $off)
  scene engine-idle --frames 400 $(engine_tokens 1 $idle) $(engine_tokens 2 $idle) $(engine_tokens 3 $idle)
  scene engine-takeoff --frames 400 $(engine_tokens 1 $takeoff) $(engine_tokens 2 $takeoff) $(engine_tokens 3 $takeoff)
  scene engine-reverse2 --frames 400 $(engine_tokens 1 $idle) $(engine_tokens 2 $reverse) $(engine_tokens 3 $idle)
}
