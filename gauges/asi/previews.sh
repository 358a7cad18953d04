# Airspeed indicator scenes for tools/previews. Token 0x40 is Mach x 20480,
# 0x3F knots x 128, 0x41 the raw vertical speed (1.5 per foot a minute). The
# marker turns one degree an update: 400 frames let it arrive.
# Taxi: 15 knots (counter parked), flaps set, on the ground.
scene asi-taxi --frames 400 --set 0x3D=15 --set 0x40=470 --set 0x3F=44800 --set 0x4A=0 --set 0x41=0 --set 0x14A=1
# Climbing through 8000 feet at 250 knots, Mach 0.44, 2000 feet a minute.
scene asi-climb --frames 400 --set 0x3D=250 --set 0x40=9011.2 --set 0x3F=44800 --set 0x4A=8000 --set 0x41=3000 --set 0x14A=0
# Cruise at 35000 feet, Mach 0.78, 270 knots.
scene asi-cruise --frames 400 --set 0x3D=270 --set 0x40=15974.4 --set 0x3F=38400 --set 0x4A=35000 --set 0x41=0 --set 0x14A=0
# Approach at 140 knots with flaps, descending 700 feet a minute through 2000 feet.
scene asi-approach --frames 400 --set 0x3D=140 --set 0x40=4505.6 --set 0x3F=23040 --set 0x4A=2000 --set 0x41=-1050 --set 0x14A=1
