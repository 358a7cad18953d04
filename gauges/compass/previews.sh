# Standby compass scenes for tools/previews: N, E, S and W under the line,
# and a heading in between.
for heading in 0 45 90 180 270; do
  scene "compass-heading-$heading" --set 0x53=$heading
done
