# Marker and yaw-damper lights scenes for tools/previews: token 0x162 is the
# marker (1 outer, blue; 2 middle, amber; 3 inner, white); the YD OFF pair
# lights from 250 on 0x3D while 0x72 is 0.
scene omi-outer-marker --set 0x162=1 --set 0x3D=140 --set 0x72=1
scene omi-middle-marker --set 0x162=2 --set 0x3D=140 --set 0x72=1
scene omi-inner-marker --set 0x162=3 --set 0x3D=140 --set 0x72=1
scene omi-yaw-damper-off --set 0x162=0 --set 0x3D=260 --set 0x72=0
