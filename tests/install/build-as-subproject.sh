#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures a fresh outer project that adds this checkout with add_subdirectory and builds
# brivo_bank, brivo and a program of its own that includes the bank's headers.
#   build-as-subproject.sh SOURCE_DIR WORK_DIR GENERATOR [COMPILER_LAUNCHER]
set -euo pipefail
src=$1 work=$2 generator=$3 launcher=${4:-}

rm -rf "$work"
args=(-S "$src/tests/install/subproject" -B "$work" -G "$generator" -DBRIVOLA_DIR="$src"
      -DBRIVO_BUILD_TESTS=OFF -DBRIVO_BUILD_BENCH=OFF -DBRIVO_WERROR=ON)
[ -n "$launcher" ] && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
cmake "${args[@]}"
cmake --build "$work" --parallel 2 --target brivo_bank brivo host
"$work/host" | grep -q "^Brivola question database"
test -x "$work/brivola/brivo"
echo "build-as-subproject: the outer project built brivo_bank, brivo and its own program"
