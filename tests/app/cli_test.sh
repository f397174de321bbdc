#!/usr/bin/env bash
# The Linux program's command line: help, version, clear errors with non-zero status, and the
# analyst's runs over the demonstration installation (and over a tree of real files when the
# corpus is there): names outside Windows-1252, every user, many hosts, timelines for
# Timesketch.
# usage: cli_test.sh KORVANE [DEMO_IMAGE_WRITER [CORPUS]]
set -u
korvane="$1"
demo_image="${2:-}"
corpus="${KORVANE_CORPUS:-${3:-}}"
here=$(cd "$(dirname "$0")" && pwd)
check=(/usr/bin/python3 "$here/timesketch_check.py")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() {  # expect STATUS PATTERN -- ARGS...
  local status="$1" pattern="$2"; shift 3
  local output
  output=$("$korvane" "$@" 2>&1); local actual=$?
  if [ "$actual" != "$status" ] || ! grep -q -- "$pattern" <<<"$output"; then
    fail "korvane $* -> status $actual, output: $output"
  fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect 0 "/sverhtml FILE" -- --help
for switch in /stext /stab /stabular /scomma /shtml /sverhtml /sxml /sjsonl /stimesketch /sort /nosort /nosaveload \
    /savelangfile /deleteregkey /source /sources /user /all-users /cfg /codepage SaveFileEncoeding timestamp_desc; do
  "$korvane" --help | grep -q -- "$switch" || fail "--help does not document $switch"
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

# Values that cannot apply: status 2 and nothing written.
image="$work/bare"
mkdir -p "$image/Windows"
expect 1 "failed" -- /source "$image" /cfg "$work/k.cfg" /stext /dev/full  # a full disk fails the export
# A tree without hives: one line per missing hive says what is skipped or guessed.
said=$("$korvane" /source "$image" /cfg "$work/k.cfg" /stext "$work/notices.txt" 2>&1 >/dev/null)
for notice in "no SYSTEM hive: times are shown in UTC" "no SOFTWARE hive: .*Windows version is taken as 10.0" \
    "no NTUSER.DAT"; do
  [ "$(grep -c -- "$notice" <<<"$said")" = 1 ] || fail "not said once: $notice in: $said"
done
rm -f "$work/notices.txt"
expect 2 "/sort 'Bogus' names no column" -- /source "$image" /cfg "$work/k.cfg" /stext "$work/x.txt" /sort Bogus
expect 2 "/sort '~9' names no column" -- /source "$image" /cfg "$work/k.cfg" /stext "$work/x.txt" /sort "~9"
expect 2 "/sort '' names no column" -- /source "$image" /cfg "$work/k.cfg" /stext "$work/x.txt" /sort ""
expect 2 "/sort 'User' names no column" -- /source "$image" /cfg "$work/k.cfg" /stext "$work/x.txt" /sort User
expect 2 "/codepage '99999' is not" -- /source "$image" /cfg "$work/k.cfg" /scomma "$work/x.csv" /codepage 99999
expect 2 "/codepage 'latin' is not" -- /source "$image" /cfg "$work/k.cfg" /scomma "$work/x.csv" /codepage latin
expect 2 "/source and /sources" -- /source "$image" /sources "$work" /stext "$work/x.txt"
expect 2 "cannot apply to /sources" -- /sources "$work" /user alice /stext "$work/x.txt"
expect 2 "cannot both be given" -- /source "$image" /user alice --all-users /stext "$work/x.txt"
[ -e "$work/x.txt" ] || [ -e "$work/x.csv" ] && fail "a rejected command line wrote a file"
expect 0 "" -- /source "$image" /cfg "$work/k.cfg" /stext "$work/x.txt" /sort "time"  # a part of a title
expect 1 "no Windows installation in any subfolder" -- /sources "$work/bare" /stext "$work/x.txt"
expect 0 "" -- /deleteregkey

if [ -z "$demo_image" ]; then
  echo "skipped the runs over the demonstration installation (no writer given)"
else
  demo="$work/hosts/DEMO-ONE"
  "$demo_image" "$demo" >/dev/null
  # A crash dump whose name is Hebrew: its path is a row's "Full Path".
  dump=$(ls "$demo/Windows/Minidump" | head -n 1)
  cp -p "$demo/Windows/Minidump/$dump" "$demo/Windows/Minidump/תמונה.dmp"

  # The default comma-delimited export is UTF-8 on Linux (in the C locale as in a UTF-8 one),
  # without a byte-order mark; /codepage 1252 writes Windows-1252 as the Windows program does.
  for locale in C C.UTF-8; do
    LC_ALL=$locale "$korvane" /source "$demo" /cfg "$work/k.cfg" /scomma "$work/default.csv" 2>/dev/null ||
      fail "default export under LC_ALL=$locale"
    grep -qi "Minidump\\\\תמונה.dmp" "$work/default.csv" || fail "the Hebrew name is lost under LC_ALL=$locale"
    [ "$(head -c 3 "$work/default.csv" | od -An -tx1 | tr -d ' ')" != "efbbbf" ] || fail "default CSV has a byte-order mark"
  done
  "$korvane" /source "$demo" /cfg "$work/k.cfg" /scomma "$work/1252.csv" /codepage 1252 2>/dev/null
  grep -qi 'Minidump\\?????.dmp' "$work/1252.csv" || fail "/codepage 1252 does not write '?' for Hebrew"
  iconv -f WINDOWS-1252 -t UTF-8 "$work/1252.csv" >/dev/null || fail "/codepage 1252 output is not Windows-1252"

  # Timelines for Timesketch: every record has its required fields, in both forms.
  "$korvane" /source "$demo" /cfg "$work/k.cfg" /sjsonl "$work/demo.jsonl" 2>/dev/null || fail "/sjsonl over the demo"
  "${check[@]}" "$work/demo.jsonl" --expect-field host --min-rows 30 || fail "demo JSON Lines"
  grep -q '"host":"DEMO-ONE"' "$work/demo.jsonl" || fail "the folder name is not the demo's host"
  grep -q 'תמונה.dmp' "$work/demo.jsonl" || fail "the Hebrew name is lost in JSON Lines"
  "$korvane" /source "$demo" /cfg "$work/k.cfg" /stimesketch "$work/demo.csv" 2>/dev/null || fail "/stimesketch"
  "${check[@]}" "$work/demo.csv" --csv --min-rows 30 || fail "demo timeline CSV"
  [ "$(wc -l <"$work/demo.jsonl")" -eq "$(($(wc -l <"$work/demo.csv") - 1))" ] || fail "JSON Lines and CSV differ in rows"
  # Standard output, as a pipe into another tool would take it.
  "$korvane" /source "$demo" /cfg "$work/k.cfg" /sjsonl "" 2>/dev/null | head -n 1 |
    /usr/bin/python3 -c 'import json,sys; json.loads(sys.stdin.readline())' || fail "/sjsonl to standard output"

  # Two hosts in one timeline; the second one a copy under another folder name.
  cp -a "$demo" "$work/hosts/DEMO-TWO"
  mkdir -p "$work/hosts/not-a-host"
  "$korvane" /sources "$work/hosts" /cfg "$work/k.cfg" /sjsonl "$work/hosts.jsonl" 2>/dev/null || fail "/sources"
  "${check[@]}" "$work/hosts.jsonl" --expect-field host || fail "hosts JSON Lines"
  for host in DEMO-ONE DEMO-TWO; do
    grep -q "\"host\":\"$host\"" "$work/hosts.jsonl" || fail "/sources lacks host $host"
  done
  [ "$(wc -l <"$work/hosts.jsonl")" -eq "$((2 * $(wc -l <"$work/demo.jsonl")))" ] || fail "/sources rows are not both hosts' rows"
  "$korvane" /sources "$work/hosts" /cfg "$work/k.cfg" /scomma "$work/hosts.csv" /sort Host /sort "~Action Time" 2>/dev/null
  head -n 1 "$work/hosts.csv" | grep -q "File Extension,Host" || fail "/sources has no Host column"
  "$korvane" /source "$demo" /cfg "$work/k.cfg" /scomma "$work/one.csv" 2>/dev/null
  head -n 1 "$work/one.csv" | grep -q "Host\|User" && fail "one installation shows a Host or User column"

  # Every user: the demo's one profile and a second one.
  mkdir -p "$demo/Users/bob"
  cp "$demo/Users/alice/NTUSER.DAT" "$demo/Users/bob/NTUSER.DAT"
  "$korvane" /source "$demo" /cfg "$work/k.cfg" /user '*' /sjsonl "$work/users.jsonl" 2>/dev/null || fail "/user *"
  "${check[@]}" "$work/users.jsonl" --expect-field user --expect-field host || fail "users JSON Lines"
  for user in alice bob; do
    grep -q "\"user\":\"$user\"" "$work/users.jsonl" || fail "/user * lacks user $user"
  done
  "$korvane" /source "$demo" /cfg "$work/k.cfg" --all-users /stab "$work/users.txt" 2>/dev/null
  iconv -f UTF-16 -t UTF-8 "$work/users.txt" | head -n 1 | grep -q "File Extension	User	" || fail "--all-users has no User column"
fi

if [ -z "$corpus" ] || [ ! -d "$corpus" ]; then
  echo "skipped the real-file tree: no corpus (set KORVANE_CORPUS)"
else
  # A tree of real files: a System and a Security log, Prefetch files, two users' hives and
  # the SYSTEM hive that names the computer.
  tree="$work/real/HOST"
  mkdir -p "$tree/Windows/System32/winevt/Logs" "$tree/Windows/System32/config" "$tree/Windows/Prefetch" \
    "$tree/Users/alice" "$tree/Users/bob"
  cp "$corpus/evtx/log2timeline__plaso/evtx/System.evtx" "$tree/Windows/System32/winevt/Logs/System.evtx"
  cp "$corpus/evtx/omerbenamram__evtx/security.evtx" "$tree/Windows/System32/winevt/Logs/Security.evtx"
  cp "$corpus"/prefetch/EricZimmerman__Prefetch/Win7/*.pf "$tree/Windows/Prefetch/"
  cp "$corpus/registry/log2timeline__plaso/NTUSER-WIN7.DAT" "$tree/Users/alice/NTUSER.DAT"
  cp "$corpus/registry/log2timeline__plaso/NTUSER.DAT" "$tree/Users/bob/NTUSER.DAT"
  xz -dc "$corpus/registry/mkorman90__regipy/SYSTEM.xz" >"$tree/Windows/System32/config/SYSTEM"
  "$korvane" /source "$tree" /cfg "$work/k.cfg" /user '*' /sjsonl "$work/real.jsonl" 2>/dev/null || fail "/sjsonl over real files"
  "${check[@]}" "$work/real.jsonl" --expect-field user --expect-field host --min-rows 100 || fail "real JSON Lines"
  computer=$(/usr/bin/python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())["host"])' "$work/real.jsonl")
  [ "$computer" != "HOST" ] || fail "the computer name of the SYSTEM hive is not the host"
  echo "real tree: host $computer"
fi

[ "$failures" -eq 0 ] && echo "all command-line checks passed"
exit "$failures"
