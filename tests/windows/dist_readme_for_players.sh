#!/usr/bin/env bash
# README.txt in the archive is the README's part for players and nothing more: none of the
# headings of the part after it (for people who build Quorvel from its source), and no command
# of the source tree (make and its targets, cmake, ctest), which the zip does not have. Where
# the part ends is the line tools/make-dist cuts at (its PLAYER_PART_END), the headings come
# from the README and the targets from the Makefile, so a new section or target is covered
# without a change here.
#   dist_readme_for_players.sh SOURCE_DIR VERSION DIST_DIR
set -uo pipefail
source_dir=$1 version=$2 dist=$3
zip=$dist/quorvel-$version-win64.zip
passed=0 failed=0
check() {  # DESCRIPTION COMMAND...: one row
    local description=$1
    shift
    if "$@"; then passed=$((passed + 1)); else echo "FAILED: $description"; failed=$((failed + 1)); fi
}

# README.txt as a person reads it: without the byte-order mark and the carriage returns.
text=$(unzip -p "$zip" README.txt | sed '1s/^\xef\xbb\xbf//' | tr -d '\r') ||
    { echo "no README.txt in $zip"; exit 1; }
# The headings after the cut, as make-dist writes a heading's title (no marks, no backticks).
headings=$(python3 - "$source_dir" <<'PY'
import os, sys, types
source = sys.argv[1]
# make-dist's own cut and heading text, loaded as a module (its file name has no .py).
path = os.path.join(source, "tools/make-dist")
make_dist = types.ModuleType("make_dist")
exec(compile(open(path, encoding="utf-8").read(), path, "exec"), make_dist.__dict__)
lines = open(os.path.join(source, "README.md"), encoding="utf-8").read().split("\n")
ends = [i for i, line in enumerate(lines) if line.strip() == make_dist.PLAYER_PART_END]
if len(ends) != 1:
    sys.exit(f"README.md holds the line where the player's part ends {len(ends)} times, not once")
for line in lines[ends[0]:]:
    if line.startswith("#"):
        print(make_dist.inline_text(line.lstrip("# ")).strip())
PY
) || exit 1
targets=$(sed -n 's/^\.PHONY: *//p' "$source_dir/Makefile" | tr ' ' '|')

# Preconditions, so that no row passes for want of something to look for.
check "README.md has headings after the player's part (found $(wc -l <<<"$headings"))" \
    test "$(wc -l <<<"$headings")" -ge 5
names_targets() { [[ "|$targets|" == *"|test|"* && "|$targets|" == *"|dist|"* ]]; }
check "the Makefile's .PHONY names its targets, test and dist among them" names_targets
check "README.txt holds the player's part (its first-start section)" grep -qx 'First start' <<<"$text"

engineers_headings() {
    local heading found=0
    while IFS= read -r heading; do
        if grep -qxF "$heading" <<<"$text"; then
            echo "README.txt holds the heading '$heading'"
            found=1
        fi
    done <<<"$headings"
    [ $found = 0 ]
}
check "README.txt holds no heading of the part for people who build Quorvel" engineers_headings
commands_of_the_source() {
    ! grep -nE "(^|[^[:alnum:]_-])make( +($targets))+([^[:alnum:]_-]|$)|^[[:space:]]*make[[:space:]]*$|(^|[^[:alnum:]_-])(cmake|ctest)([^[:alnum:]_-]|$)" \
        <<<"$text"
}
check "README.txt names no make, cmake or ctest command" commands_of_the_source

echo "$passed passed, $failed failed"
[ $failed = 0 ]
