#!/bin/sh
# Every module in a directory compares floating-point values only with
# quiet instructions: a signalling comparison (comisd, the ordered cmpsd
# predicates, x87 fcom) or a minimum/maximum (minsd, maxsd) raises the
# invalid-operation exception on a quiet NaN, which traps in a host that
# unmasks it. The modules are found when the test runs, so a new gauge is
# checked by being built.
#   quiet_compares.sh <module dir> <objdump>
set -u
dir=$1
objdump=$2
signalling='[[:space:]](comis[sd]|min[sp][sd]|max[sp][sd]|cmpn?(lt|le)[sp][sd]|fcomi?p*|ficomp?)([[:space:]]|$)'
found=0
failed=0
for module in "$dir"/*.gau; do
    [ -e "$module" ] || continue
    found=$((found + 1))
    hits=$("$objdump" -d -j .text "$module" | grep -E "$signalling")
    if [ -n "$hits" ]; then
        echo "$(basename "$module"): signalling comparisons in its code:"
        echo "$hits" | head -20
        failed=1
    fi
done
if [ "$found" -eq 0 ]; then
    echo "no modules in $dir"
    exit 1
fi
echo "$found modules checked"
exit $failed
