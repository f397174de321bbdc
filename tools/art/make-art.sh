#!/usr/bin/env bash
# Draws the program's artwork with ImageMagick and writes it into res/: the application icon
# (101), the hand cursor (103), the toolbar strip (109) and the header sort marks (133, 134).
# The outputs are committed; run this again only after changing a drawing.
# The toolbar strip is drawn on magenta (255,0,255), which the program makes the button face.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
res="$here/../../res"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
key='#FF00FF'

tile() {  # tile NAME DRAW-ARGS...: one 16x16 toolbar image on the transparent colour
  local name="$1"; shift
  convert -size 16x16 "xc:$key" +antialias "$@" "BMP3:$work/$name.bmp"
}

# Save: a floppy disk.
tile save -fill '#1F4E9A' -stroke '#0E2A5C' -draw 'rectangle 1,1 14,14' \
  -stroke none -fill '#FFFFFF' -draw 'rectangle 4,2 11,7' \
  -fill '#9AA4B0' -draw 'rectangle 5,10 10,14' -fill '#1F4E9A' -draw 'rectangle 6,11 7,13'
# Refresh: a green circular arrow.
tile refresh -fill none -stroke '#1E8A2E' -strokewidth 2 -draw 'arc 2,2 13,13 300,210' \
  -stroke none -fill '#1E8A2E' -draw 'polygon 9,0 15,4 9,7'
# Copy: two overlapping pages.
tile copy -fill '#FFFFFF' -stroke '#4A4A4A' -draw 'rectangle 1,1 9,11' \
  -draw 'rectangle 6,4 14,14' -stroke '#7A8FB8' -draw 'line 8,7 12,7' -draw 'line 8,9 12,9' -draw 'line 8,11 12,11'
# Properties: a record card with a blue heading and lines.
tile properties -fill '#FFFFFF' -stroke '#4A4A4A' -draw 'rectangle 1,2 14,13' \
  -stroke none -fill '#2F6FD0' -draw 'rectangle 2,3 13,5' \
  -stroke '#4A4A4A' -draw 'line 3,8 5,8' -draw 'line 7,8 12,8' -draw 'line 3,10 5,10' -draw 'line 7,10 11,10'
# Find: a magnifying glass.
tile find -fill '#DCEBFA' -stroke '#2B3A55' -strokewidth 2 -draw 'circle 6,6 6,2' \
  -stroke '#6B4A1E' -strokewidth 3 -draw 'line 10,10 14,14'
# Exit: a door with a red arrow leaving it.
tile exit -fill '#8A5A2B' -stroke '#4A2F14' -draw 'rectangle 2,1 9,14' \
  -stroke none -fill '#E0C060' -draw 'point 7,8' \
  -fill '#C62828' -draw 'rectangle 9,7 12,8' -draw 'polygon 12,4 15,7 15,8 12,11'

# The strip, by image number: 0 Find, 1 Save, 2 Copy, 3 Properties, 4 Exit, 5 Refresh.
convert "$work/find.bmp" "$work/save.bmp" "$work/copy.bmp" "$work/properties.bmp" \
  "$work/exit.bmp" "$work/refresh.bmp" +append -type truecolor "BMP3:$res/toolbar.bmp"

# Sort marks for the header: an upward and a downward grey triangle.
# The sort marks are drawn on light grey, which loading maps to the button face and the
# header's image list then leaves out.
convert -size 16x16 "xc:#C0C0C0" +antialias -fill '#6E6E6E' -draw 'polygon 4,10 11,10 7.5,5' \
  -type truecolor "BMP3:$res/sort-up.bmp"
convert -size 16x16 "xc:#C0C0C0" +antialias -fill '#6E6E6E' -draw 'polygon 4,6 11,6 7.5,11' \
  -type truecolor "BMP3:$res/sort-down.bmp"

# The icon: a clock face on a blue rounded tile with a timeline underneath.
convert -size 256x256 xc:none \
  -fill '#1F4E9A' -draw 'roundrectangle 8,8 247,247 40,40' \
  -fill '#FFFFFF' -stroke '#0E2A5C' -strokewidth 10 -draw 'circle 128,112 128,40' \
  -stroke '#0E2A5C' -strokewidth 14 -draw 'line 128,112 128,62' -draw 'line 128,112 166,130' \
  -stroke none -fill '#F2B134' -draw 'rectangle 40,202 216,218' \
  -fill '#FFFFFF' -draw 'circle 72,210 72,224' -draw 'circle 128,210 128,224' -draw 'circle 184,210 184,224' \
  "$work/icon-256.png"
for size in 16 32 48; do convert "$work/icon-256.png" -resize ${size}x${size} "$work/icon-$size.png"; done
convert "$work/icon-16.png" "$work/icon-32.png" "$work/icon-48.png" "$res/korvane.ico"

# The hand cursor: a pointing hand, 32x32, hot spot at the finger tip (10,1).
convert -size 32x32 xc:none +antialias -fill '#FFFFFF' -stroke '#000000' -strokewidth 1 \
  -draw 'roundrectangle 8,1 12,16 2,2' \
  -draw 'roundrectangle 12,9 16,18 2,2' -draw 'roundrectangle 16,10 20,19 2,2' -draw 'roundrectangle 20,11 24,20 2,2' \
  -draw 'polygon 8,14 4,12 2,14 8,24 8,30 23,30 25,20 24,16 8,16' \
  -stroke none -draw 'rectangle 9,15 23,22' \
  "$work/hand.png"
convert "$work/hand.png" "ICO:$work/hand.ico"
# An icon file becomes a cursor file: type 2, and each entry's planes/bit count become the hot spot.
python3 - "$work/hand.ico" "$res/hand.cur" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<H', data, 2, 2)
count = struct.unpack_from('<H', data, 4)[0]
for i in range(count):
    struct.pack_into('<HH', data, 6 + 16 * i + 4, 10, 1)
open(sys.argv[2], 'wb').write(data)
PY
echo "artwork written to $res"
