# Fuel panel scenes for tools/previews: every boost pump on, only crossfeed
# valve 1 open (knobs 2 and 3 closed) and the tanks part full (the needles
# on the 2, 3 and 1 marks); then the tank 1 and 3 test buttons in and engine
# valve 2 closed. Clicks land in the middle of each switch's area.
tanks="--set 0x124=12000 --set 0x130=6000 --set 0x122=16000 --set 0x131=12000 --set 0x12A=12000 --set 0x12F=3000"
pumps="--click zanth_fuel:44,53 --click zanth_fuel:123,53 --click zanth_fuel:260,52 --click zanth_fuel:336,52"
pumps="$pumps --click zanth_fuel:209,200 --click zanth_fuel:388,200 --click zanth_fuel:470,52 --click zanth_fuel:548,52"
# shellcheck disable=SC2086
{
  scene fuel-pumps-on --frames 400 $tanks $pumps --click zanth_fuel:238,397 --click zanth_fuel:458,396
  scene fuel-test-buttons --frames 400 $tanks --click zanth_fuel:35,202 --click zanth_fuel:461,202 \
    --click zanth_fuel:302,397
}
