#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program under a virtual X server and reads each window's title as the window
# system shows it: the main window, the settings dialog, an error box and the exit question must
# carry exactly the captions the program sets, with nothing added. The main window's class is the
# desktop entry's StartupWMClass, which ties the window to its menu entry.
#   check-window-titles.sh BRIVO SAMPLE_DB DESKTOP_FILE
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
in_xvfb "$@"
brivo=$1 db=$2 desktop=$3
# Settings of its own: the user's stay untouched.
config="$(mktemp -d)"
export XDG_CONFIG_HOME="$config"

# --no-studio: a test never writes the user's study history.
"$brivo" --no-studio "$db" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$config"' EXIT
main="$(window "Brivola - Quiz per l'esame di teoria")"
wmclass="$(sed -n 's/^StartupWMClass=//p' "$desktop")"
[ -n "$wmclass" ] || fail "the desktop entry names no StartupWMClass"
xdotool search --class "$(pattern "$wmclass")" | grep -qx "$main" ||
    fail "the main window's class is not the desktop entry's StartupWMClass $wmclass"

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
