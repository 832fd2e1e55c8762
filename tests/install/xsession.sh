# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the tests that drive the real program on a virtual X server: sourced, not run.
# The caller sets $pid (the program) and $main (its main window) once they exist.

fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

# Runs the calling script again inside a fresh Xvfb, once.
in_xvfb() {
    if [ -z "${BRIVO_IN_XVFB:-}" ]; then
        exec env BRIVO_IN_XVFB=1 xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$@"
    fi
    export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
}

# A title as an anchored pattern for xdotool search.
pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')"; }

# The window whose title is exactly $1, waiting up to 20 s for it.
window() {
    local id
    for _ in $(seq 1 100); do
        id="$(xdotool search --onlyvisible --name "$(pattern "$1")" 2>/dev/null | head -n 1 || true)"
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
        xdotool search --onlyvisible --name "$(pattern "$1")" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    fail "'$1' did not close"
}

# Keys go to the main window; without a window manager it must be given the focus. A window
# that is not mapped yet refuses the focus (BadMatch), so ask again until it takes it.
keys() {
    local focused=""
    for _ in $(seq 1 50); do
        if timeout 5 xdotool windowfocus --sync "$main" 2>/dev/null; then
            focused=1
            break
        fi
        sleep 0.2
    done
    [ -n "$focused" ] || fail "the main window never took the keyboard focus"
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.5
    done
}
