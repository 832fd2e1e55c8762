# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's surroundings, for the scripts that make or run it: sourced, not run.
# Expects $root (the source tree). Sets:
#   version        the program's version, from CMakeLists.txt
#   win_out        build/windows: the cross build, the packages, Wine's prefix
#   win_prefix     build/windows-deps/prefix: the libraries cross-built for Windows
#   win_toolchain  CMake's toolchain file for MinGW-w64
#   win_dll_dirs   where a Windows program of ours finds its DLLs outside the package
#   wine, wineserver
#   win_winepath   those folders as a WINEPATH; not exported, so that a packed program is run
#                  with only the DLLs it carries
# and exports WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES.

version="$(sed -n 's/^project(Brivola VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
win_out="$root/build/windows"
win_prefix="$root/build/windows-deps/prefix"
win_toolchain="$root/cmake/mingw-w64-x86_64.cmake"
export BRIVO_WINDOWS_PREFIX="$win_prefix"

export WINEPREFIX="${WINEPREFIX:-$win_out/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko downloads when Wine makes its prefix: nothing here needs them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
if [ ! -x "$wine" ]; then
    wine="$(command -v wine64 || command -v wine || echo wine)"
    wineserver="$(command -v wineserver || echo wineserver)"
fi

# The compiler's runtime and the cross-built libraries, for the programs that run before they are
# packed (brivo-dbtool making the sample banks, test discovery, the tests).
win_dll_dirs=("$win_prefix/bin")
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    win_dll_dirs+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")")
fi
win_dll_dirs+=(/usr/x86_64-w64-mingw32/lib)
win_winepath=""
for _d in "${win_dll_dirs[@]}"; do win_winepath+="Z:${_d//\//\\};"; done
unset _d

# win_path FILE: Windows' own name for a file, as the program and its dialogs see it.
win_path() { echo "Z:${1//\//\\}"; }
