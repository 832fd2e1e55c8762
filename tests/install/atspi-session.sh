#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a command as on a desktop where a screen reader listens: inside a fresh X server (Xvfb), its
# own D-Bus session and the accessibility bus, with Qt's AT-SPI bridge on.
#   atspi-session.sh COMMAND [ARGUMENT...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/x.sh"
if [ -z "${BRIVO_IN_ATSPI:-}" ]; then
    export BRIVO_IN_ATSPI=1
    # Settings and a study history of a user of its own: the one running the tests keeps theirs.
    user_dirs="$(mktemp -d)"
    trap 'rm -rf "$user_dirs"' EXIT
    export XDG_CONFIG_HOME="$user_dirs/config" XDG_DATA_HOME="$user_dirs/data"
    status=0
    x_run dbus-run-session -- "$0" "$@" || status=$?
    exit $status
fi

launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || { echo "atspi-session: at-spi-bus-launcher not found (scripts/deps installs at-spi2-core)" >&2; exit 1; }
"$launcher" --launch-immediately &
bus=$!
trap 'kill $bus 2>/dev/null || true' EXIT
for _ in $(seq 1 600); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.1
done

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 SDL_AUDIODRIVER=dummy
"$@"
