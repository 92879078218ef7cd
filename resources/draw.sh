#!/usr/bin/env bash
# Draws the program's icon and the About window's logo with ImageMagick and the DejaVu fonts
# (Debian: imagemagick, fonts-dejavu-core, python3). The generated files are committed; run this again
# only after changing a drawing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# No time stamps in the PNGs, so drawing twice gives the same bytes.
png=(-define png:exclude-chunks=date,time,tIME +set date:create +set date:modify)

# The icon: a memory module (green board, black chips, gold contacts). The drawing is one list
# of rectangles on a 48-pixel grid (colour, then left, top, right, bottom, inclusive): the
# scalable SVG takes it as it is, and the 48, 64, 128 and 256 pixel icons each scale it to
# their own pixels, so every size stays sharp. The 16 and 32 pixel ones are the same drawing
# fitted by hand to their few pixels, where rounding would merge the contacts.
board='#0d3b12' face='#2e8b3a' chip='#1a1a1a' chiptop='#5a5a5a' pin='#c9a227'
module="$board 2 11 45 34
$face 3 12 44 33
$chip 6 15 15 29
$chip 19 15 28 29
$chip 32 15 41 29
$chiptop 6 15 15 16
$chiptop 19 15 28 16
$chiptop 32 15 41 16
$(for x in 5 10 15 20 26 31 36 41; do echo "$pin $x 35 $((x + 2)) 41"; done)"
# draw_at SIZE: the drawing as ImageMagick draw primitives at SIZE pixels.
draw_at() {
  awk -v s="$1" '{
    x1 = int($2 * s / 48 + 0.5); y1 = int($3 * s / 48 + 0.5)
    x2 = int(($4 + 1) * s / 48 + 0.5) - 1; y2 = int(($5 + 1) * s / 48 + 0.5) - 1
    printf "fill %s rectangle %d,%d %d,%d ", $1, x1, y1, x2, y2
  }' <<<"$module"
}
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">'
  awk '{ printf "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n",
         $2, $3, $4 - $2 + 1, $5 - $3 + 1, $1 }' <<<"$module"
  echo '</svg>'
} >icon.svg
icon32="fill $board rectangle 1,8 30,23  fill $face rectangle 2,9 29,22
  fill $chip rectangle 4,11 9,20 rectangle 13,11 18,20 rectangle 22,11 27,20
  fill $chiptop rectangle 4,11 9,11 rectangle 13,11 18,11 rectangle 22,11 27,11
  fill $pin rectangle 3,24 4,28 rectangle 7,24 8,28 rectangle 11,24 12,28 rectangle 19,24 20,28
            rectangle 23,24 24,28 rectangle 27,24 28,28"
icon16="fill $board rectangle 0,4 15,11  fill $face rectangle 1,5 14,10
  fill $chip rectangle 2,6 4,9 rectangle 7,6 8,9 rectangle 11,6 13,9
  fill $pin rectangle 1,12 2,14 rectangle 4,12 5,14 rectangle 10,12 11,14 rectangle 13,12 14,14"
for size in 16 32 48 64 128 256; do
  var=icon$size
  drawing=${!var:-$(draw_at $size)}
  convert -size ${size}x${size} xc:none +antialias -draw "$drawing" "${png[@]}" "icon-$size.png"
done
# 256 colours (8 bits per pixel) in each image; transparency goes in the icon's mask.
/usr/bin/python3 ico8.py ozmirel.ico icon-48.png icon-32.png icon-16.png

# The logo: the name in large blue letters with a dark outline, the version on a soft grey
# plate, on white; 198 x 152 pixels, 24-bit, and the same drawing at 1.5 and 2 times that for
# denser screens (logo-150, logo-200), each drawn at its own size rather than scaled, so that
# the letters stay sharp.
name=Ozmirel
# The version as the top CMakeLists.txt sets it (1.3beta): run this again after changing it there.
version=$(sed -nE 's/^project\(Ozmirel VERSION ([0-9.]+).*/\1/p' ../CMakeLists.txt)
version+=$(sed -nE 's/^  set\(OZM_VERSION_SUFFIX (.*)\)$/\1/p' ../CMakeLists.txt)
# logo PERCENT FILE: the drawing at PERCENT of its size; each figure is given at 100.
logo() {
  local k=$1 out=$2
  px() { awk -v v="$1" -v k="$k" 'BEGIN { printf "%g", v * k / 100 }'; }
  local w h
  w=$(awk -v k="$k" 'BEGIN { printf "%d", int(198 * k / 100 + 0.5) }')
  h=$(awk -v k="$k" 'BEGIN { printf "%d", int(152 * k / 100 + 0.5) }')
  local text=(-font "$font" -pointsize "$(px 41)" -gravity north)
  convert -size "${w}x$h" xc:'#0a2ea6' \( -size "${w}x$(px 46)" gradient:'#6a98ff'-'#0a2ea6' \) \
    -geometry "+0+$(px 36)" -composite "$tmp/fill.png"
  convert -size "${w}x$h" xc:black "${text[@]}" -fill white -annotate "+0+$(px 34)" "$name" "$tmp/mask.png"
  convert -size "${w}x$h" xc:none "${text[@]}" -fill none -stroke '#0a1540' -strokewidth "$(px 2)" \
    -annotate "+0+$(px 34)" "$name" "$tmp/outline.png"
  convert -size "${w}x$h" xc:white "$tmp/fill.png" "$tmp/mask.png" -composite "$tmp/outline.png" -composite \
    -stroke '#a0a0a0' -strokewidth "$(px 1)" -fill '#dedede' \
    -draw "roundrectangle $(px 49),$(px 102) $(px 149),$(px 130) $(px 7),$(px 7)" \
    -stroke none -fill '#3c3c3c' -font "$font" -pointsize "$(px 17)" -gravity north \
    -annotate "+0+$(px 104)" "$version" \
    -alpha off -depth 8 -type TrueColor "${png[@]}" "$tmp/logo.png"
  cp "$tmp/logo.png" "$out.png"
  convert "$out.png" -alpha off -type TrueColor "BMP3:$out.bmp"
}
logo 100 logo
logo 150 logo-150
logo 200 logo-200
