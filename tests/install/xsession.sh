# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the tests that drive the real program on a virtual X server: sourced, not run. The
# driver itself is the scripts' own (scripts/lib/x.sh); these are its words for the tests.
# The caller sets $pid (the program) and $main (its main window) once they exist.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/x.sh"

fail() { echo "$(basename "$0"): $*" >&2; exit 1; }
x_fail() { fail "$@"; }

# Runs the calling script again inside a fresh Xvfb, once.
in_xvfb() {
    if [ -z "${BRIVO_IN_XVFB:-}" ]; then
        export BRIVO_IN_XVFB=1
        x_run "$0" "$@"
        exit $?
    fi
    export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
}

pattern() { x_pattern "$1"; }

# The window whose title is exactly $1.
window() { x_window_exact "$1" "${pid:-}"; }

# Waits until no window is named $1 any more.
gone() { x_gone "$(x_pattern "$1")"; }

# Keys go to the main window.
keys() { x_keys "$main" "$@"; }
