# Anti-ice panel scenes for tools/previews. Each switch's area toggles it:
# pitot heat A (330,60) and B (400,60), wing left (60,30) and right (170,30),
# engines 1 (30,290), 2 (120,250) and 3 (200,290). Tokens 0x94, 0xB7 and 0xDA
# are the engines' values: below 6000 shows the engine's marker.
ok="--set 0x94=20000 --set 0xB7=20000 --set 0xDA=20000"
# shellcheck disable=SC2086
{
  scene ice-all-on $ok --click zanth_ice:330,60 --click zanth_ice:400,60 --click zanth_ice:60,30 \
    --click zanth_ice:170,30 --click zanth_ice:30,290 --click zanth_ice:120,250 --click zanth_ice:200,290
  scene ice-engines-off-wing-on $ok --click zanth_ice:60,30 --click zanth_ice:170,30 --click zanth_ice:400,60
  scene ice-marker-engine1 --set 0x94=5999 --set 0xB7=6000 --set 0xDA=20000
  scene ice-marker-engine2 --set 0x94=6000 --set 0xB7=5999 --set 0xDA=20000
  scene ice-marker-engine3 --set 0x94=20000 --set 0xB7=6000 --set 0xDA=0
}
