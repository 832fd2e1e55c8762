#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a scratch prefix, starts the installed program from a folder of its own
# and opens "sample.db" by its bare name in the open dialog: that works only if the dialog starts
# in the installed sample folder. The settings, which need an open bank, then show that it loaded.
#   check-installed-open-dialog.sh BUILD_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
in_xvfb "$@"
build=$1

work="$(mktemp -d)"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/elsewhere"
cd "$work/elsewhere"
# Settings of its own: no bank kept by an earlier run opens at start, and the user's stay untouched.
export XDG_CONFIG_HOME="$work/config"

# --no-studio: a test never writes the user's study history.
"$work/prefix/bin/brivo" --no-studio &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
main="$(window "Brivola - Quiz per l'esame di teoria")"

keys alt+f a
dialog="$(window "Apre il Database")"
# Without a window manager the dialog gets the keyboard only when given it.
x_focus "$dialog"
xdotool type --delay 50 "sample.db"
# The name's completion list, when it opens while the name is typed, takes the first Return:
# Return again until the dialog closes.
for _ in 1 2 3 4 5; do
    xdotool key Return
    x_closes 10 "$(pattern "Apre il Database")" && break
    x_focus "$dialog" || true
done
gone "Apre il Database"

# The bank loads after the dialog closes; on a loaded machine the settings may still be disabled
# when the first keys arrive, so close any open menu and ask again.
settings="Brivola :  Impostazione delle preferenze"
for _ in 1 2 3 4 5 6; do
    keys alt+i p
    for _ in $(seq 1 15); do
        xdotool search --onlyvisible --name "$(pattern "$settings")" >/dev/null 2>&1 && break 2
        sleep 0.2
    done
    xdotool key Escape Escape
done
window "$settings" >/dev/null

echo "check-installed-open-dialog: the installed program's open dialog starts at its sample bank"
