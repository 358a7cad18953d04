# Landing gear panel scenes for tools/previews. Token 0x14D is the gear
# position (0 up, 16383 down), 0x14B the lever (0 up, 1 down), 0x14A the
# flaps (4095 at 2, 14333 at 30), 0x15E the TAT in degrees / 256, 0x01 the
# warning's blink clock (lit for counts 0 to 4.99). Oil pressure reads low
# below 11000. The needles turn one or two degrees an update: 300 frames let
# them arrive.
oil_normal="--set 0x94=20000 --set 0xB7=20000 --set 0xDA=20000"
# shellcheck disable=SC2086
{
  # Cruise: gear and flaps up, 280 knots, -50 degrees outside.
  scene gear-up --frames 300 $oil_normal --set 0x14D=0 --set 0x14B=0 --set 0x14A=0 \
    --set 0x3D=280 --set 0x15E=-0.195313
  # Extending on the approach: doors open and the red lights on, flaps 5.
  scene gear-transit --frames 300 $oil_normal --set 0x14D=9000 --set 0x14B=1 --set 0x14A=6143 \
    --set 0x3D=180 --set 0x15E=0.02
  # Down and locked on final: three greens and the tail, flaps 30, LE flaps.
  scene gear-down --frames 300 $oil_normal --set 0x14D=16383 --set 0x14B=1 --set 0x14A=14333 \
    --set 0x3D=140 --set 0x41=-1050 --set 0x15E=0.05
  # Gear up with flaps 30 at 150 knots: the warning, in the lit half of its blink.
  scene gear-warning --frames 300 $oil_normal --set 0x14D=0 --set 0x14B=0 --set 0x14A=14333 \
    --set 0x3D=150 --set 0x01=2 --set 0x15E=0.03
  # Parked with engine 2 losing its oil pressure.
  scene gear-low-oil --frames 300 --set 0x94=20000 --set 0xB7=8000 --set 0xDA=20000 \
    --set 0x14D=16383 --set 0x14B=1 --set 0x3C=1 --set 0x15E=0.08
}
