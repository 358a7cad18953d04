# Low-fuel and master caution annunciator scenes for tools/previews. Token
# 0x49 is the altitude above sea level and 0x02 the ground elevation x 256
# (metres), 0x4A the altitude the alert setting (11000) is compared with.
full_tanks="--set 0x130=5000 --set 0x131=5000 --set 0x12F=5000"
quiet="$full_tanks --set 0x4A=0"
# shellcheck disable=SC2086
{
  # Every light on: tanks nearly empty, 0x43, climbing through 150 metres
  # above the ground, 500 below the alert setting.
  scene low_fuel-all-lit --set 0x130=300 --set 0x131=300 --set 0x12F=200 --set 0x43=1 --set 0x49=150 --set 0x4A=10500
  # Nothing to warn of.
  scene low_fuel-quiet $quiet
  # The height light acknowledged: the cap covers it.
  scene low_fuel-acknowledged $quiet --set 0x49=150 --click zanth_low_fuel:260,150
  # Approaching the alert setting from above, gear lever up.
  scene low_fuel-altitude-alert $full_tanks --set 0x4A=11600
}
