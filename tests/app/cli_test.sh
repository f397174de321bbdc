#!/usr/bin/env bash
# The Linux program's command line: help, version, and clear errors with non-zero status.
set -u
korvane="$1"
failures=0
expect() {  # expect STATUS PATTERN -- ARGS...
  local status="$1" pattern="$2"; shift 3
  local output
  output=$("$korvane" "$@" 2>&1); local actual=$?
  if [ "$actual" != "$status" ] || ! grep -q -- "$pattern" <<<"$output"; then
    echo "FAIL: korvane $* -> status $actual, output: $output"
    failures=$((failures + 1))
  fi
}
expect 0 "/sverhtml FILE" -- --help
for switch in /stext /stab /stabular /scomma /shtml /sverhtml /sxml /sort /nosort /nosaveload /savelangfile /deleteregkey /source /user /cfg; do
  "$korvane" --help | grep -q -- "$switch" || { echo "FAIL: --help does not document $switch"; failures=$((failures + 1)); }
done
expect 0 "korvane [0-9]" -- --version
expect 2 "unknown switch '/bogus'" -- /bogus
expect 2 "unknown switch '/frobnicate'" -- --frobnicate
expect 2 "/stext needs a value" -- /source /tmp /stext
expect 2 "nothing to do" -- /source /tmp
expect 2 "/source DIR is needed" -- --stext out.txt
expect 2 "unexpected argument 'stray'" -- stray
expect 1 "not a folder" -- /source /nonexistent/image /stext out.txt
expect 1 "no Windows folder" -- /source / /stext /dev/null
image=$(mktemp -d)
mkdir -p "$image/Windows"
expect 1 "failed" -- /source "$image" /cfg "$image/k.cfg" /stext /dev/full  # a full disk fails the export
# A tree without hives: one line per missing hive says what is skipped or guessed.
said=$("$korvane" /source "$image" /cfg "$image/k.cfg" /stext "$image/out.txt" 2>&1 >/dev/null)
for notice in "no SYSTEM hive: times are shown in UTC" "no SOFTWARE hive: .*Windows version is taken as 10.0" \
    "no NTUSER.DAT"; do
  [ "$(grep -c -- "$notice" <<<"$said")" = 1 ] || { echo "FAIL: not said once: $notice in: $said"; failures=$((failures + 1)); }
done
rm -rf "$image"
expect 0 "" -- /deleteregkey
[ "$failures" -eq 0 ] && echo "all command-line checks passed"
exit "$failures"
