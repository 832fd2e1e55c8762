#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The version of project() is the one that every place shows, with the date of its CHANGELOG.md
# entry: brivo --version and brivo-dbtool --version, the metainfo's newest release, both manual
# pages and the Debian changelog. brivo answers --help and --version without any display.
#   check-version.sh VERSION SOURCE_DIR BUILD_DIR BRIVO BRIVO_DBTOOL
set -euo pipefail
version=$1 src=$2 build=$3 brivo=$4 dbtool=$5
fail() { echo "check-version: $*" >&2; exit 1; }
errors=0
differ() { echo "check-version: $1 gives '$2', not '$3'" >&2; errors=$((errors + 1)); }
check() { [ "$2" = "$3" ] || differ "$@"; }

date="$(sed -n "s/^## \[$(printf '%s' "$version" | sed 's/\./\\./g')\] - \([0-9-]*\)$/\1/p" "$src/CHANGELOG.md")"
[ -n "$date" ] || fail "CHANGELOG.md has no entry '## [$version] - DATE'"
check "the newest release in CHANGELOG.md" \
    "$(sed -n 's/^## \[\([0-9][0-9.]*\)\].*/\1/p' "$src/CHANGELOG.md" | head -n 1)" "$version"

# No display of any kind: Qt would stop with its display error if it were asked for one.
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
out="$(nodisplay "$brivo" --version)" || fail "brivo --version failed without a display"
check "brivo --version" "$(head -n 1 <<<"$out")" "Brivola $version"
grep -q "GPL-3.0" <<<"$out" || fail "brivo --version does not name the licence"
out="$(nodisplay "$brivo" --help)" || fail "brivo --help failed without a display"
grep -q "man brivo" <<<"$out" || fail "brivo --help does not point at its manual page"
check "brivo-dbtool --version" "$("$dbtool" --version | head -n 1)" "brivo-dbtool $version"
"$dbtool" --help | grep -q "man brivo-dbtool" || fail "brivo-dbtool --help does not point at its manual page"

metainfo="$(find "$build/resources" -maxdepth 1 -name '*.metainfo.xml')"
[ -f "$metainfo" ] || fail "no metainfo generated in $build/resources"
check "the metainfo's newest release" \
    "$(grep -o '<release [^>]*>' "$metainfo" | head -n 1)" "<release version=\"$version\" date=\"$date\"/>"

for page in brivo brivo-dbtool; do
    check "the manual page $page(1)" "$(sed -n 's/^\.TH [^ ]* 1 \("[^"]*" "[^"]*"\).*/\1/p' "$build/man/$page.1")" \
        "\"$date\" \"Brivola $version\""
done

check "debian/changelog" "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)" "$version"

[ "$errors" -eq 0 ] || fail "$errors places disagree with project(VERSION $version)"
echo "check-version: $version of $date everywhere"
