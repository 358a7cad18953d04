# Radio altimeter scenes for tools/previews. Token 0x49 is the altitude in
# metres, 0x02 the ground elevation in metres x 256; the click at (20, 80)
# switches the set on. The decision height is the bench's 200 feet.
# Switched off: the OFF flag over the window, the tape at 5 feet.
scene rad_alt-off --set 0x49=300 --set 0x02=0
# Approaching the decision height: 300 feet, the pointer stopped 100 above.
scene rad_alt-300ft --click zanth_rad_alt:20,80 --frames 2 --set 0x49=91.44 --set 0x02=0
# At the decision height: the pointer at the index.
scene rad_alt-200ft --click zanth_rad_alt:20,80 --frames 2 --set 0x49=60.96 --set 0x02=0
# 50 feet below it: the pointer 50 above the index, on the 200 mark.
scene rad_alt-150ft --click zanth_rad_alt:20,80 --frames 2 --set 0x49=45.72 --set 0x02=0
# Flaring at 20 feet.
scene rad_alt-20ft --click zanth_rad_alt:20,80 --frames 2 --set 0x49=6.096 --set 0x02=0
# 656 feet over ground at 1000 m: 1200 m above sea level.
scene rad_alt-high-ground --click zanth_rad_alt:20,80 --frames 2 --set 0x49=1200 --set 0x02=256000
# Above the tape's range: the blue band over the index.
scene rad_alt-above-range --click zanth_rad_alt:20,80 --frames 2 --set 0x49=1500 --set 0x02=0
