#!/usr/bin/env bash
# Draws the sample bank's pictures: simplified Italian road signs, 200x150 px, baseline JPEG.
# The .jpg files are committed, so building the bank needs no ImageMagick; run this again only
# to change a picture. Needs ImageMagick's convert and the DejaVu fonts (fonts-dejavu-core).
#
# Every sign is drawn on a white 200x150 canvas from plain shapes; colours are close to the
# official ones (red #c8102e, blue #0055a4, yellow #f7c600). Quality 80 keeps each file far
# below the database's limit of 16384 bytes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

font="$(fc-match -f '%{file}' 'DejaVu Sans:bold')"
red='#c8102e'
blue='#0055a4'
yellow='#f7c600'

# draw NAME ARGS...: a white canvas, then ARGS (ImageMagick drawing options), saved as NAME.jpg.
draw() {
    local name="$1"
    shift
    convert -size 200x150 xc:white "$@" \
        -strip -interlace none -sampling-factor 2x2 -quality 80 "$name.jpg"
    local size
    size=$(stat -c %s "$name.jpg")
    if [ "$size" -gt 16384 ]; then
        echo "make-pictures: $name.jpg has $size bytes, more than 16384" >&2
        exit 1
    fi
}

# A warning triangle (vertex up): white inside, red border.
triangle=(-fill white -stroke "$red" -strokewidth 12 -draw "polygon 100,16 170,134 30,134")
# A round sign's outline: centre 100,75, radius 62.
red_ring=(-fill white -stroke "$red" -strokewidth 14 -draw "circle 100,75 100,13")
blue_disc_red_ring=(-fill "$blue" -stroke "$red" -strokewidth 14 -draw "circle 100,75 100,13")
blue_disc=(-fill "$blue" -stroke none -draw "circle 100,75 100,10")

# Altri pericoli: an exclamation mark in the triangle.
draw pericolo-generico "${triangle[@]}" \
    -stroke none -fill black -draw "roundrectangle 94,58 106,106 4,4" -draw "circle 100,119 100,112"

# Curva pericolosa a destra: a thick black road bending to the right.
draw curva-destra "${triangle[@]}" \
    -fill none -stroke black -strokewidth 11 -draw "path 'M 86,122 L 86,95 Q 86,70 112,62'" \
    -fill black -stroke none -draw "polygon 108,50 128,62 108,74"

# Intersezione con diritto di precedenza a destra: a black cross in the triangle.
draw intersezione-destra "${triangle[@]}" \
    -stroke black -strokewidth 9 -draw "line 80,70 120,118" -draw "line 120,70 80,118"

# Dare precedenza: the triangle upside down, with no symbol.
draw dare-precedenza -fill white -stroke "$red" -strokewidth 12 -draw "polygon 30,18 170,18 100,136"

# Fermarsi e dare precedenza: a red octagon with STOP.
draw stop -fill "$red" -stroke white -strokewidth 4 \
    -draw "polygon 76,15 124,15 158,49 158,101 124,135 76,135 42,101 42,49" \
    -stroke none -fill white -font "$font" -pointsize 30 -gravity center -annotate +0+0 STOP

# Diritto di precedenza: a yellow square standing on a corner, with a white and a black edge.
draw diritto-precedenza -fill white -stroke black -strokewidth 3 -draw "polygon 100,8 167,75 100,142 33,75" \
    -stroke none -fill "$yellow" -draw "polygon 100,30 145,75 100,120 55,75"

# Limite massimo di velocita 50 km/h.
draw limite-50 "${red_ring[@]}" \
    -stroke none -fill black -font "$font" -pointsize 46 -gravity center -annotate +0+2 50

# Senso vietato: a red disc with a white bar.
draw senso-vietato -fill "$red" -stroke none -draw "circle 100,75 100,10" \
    -fill white -draw "rectangle 58,66 142,84"

# Divieto di transito: a red ring on white, nothing inside.
draw divieto-transito "${red_ring[@]}"

# Divieto di sosta: blue with a red ring and one red bar from top left to bottom right.
draw divieto-sosta "${blue_disc_red_ring[@]}" -stroke "$red" -strokewidth 13 -draw "line 58,33 142,117"

# Divieto di fermata: blue with a red ring and a red cross.
draw divieto-fermata "${blue_disc_red_ring[@]}" \
    -stroke "$red" -strokewidth 13 -draw "line 58,33 142,117" -draw "line 142,33 58,117"

# Direzione obbligatoria diritto: a white arrow pointing up on a blue disc.
draw obbligo-diritto "${blue_disc[@]}" \
    -fill white -draw "polygon 100,28 132,64 112,64 112,120 88,120 88,64 68,64"

# Limite minimo di velocita 30 km/h: a white number on a blue disc.
draw limite-minimo-30 "${blue_disc[@]}" \
    -fill white -font "$font" -pointsize 50 -gravity center -annotate +0+2 30

# Divieto di sorpasso: a red car beside a black one, seen from behind.
# car X: body, roof and wheels of a car whose left edge is at X, as drawing primitives.
car() {
    local x=$1
    echo "roundrectangle $x,72 $((x + 34)),98 4,4 roundrectangle $((x + 6)),56 $((x + 28)),76 5,5" \
        "rectangle $x,96 $((x + 8)),108 rectangle $((x + 26)),96 $((x + 34)),108"
}
draw divieto-sorpasso "${red_ring[@]}" \
    -stroke none -fill "$red" -draw "$(car 62)" -fill black -draw "$(car 104)"
