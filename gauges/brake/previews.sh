# Altitude alert and parking brake panel scenes for tools/previews. The
# annunciator is loaded alongside, as the owner of "Alt.Alert" (11000 at
# load); token 0x143 is the parking brake, 0x4A the altitude.
with_owner="$(dirname "$module")/zanth_low_fuel.so --gauge zanth_brake"
down=--click\ zanth_brake:200,124
up=--click\ zanth_brake:280,124
# shellcheck disable=SC2086
{
  # Brake set, 500 below the alert setting with the gear lever up: both lamps lit.
  scene brake-set-alert $with_owner --set 0x143=1 --set 0x4A=10500
  # Brake released, the setting stepped up to 11300, cruising far from it.
  scene brake-released-11300 $with_owner --set 0x4A=35000 $up $up $up
  # The setting stepped down to 10800; 400 above it, gear lever down: no alert.
  scene brake-10800-gear-down $with_owner --set 0x4A=11200 --set 0x14B=1 $down $down
  # Nobody registered "Alt.Alert": the readout shows 0.
  scene brake-without-setting --set 0x143=1
}
