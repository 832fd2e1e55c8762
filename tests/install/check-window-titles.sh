#!/usr/bin/env bash
# Starts the real program under a virtual X server and reads each window's title as the window
# system shows it: the main window, the settings dialog, an error box and the exit question must
# carry exactly the captions the program sets, with nothing added.
#   check-window-titles.sh BRIVO SAMPLE_DB
set -euo pipefail
if [ -z "${BRIVO_IN_XVFB:-}" ]; then
    exec env BRIVO_IN_XVFB=1 xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$@"
fi
brivo=$1 db=$2
fail() { echo "check-window-titles: $*" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
"$brivo" "$db" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

# A title as an anchored pattern for xdotool search.
pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')"; }

# The window whose title is exactly $1, waiting up to 20 s for it.
window() {
    local id
    for _ in $(seq 1 100); do
        id="$(xdotool search --name "$(pattern "$1")" 2>/dev/null | head -n 1 || true)"
        if [ -n "$id" ]; then
            [ "$(xdotool getwindowname "$id")" = "$1" ] || fail "window $id is not named exactly '$1'"
            echo "$id"
            return
        fi
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for '$1'"
        sleep 0.2
    done
    fail "no window is named exactly '$1'; the titles are: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
}

# Waits until no window is named $1 any more.
gone() {
    for _ in $(seq 1 50); do
        xdotool search --name "$(pattern "$1")" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    fail "'$1' did not close"
}

# Keys go to the main window; without a window manager it must be given the focus.
keys() {
    xdotool windowfocus --sync "$main"
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.5
    done
}

main="$(window "Brivola - Quiz per l'esame di teoria")"

keys alt+i p
window "Brivola :  Impostazione delle preferenze" >/dev/null
xdotool key Escape
gone "Brivola :  Impostazione delle preferenze"

# Saving the error list before a quiz is scored: error 130, in a box titled "Brivola :".
keys alt+f s
window "Brivola :" >/dev/null
xdotool key Return
gone "Brivola :"

keys alt+f e
window 'Esce da "Brivola"' >/dev/null
xdotool key Escape
gone 'Esce da "Brivola"'
kill -0 "$pid" 2>/dev/null || fail "answering No to the exit question ended the program"

echo "check-window-titles: every title is exactly the program's caption"
