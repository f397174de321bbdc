#!/usr/bin/env bash
# Two builds of korvane over the demonstration installation, every export compared byte for
# byte (files, standard output, standard error, exit status): each format under each saved
# encoding and under a saved column layout (reordered, one column hidden, GMT times, the quick
# filter on), with /sort by names and positions, /nosort, /user *, /sources over two hosts,
# standard output, /codepage 1252, an unknown /sort column and a full disk. For a change that
# must not change what is written.
# usage: tools/compare-exports.sh BEFORE_KORVANE AFTER_KORVANE DEMO_IMAGE_WRITER [WORK_DIR]
set -u
before="$1"; after="$2"; writer="$3"; work="${4:-$(mktemp -d)}"
rm -rf "$work"; mkdir -p "$work/hosts"
"$writer" "$work/hosts/DEMO-ONE" >/dev/null
demo="$work/hosts/DEMO-ONE"
cp -a "$demo" "$work/hosts/DEMO-TWO"
: >"$work/plain.cfg"
for e in 1 2 3; do printf '[General]\r\nSaveFileEncoeding=%s\r\n' "$e" >"$work/enc$e.cfg"; done
printf '[General]\r\nColumns=78 00 01 00 96 00 00 00 00 00 02 00 FA 00 03 00 96 00 04 00 78 00 05 00\r\nSort=4099\r\nShowTimeInGMT=1\r\nUseQuickFilter=1\r\nQuickFilterString=exe\r\n' >"$work/layout.cfg"
same=0; differ=0
run() {  # run NAME ARGS... (@OUT@ stands for the output file)
  local name="$1"; shift
  local side bin x ok=1
  for side in before after; do
    bin="$before"; [ $side = after ] && bin="$after"
    local args=("$@")
    args=("${args[@]//@OUT@/$work/$side.$name}")
    "$bin" "${args[@]}" >"$work/$side.$name.stdout" 2>"$work/$side.$name.stderr"
    echo $? >"$work/$side.$name.status"
  done
  for x in "" .stdout .stderr .status; do
    [ -e "$work/before.$name$x" ] || continue
    cmp -s "$work/before.$name$x" "$work/after.$name$x" || ok=0
  done
  if [ $ok = 1 ]; then same=$((same + 1)); else differ=$((differ + 1)); echo "DIFFERS: $name"; fi
}
for f in stext stab stabular scomma shtml sverhtml sxml sjsonl stimesketch; do
  for cfg in plain enc1 enc2 enc3 layout; do
    run "$f.$cfg" /source "$demo" /cfg "$work/$cfg.cfg" /$f @OUT@
  done
  run "$f.sort" /source "$demo" /cfg "$work/plain.cfg" /$f @OUT@ /sort "~Action Time" /sort Filename
  run "$f.sortpos" /source "$demo" /cfg "$work/layout.cfg" /$f @OUT@ /sort 2 /sort "~0"
  run "$f.nosort" /source "$demo" /cfg "$work/plain.cfg" /$f @OUT@ /nosort
  run "$f.users" /source "$demo" /cfg "$work/plain.cfg" /user '*' /$f @OUT@ /sort User
  run "$f.sources" /sources "$work/hosts" /cfg "$work/plain.cfg" /$f @OUT@ /sort Host /sort "~Action Time"
  run "$f.stdout" /source "$demo" /cfg "$work/plain.cfg" /$f ""
done
run scomma.cp1252 /source "$demo" /cfg "$work/plain.cfg" /scomma @OUT@ /codepage 1252
run sxml.cp1252 /source "$demo" /cfg "$work/enc1.cfg" /sxml @OUT@ /codepage 1252
run badsort /source "$demo" /cfg "$work/plain.cfg" /stext @OUT@ /sort Bogus
run fulldisk /source "$demo" /cfg "$work/plain.cfg" /stext /dev/full
echo "runs with the same output: $same, differing: $differ (in $work)"
[ $differ = 0 ]
