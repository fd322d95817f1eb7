#!/bin/sh
# merako-screenshots: every page pictured is success; a page whose picture cannot be written
# (a folder stands where its file would go) fails the run and is named, the others still written.
set -u
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "screenshots_test: $*" >&2; exit 1; }

"$bin" "$dir/all" >/dev/null || fail "a run with every picture written exited $?"
[ "$(ls "$dir/all" | wc -l)" -eq 12 ] || fail "$(ls "$dir/all" | wc -l) pictures, not 12"

mkdir -p "$dir/blocked/03-i2c.png"
"$bin" "$dir/blocked" >/dev/null 2>"$dir/err"
status=$?
[ "$status" -eq 1 ] || fail "a run with a picture not written exited $status, not 1"
grep -q "cannot write .*03-i2c.png" "$dir/err" || fail "the missing picture is not named: $(cat "$dir/err")"
[ -f "$dir/blocked/04-spi.png" ] || fail "the pages after the failed one were not pictured"
