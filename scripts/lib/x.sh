# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# One driver for everything that runs the real program under a virtual X server (the X tests,
# scripts/test-windows, scripts/screenshots, scripts/valgrind-session): sourced, not run.
#
# The server picks its own display (-displayfd) and says when it is ready, so two of them started
# at once, or beside other X servers, never meet on one number. Windows are waited for by their
# title, with generous limits for a loaded machine, never by a fixed sleep.
#
#   x_run COMMAND...         runs COMMAND inside a fresh server of its own; its status
#   x_window REGEX [PID]     waits for a visible window whose title matches; prints its id
#   x_window_exact TITLE [PID]  the same for a title that must match exactly
#   x_gone REGEX             waits until no visible window's title matches
#   x_closes SECONDS REGEX   the same for at most SECONDS, without failing: true if it closed
#   x_focus WINDOW           gives WINDOW the keyboard focus (no window manager runs)
#   x_keys WINDOW KEY...     focuses WINDOW and presses the keys one after the other
#   x_shot FILE              the whole screen as a picture, for a failure
# x_fail MESSAGE is called on a timeout; a script may define its own before calling these.
# BRIVO_X_TIMEOUT (seconds, default 60) bounds each wait.

command -v x_fail >/dev/null || x_fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

x_screen="${BRIVO_X_SCREEN:-1280x1024x24}"
x_timeout="${BRIVO_X_TIMEOUT:-60}"

x_run() {
    local dir display status=0 server try
    dir="$(mktemp -d)"
    # A server that announced its display and then went away (it lost that display to another one
    # starting beside it) is replaced by a new one, a few times over.
    for try in 1 2 3; do
        rm -f "$dir/display"
        mkfifo "$dir/display"
        # Xvfb writes its display number into the pipe once it accepts connections. Without -noreset
        # it starts over each time its last client leaves, and a program connecting just then (the
        # window waits below come and go) is refused.
        Xvfb -displayfd 3 -screen 0 "$x_screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
        server=$!
        display=""
        if ! read -r -t "$x_timeout" display <"$dir/display" || [ -z "$display" ]; then
            kill "$server" 2>/dev/null || true
            echo "$(basename "$0"): the virtual X server did not start: $(cat "$dir/log")" >&2
            rm -rf "$dir"
            return 1
        fi
        DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
        echo "$(basename "$0"): the virtual X server on :$display does not answer (try $try): $(cat "$dir/log")" >&2
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        [ "$try" -lt 3 ] || { rm -rf "$dir"; return 1; }
    done
    DISPLAY=":$display" "$@" || status=$?
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$dir"
    return "$status"
}

# A title as an anchored pattern for xdotool search.
x_pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')"; }

x_window() {
    local regex="$1" pid="${2:-}" id end=$((SECONDS + x_timeout))
    while [ "$SECONDS" -lt "$end" ]; do
        id="$(xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n 1 || true)"
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            x_fail "the program ended while waiting for a window named '$regex'"
            return 1
        fi
        sleep 0.1
    done
    x_fail "no window is named '$regex'; the titles are: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
    return 1
}

x_window_exact() {
    local id
    id="$(x_window "$(x_pattern "$1")" "${2:-}")" || return 1
    if [ "$(xdotool getwindowname "$id")" != "$1" ]; then
        x_fail "window $id is not named exactly '$1'"
        return 1
    fi
    echo "$id"
}

x_gone() {
    local end=$((SECONDS + x_timeout))
    while [ "$SECONDS" -lt "$end" ]; do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    x_fail "'$1' did not close"
    return 1
}

x_closes() {
    local end=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$end" ]; do
        xdotool search --onlyvisible --name "$2" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# A window that is not mapped yet refuses the focus (BadMatch): ask until it takes it.
x_focus() {
    local end=$((SECONDS + x_timeout))
    while [ "$SECONDS" -lt "$end" ]; do
        timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 && return 0
        timeout 5 xdotool windowfocus --sync "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    x_fail "window $1 never took the keyboard focus"
    return 1
}

# The keys are paced: a program under load, or under Wine, reads each before the next comes.
x_keys() {
    local w="$1" key
    shift
    x_focus "$w" || return 1
    for key in "$@"; do
        xdotool key "$key"
        sleep "${BRIVO_X_KEY_PAUSE:-0.5}"
    done
}

x_shot() { import -window root "$1" 2>/dev/null || true; }
