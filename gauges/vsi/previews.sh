# Vertical speed indicator and clock scenes for tools/previews. Token 0x41 is
# the raw vertical speed, 1.5 per foot a minute; 0x03, 0x04 and 0x05 the
# clock's hours, minutes and seconds. The needle turns 8 degrees an update:
# 40 frames let it arrive.
# Climbing 2000 feet a minute at 10:10:30.
scene vsi-climb --frames 40 --set 0x41=3000 --set 0x03=10.175 --set 0x04=10.5 --set 0x05=30
# Descending 700 feet a minute at 3:45:15, on the approach.
scene vsi-descent --frames 40 --set 0x41=-1050 --set 0x03=15.75 --set 0x04=45.25 --set 0x05=15
# Beyond the dial both ways: held at 6000 either side of 3 o'clock.
scene vsi-climb-limit --frames 40 --set 0x41=12000 --set 0x03=6 --set 0x04=0 --set 0x05=0
scene vsi-descent-limit --frames 40 --set 0x41=-12000 --set 0x03=23.99 --set 0x04=59.5 --set 0x05=55
