#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the sample bank's pictures: simplified Italian road signs and road situations seen from
# above, 200x150 px (the size of a card's picture area), baseline JPEG.
# The .jpg files are committed, so building the bank needs no ImageMagick; run this again only
# to change a picture. Needs ImageMagick's convert and the DejaVu fonts (fonts-dejavu-core).
#
# Every picture is drawn from plain shapes; colours are close to the official ones (red #c8102e,
# blue #0055a4, yellow #f7c600). Quality 92 without chroma subsampling keeps the edges clean when
# the zoom enlarges a picture up to four times, and each file below the database's limit of 16384
# bytes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

font="$(fc-match -f '%{file}' 'DejaVu Sans:bold')"
red='#c8102e'
blue='#0055a4'
yellow='#f7c600'
grey='#8a8a8a'
asphalt='#6b6b6b'
grass='#cfe3bf'

# draw NAME ARGS...: a white canvas, then ARGS (ImageMagick drawing options), saved as NAME.jpg.
draw() {
    local name="$1"
    shift
    convert -size 200x150 xc:white "$@" \
        -strip -interlace none -sampling-factor 1x1 -quality 92 "$name.jpg"
    local size
    size=$(stat -c %s "$name.jpg")
    if [ "$size" -gt 16384 ]; then
        echo "make-pictures: $name.jpg has $size bytes, more than 16384" >&2
        exit 1
    fi
}

# A warning triangle (vertex up): white inside, red border. Its inner edge leaves room for a
# symbol between about y 55 and y 124.
triangle=(-fill white -stroke "$red" -strokewidth 12 -draw "polygon 100,16 170,134 30,134")
# A round sign's outline: centre 100,75, radius 62.
red_ring=(-fill white -stroke "$red" -strokewidth 14 -draw "circle 100,75 100,13")
blue_disc_red_ring=(-fill "$blue" -stroke "$red" -strokewidth 14 -draw "circle 100,75 100,10")
blue_disc=(-fill "$blue" -stroke none -draw "circle 100,75 100,10")
# The end of a prohibition: a white disc with a thin grey edge.
end_disc=(-fill white -stroke "$grey" -strokewidth 3 -draw "circle 100,75 100,12")
# Black symbols drawn with strokes, and text.
black_line=(-fill none -stroke black -strokewidth 10)
text=(-stroke none -font "$font" -gravity center)

# ---- Warning signs ----

# Altri pericoli: an exclamation mark in the triangle.
draw pericolo-generico "${triangle[@]}" \
    -stroke none -fill black -draw "roundrectangle 94,58 106,106 4,4" -draw "circle 100,119 100,112"

# Curva pericolosa a destra / a sinistra: one band that rises and bends, ending in an arrowhead
# whose base sits square on the band's end, well inside the border.
draw curva-destra "${triangle[@]}" \
    "${black_line[@]}" -draw "path 'M 82,123 L 82,108 C 82,96 90,90 102,90'" \
    -fill black -stroke none -draw "polygon 101,77 120,90 101,103"
draw curva-sinistra "${triangle[@]}" \
    "${black_line[@]}" -draw "path 'M 118,123 L 118,108 C 118,96 110,90 98,90'" \
    -fill black -stroke none -draw "polygon 99,77 80,90 99,103"

# Strettoia simmetrica: two edges that close in on both sides.
draw strettoia "${triangle[@]}" \
    -fill none -stroke black -strokewidth 7 \
    -draw "path 'M 80,124 L 80,108 L 90,92 L 90,62'" -draw "path 'M 120,124 L 120,108 L 110,92 L 110,62'"

# Dosso: a hump under a flat line.
draw dosso "${triangle[@]}" \
    -fill black -stroke none -draw "path 'M 58,118 C 78,118 82,90 100,90 C 118,90 122,118 142,118 Z'"

# Discesa pericolosa: a slope with its gradient.
draw discesa-pericolosa "${triangle[@]}" \
    -fill black -stroke none -draw "polygon 56,122 144,122 56,96" \
    "${text[@]}" -pointsize 20 -fill black -annotate +4+0 "10%"

# walker X Y S: a pedestrian walking to the right (stick figure) centred on X,Y, S tenths of the
# base size, as drawing primitives.
walker() {
    local x=$1 y=$2 s=$3
    p() { echo "$((x + $1 * s / 10)),$((y + $2 * s / 10))"; }
    echo "stroke-linecap round stroke-linejoin round circle $(p 0 -22) $(p 5 -22)" \
        "line $(p 0 -14) $(p -2 4) line $(p -2 4) $(p 8 20) line $(p -2 4) $(p -10 20)" \
        "line $(p -1 -10) $(p 10 -2) line $(p -1 -10) $(p -10 -1)"
}

# Attraversamento pedonale: a walker on a striped crossing.
draw attraversamento-pedonale "${triangle[@]}" \
    -fill black -stroke none \
    -draw "rectangle 64,114 74,122 rectangle 80,114 90,122 rectangle 96,114 106,122 rectangle 112,114 122,122 rectangle 128,114 138,122" \
    -fill black -stroke black -strokewidth 6 -draw "$(walker 100 88 10)"

# Semaforo: a traffic light in the triangle.
draw semaforo-pericolo "${triangle[@]}" \
    -fill black -stroke none -draw "roundrectangle 88,58 112,124 5,5" \
    -fill "$red" -draw "circle 100,70 100,63" -fill "$yellow" -draw "circle 100,91 100,84" \
    -fill '#1a9e3f' -draw "circle 100,112 100,105"

# Passaggio a livello con barriere: a fence of two bars on posts.
draw passaggio-livello-barriere "${triangle[@]}" \
    -fill black -stroke none -draw "rectangle 64,84 136,92 rectangle 64,102 136,110" \
    -draw "rectangle 70,80 76,122 rectangle 97,80 103,122 rectangle 124,80 130,122"

# Doppio senso di circolazione: one's own way up on the right, the oncoming way down on the left.
draw doppio-senso "${triangle[@]}" \
    -fill black -stroke none \
    -draw "polygon 112,62 124,80 116,80 116,124 108,124 108,80 100,80" \
    -draw "polygon 88,124 76,106 84,106 84,62 92,62 92,106 100,106"

# Croce di Sant'Andrea: two white boards with red edges, crossed.
draw croce-santandrea \
    -stroke "$red" -strokewidth 24 -draw "line 40,20 160,130" -draw "line 160,20 40,130" \
    -stroke white -strokewidth 14 -draw "line 42,22 158,128" -draw "line 158,22 42,128"

# Intersezione con diritto di precedenza: a thick road crossed by a thin one.
draw intersezione-precedenza "${triangle[@]}" \
    -fill black -stroke none -draw "rectangle 93,56 107,124" -draw "rectangle 68,91 132,97"

# Intersezione con precedenza a destra: a black cross in the triangle.
draw intersezione-destra "${triangle[@]}" \
    -stroke black -strokewidth 9 -draw "line 80,70 120,118" -draw "line 120,70 80,118"

# ---- Priority signs ----

# Dare precedenza: the triangle upside down, with no symbol.
draw dare-precedenza -fill white -stroke "$red" -strokewidth 12 -draw "polygon 30,18 170,18 100,136"

# Fermarsi e dare precedenza: a red octagon with STOP.
draw stop -fill "$red" -stroke white -strokewidth 4 \
    -draw "polygon 76,15 124,15 158,49 158,101 124,135 76,135 42,101 42,49" \
    "${text[@]}" -fill white -pointsize 30 -annotate +0+0 STOP

# Diritto di precedenza: a yellow square standing on a corner, with a white and a black edge.
draw diritto-precedenza -fill white -stroke black -strokewidth 3 -draw "polygon 100,8 167,75 100,142 33,75" \
    -stroke none -fill "$yellow" -draw "polygon 100,30 145,75 100,120 55,75"

# ---- Prohibitions ----

# Limite massimo di velocita 50 and 30 km/h.
draw limite-50 "${red_ring[@]}" "${text[@]}" -fill black -pointsize 46 -annotate +0+2 50
draw limite-30 "${red_ring[@]}" "${text[@]}" -fill black -pointsize 46 -annotate +0+2 30

# Fine del limite massimo di velocita 50 km/h: grey number, black bar across.
draw fine-limite-50 "${end_disc[@]}" "${text[@]}" -fill "$grey" -pointsize 46 -annotate +0+2 50 \
    -stroke black -strokewidth 7 -draw "line 146,31 54,119"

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

# Divieto di svolta a sinistra: a black arrow turning left, struck through in red.
draw divieto-svolta-sinistra "${red_ring[@]}" \
    "${black_line[@]}" -draw "path 'M 108,118 L 108,72 C 108,62 102,58 94,58'" \
    -fill black -stroke none -draw "polygon 95,46 78,58 95,70" \
    -stroke "$red" -strokewidth 10 -draw "line 62,37 138,113"

# Divieto di inversione a U: a black U-turn arrow, struck through in red.
draw divieto-inversione "${red_ring[@]}" \
    "${black_line[@]}" -draw "path 'M 118,122 L 118,70 C 118,42 82,42 82,70 L 82,84'" \
    -fill black -stroke none -draw "polygon 70,84 94,84 82,104" \
    -stroke "$red" -strokewidth 10 -draw "line 62,37 138,113"

# bicycle C: sets the array bike to the options that draw a bicycle centred on 100,80 in colour C.
bicycle() {
    bike=(-fill none -stroke "$1" -strokewidth 5 -draw "stroke-linecap round stroke-linejoin round
        circle 74,90 74,74 circle 126,90 126,74 polyline 74,90 94,90 116,66 88,66 74,90 line 94,90 83,60
        line 126,90 116,66 line 77,59 90,59 line 116,66 112,56 line 106,56 120,56")
}

# Divieto di transito alle biciclette: a black bicycle in the red ring.
bicycle black
draw divieto-biciclette "${red_ring[@]}" "${bike[@]}"

# Altezza massima 3,5 m: the figure between two arrowheads, above and below.
draw altezza-massima "${red_ring[@]}" \
    -fill black -stroke none -draw "polygon 88,26 112,26 100,40" -draw "polygon 88,124 112,124 100,110" \
    "${text[@]}" -pointsize 26 -annotate +0+1 "3,5 m"

# Massa a pieno carico massima 6,5 t.
draw massa-massima "${red_ring[@]}" "${text[@]}" -fill black -pointsize 32 -annotate +0+2 "6,5 t"

# Divieto di sorpasso: a red car beside a black one, seen from behind.
# car X: body, roof and wheels of a car whose left edge is at X, as drawing primitives.
car() {
    local x=$1
    echo "roundrectangle $x,72 $((x + 34)),98 4,4 roundrectangle $((x + 6)),56 $((x + 28)),76 5,5" \
        "rectangle $x,96 $((x + 8)),108 rectangle $((x + 26)),96 $((x + 34)),108"
}
draw divieto-sorpasso "${red_ring[@]}" \
    -stroke none -fill "$red" -draw "$(car 62)" -fill black -draw "$(car 104)"

# Fine del divieto di sorpasso: the two cars in grey, a black bar across.
draw fine-divieto-sorpasso "${end_disc[@]}" \
    -stroke none -fill "$grey" -draw "$(car 62)" -draw "$(car 104)" \
    -stroke black -strokewidth 7 -draw "line 146,31 54,119"

# ---- Mandatory signs ----

# Direzione obbligatoria diritto: a white arrow pointing up on a blue disc.
draw obbligo-diritto "${blue_disc[@]}" \
    -fill white -draw "polygon 100,28 132,64 112,64 112,120 88,120 88,64 68,64"

# Direzione obbligatoria a destra: the same arrow pointing right.
draw obbligo-destra "${blue_disc[@]}" \
    -fill white -draw "polygon 148,75 112,107 112,87 56,87 56,63 112,63 112,43"

# Direzioni consentite diritto e destra: a stem that goes on and a branch to the right.
draw diritto-destra "${blue_disc[@]}" \
    -fill none -stroke white -strokewidth 14 -draw "line 88,124 88,52" -draw "path 'M 88,100 C 88,84 98,80 116,80'" \
    -fill white -stroke none -draw "polygon 70,56 88,30 106,56" -draw "polygon 114,62 140,80 114,98"

# Passaggio obbligatorio a destra: an arrow pointing down to the right.
draw passaggio-obbligatorio-destra "${blue_disc[@]}" \
    -stroke white -strokewidth 15 -draw "line 66,41 116,91" \
    -fill white -stroke none -draw "polygon 136,111 96,103 128,71"

# Passaggi consentiti: arrows down to the left and down to the right.
draw passaggi-consentiti "${blue_disc[@]}" \
    -stroke white -strokewidth 11 -draw "line 100,40 74,86" -draw "line 100,40 126,86" \
    -fill white -stroke none -draw "polygon 62,108 64,76 88,88" -draw "polygon 138,108 136,76 112,88"

# Limite minimo di velocita 30 km/h, and its end with a red bar across.
draw limite-minimo-30 "${blue_disc[@]}" "${text[@]}" -fill white -pointsize 50 -annotate +0+2 30
draw fine-limite-minimo-30 "${blue_disc[@]}" "${text[@]}" -fill white -pointsize 50 -annotate +0+2 30 \
    -stroke "$red" -strokewidth 9 -draw "line 146,31 54,119"

# Pista ciclabile: a white bicycle on blue.
bicycle white
draw pista-ciclabile "${blue_disc[@]}" "${bike[@]}"

# Percorso pedonale: a white walker on blue.
draw percorso-pedonale "${blue_disc[@]}" \
    -fill white -stroke white -strokewidth 11 -draw "$(walker 100 80 17)"

# ---- Road situations, seen from above ----

# topcar C L X Y DIR: appends to the array cars the options that draw a car seen from above in
# colour C, labelled L, centred on X,Y, lengthwise up (v) or sideways (h).
topcar() {
    local c=$1 l=$2 x=$3 y=$4 w=9 h=15
    if [ "$5" = h ]; then
        w=15 h=9
    fi
    cars+=(-fill "$c" -stroke black -strokewidth 1
        -draw "roundrectangle $((x - w)),$((y - h)) $((x + w)),$((y + h)) 4,4")
    if [ -n "$l" ]; then
        cars+=(-fill white -stroke none -font "$font" -pointsize 15 -draw "text $((x - 5)),$((y + 6)) '$l'")
    fi
}

# A crossroads of two two-lane roads on grass, with dashed centre lines.
crossroads=(-fill "$grass" -draw "rectangle 0,0 200,150" -fill "$asphalt" -stroke none
    -draw "rectangle 76,0 124,150" -draw "rectangle 0,51 200,99"
    -stroke white -strokewidth 2 -draw "line 100,0 100,46" -draw "line 100,104 100,150"
    -draw "line 0,75 70,75" -draw "line 130,75 200,75")

# Three cars at a crossroads without signs: A from below, B from the right, C from the left.
cars=()
topcar "$blue" A 112 124 v
topcar "$red" B 150 63 h
topcar '#1a7f3a' C 50 87 h
draw incrocio-tre-veicoli "${crossroads[@]}" "${cars[@]}"

# A goes straight on; B, coming the other way, turns to its left across A's way.
cars=()
topcar "$blue" A 112 124 v
topcar "$red" B 88 26 v
draw svolta-sinistra-opposto "${crossroads[@]}" "${cars[@]}" \
    -fill none -stroke white -strokewidth 3 -draw "line 112,104 112,56" \
    -draw "path 'M 88,46 C 88,70 100,80 126,86'" -fill white -stroke none \
    -draw "polygon 106,58 112,46 118,58" -draw "polygon 124,80 136,87 124,93"

# A two-lane road with a solid centre line: car A behind a slow lorry.
cars=()
topcar "$blue" A 58 91 h
draw striscia-continua -fill "$grass" -draw "rectangle 0,0 200,150" -fill "$asphalt" -draw "rectangle 0,40 200,110" \
    -stroke white -strokewidth 3 -draw "line 0,75 200,75" -draw "line 0,44 200,44" -draw "line 0,106 200,106" \
    -fill "$yellow" -stroke black -strokewidth 1 -draw "rectangle 100,80 160,102" \
    "${cars[@]}"

# The same road with a dashed centre line.
draw striscia-discontinua -fill "$grass" -draw "rectangle 0,0 200,150" -fill "$asphalt" -draw "rectangle 0,40 200,110" \
    -stroke white -strokewidth 3 -draw "line 0,44 200,44" -draw "line 0,106 200,106" \
    -draw "line 0,75 20,75" -draw "line 40,75 60,75" -draw "line 80,75 100,75" -draw "line 120,75 140,75" \
    -draw "line 160,75 180,75" \
    -fill "$yellow" -stroke black -strokewidth 1 -draw "rectangle 100,80 160,102" \
    "${cars[@]}"

# A zebra crossing with a pedestrian on it and car A approaching.
cars=()
topcar "$blue" A 50 91 h
draw strisce-pedone -fill "$grass" -draw "rectangle 0,0 200,150" -fill "$asphalt" -draw "rectangle 0,40 200,110" \
    -fill white -stroke none \
    -draw "rectangle 120,44 150,52 rectangle 120,58 150,66 rectangle 120,72 150,80 rectangle 120,86 150,94 rectangle 120,100 150,108" \
    -fill '#e07b00' -stroke black -strokewidth 1 -draw "ellipse 135,62 6,11 0,360" \
    -fill '#5a3a1a' -draw "circle 135,62 135,57" \
    "${cars[@]}"

# A car stopped on the road at night, the warning triangle set up behind it.
cars=()
topcar "$blue" "" 160 93 h
draw triangolo-guasto -fill '#1e2a3a' -draw "rectangle 0,0 200,150" -fill "$asphalt" -draw "rectangle 0,50 200,110" \
    -stroke white -strokewidth 2 -draw "line 0,54 200,54" -draw "line 0,106 200,106" \
    -draw "line 0,80 16,80" -draw "line 36,80 52,80" -draw "line 72,80 88,80" -draw "line 108,80 124,80" \
    -draw "line 144,80 160,80" -draw "line 180,80 196,80" \
    "${cars[@]}" \
    -fill white -stroke "$red" -strokewidth 3 -draw "polygon 30,84 40,102 20,102" \
    -stroke white -strokewidth 1 -draw "line 44,118 146,118" -draw "line 44,114 44,122" -draw "line 146,114 146,122" \
    -fill white -stroke none -font "$font" -pointsize 14 -draw "text 78,136 '50 m'"

# A traffic light with one lamp lit: red, yellow or green; the others dark.
light() {
    local name=$1 r=$2 y=$3 g=$4
    draw "$name" -fill '#222222' -stroke none -draw "roundrectangle 76,10 124,140 8,8" \
        -fill "$r" -draw "circle 100,34 100,18" -fill "$y" -draw "circle 100,75 100,59" \
        -fill "$g" -draw "circle 100,116 100,100"
}
light semaforo-rosso '#ff2020' '#4a4020' '#1e3a24'
light semaforo-giallo '#4a1e1e' '#ffc400' '#1e3a24'

# Stopping distance: reaction and braking shown as two spans along the road.
cars=()
topcar "$blue" "" 20 85 h
draw spazio-arresto -fill "$asphalt" -draw "rectangle 0,60 200,110" \
    "${cars[@]}" \
    -fill '#f4a300' -stroke none -draw "rectangle 40,30 100,44" -fill "$red" -draw "rectangle 100,30 190,44" \
    -fill black -font "$font" -pointsize 12 \
    -draw "text 44,24 'reazione'" -draw "text 116,24 'frenatura'" -draw "text 64,136 'spazio di arresto'" \
    -stroke black -strokewidth 1 -draw "line 40,118 190,118" -draw "line 40,114 40,122" -draw "line 190,114 190,122"
