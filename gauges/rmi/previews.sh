# Radio magnetic indicator scenes for tools/previews. Token 0x51 is the
# slaved heading and 0x54 the free gyro's, 0x27 the ADF bearing and 0x3B the
# VOR bearing from the nose in degrees, 0x19 the VOR radial in 1/182 degree.
# The needles read what the previous update refreshed: two frames at least.
# Heading 030, the ADF station 45 degrees right, on the 090 radial (single needle at 240).
scene rmi-heading-030 --frames 2 --set 0x51=30 --set 0x27=45 --set 0x19=16380
# Heading 275 on FREE GYRO, both needles on VOR: the double needle 100 degrees right.
scene rmi-free-gyro-vor --frames 2 --click zanth_rmi:85,160 --click zanth_rmi:360,230 \
  --set 0x51=262 --set 0x54=275 --set 0x3B=100 --set 0x19=0
# Heading 180, both needles on ADF behind the aircraft.
scene rmi-adf-behind --frames 2 --click zanth_rmi:150,230 --set 0x51=180 --set 0x27=170
