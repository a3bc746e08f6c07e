#!/bin/sh
# Plays a level of the pack through qz-headless and checks that the game is reproducible:
# the same play gives the same bytes, another seed another refill, a saved replay plays
# back to the same world, and a world saved halfway carries on to the same end.
set -eu
tool="$1"
pack="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cat > "$dir/script.txt" <<'SCRIPT'
@tick 40
touch 0 8
touch 1 8
release
@tick 100
touch 2 8
touch 3 8
touch 4 8
release
@tick 200
touch 4 7
touch 4 8
release
SCRIPT
play() { "$tool" play --pack "$pack" --level 3 --script "$dir/script.txt" --ticks 300 "$@"; }
fail() { echo "selftest: $1" >&2; exit 1; }

play --seed 5 > "$dir/a.json"
play --seed 5 > "$dir/b.json"
cmp -s "$dir/a.json" "$dir/b.json" || fail "the same play gave different worlds"
play --seed 6 > "$dir/c.json"
cmp -s "$dir/a.json" "$dir/c.json" && fail "another seed gave the same world"

play --seed 5 --save-replay "$dir/replay.json" > /dev/null
"$tool" replay "$dir/replay.json" > "$dir/replayed.json" 2> /dev/null
cmp -s "$dir/a.json" "$dir/replayed.json" || fail "the replay ended in another world"

play --seed 5 --save-world "$dir/world.json" --at-tick 150 > /dev/null
"$tool" play --world "$dir/world.json" --script "$dir/script.txt" --ticks 300 > "$dir/resumed.json"
cmp -s "$dir/a.json" "$dir/resumed.json" || fail "the carried-on world ended in another world"

[ "$("$tool" check-pack "$pack")" -gt 0 ] || fail "check-pack read no levels"
echo '{"levels":[]}' > "$dir/empty.json"
if "$tool" check-pack "$dir/empty.json" > "$dir/why.txt"; then fail "an empty pack was accepted"; fi
[ "$(cat "$dir/why.txt")" = "no levels" ] || fail "an empty pack gave another error"
echo "selftest: ok"
