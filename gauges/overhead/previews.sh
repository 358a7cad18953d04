# Overhead panel scenes for tools/previews: the panel-light knob turned on,
# and the taxi and beacon switches flipped with the landing lights on.
scene overhead-knob-on --click zanth_overhead:30,25
scene overhead-switches --click zanth_overhead:220,30 --click zanth_overhead:410,30 --set 0x0E=1
