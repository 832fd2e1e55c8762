#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a scratch prefix and checks what a desktop gets from it: every file in
# its place and nothing else, the desktop file and the metainfo valid and naming one another,
# the manual pages well formed, and the MIME type telling question databases by their content.
#   check-install.sh SOURCE_DIR BUILD_DIR APP_ID
set -euo pipefail
src=$1 build=$2 id=$3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

# Every file of the installation, and only those.
expected=(
    bin/brivo
    bin/brivo-dbtool
    share/applications/$id.desktop
    share/brivola/sample.db
    share/brivola/vero-falso.db
    share/man/man1/brivo-dbtool.1.gz
    share/man/man1/brivo.1.gz
    share/metainfo/$id.metainfo.xml
    share/mime/packages/$id.xml
    share/icons/hicolor/scalable/apps/$id.svg
)
for size in 16 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
    fail "the installed files differ from the list above"

for size in 16 24 32 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size," ||
        fail "the ${size}x${size} icon is not a PNG of that size"
done

desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
mime="$prefix/share/mime/packages/$id.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate reports errors"
appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli reports errors"

# One id throughout, and the MIME type the desktop file opens is the one installed.
grep -qx "Icon=$id" "$desktop" || fail "the desktop file's icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
type="$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime")"
grep -qx "MimeType=$type;" "$desktop" || fail "the desktop file does not open $type"
grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "the metainfo does not provide $type"
# The screenshots are served from the repository's main branch: each must be a committed file.
shots="$(sed -n 's|.*<image>https://[^<]*/main/\([^<]*\)</image>.*|\1|p' "$metainfo")"
[ -n "$shots" ] || fail "the metainfo shows no screenshot"
for shot in $shots; do
    [ -f "$src/$shot" ] || fail "the metainfo's screenshot $shot is not in the repository"
done
grep -q "<glob" "$mime" && fail "the MIME type claims file names; it must go by content alone"

for page in brivo brivo-dbtool; do
    warnings="$(zcat "$prefix/share/man/man1/$page.1.gz" | groff -man -ww -z -Tutf8 2>&1)"
    [ -z "$warnings" ] || fail "$page.1: $warnings"
done

for bank in sample vero-falso; do
    "$prefix/bin/brivo-dbtool" check "$prefix/share/brivola/$bank.db" >/dev/null ||
        fail "the installed sample bank $bank.db is not clean"
done

# A data folder holding only our MIME type, searched before the system's.
data="$work/data"
mkdir -p "$data/mime/packages"
cp "$mime" "$data/mime/packages/"
update-mime-database "$data/mime" 2>/dev/null
cp "$prefix/share/brivola/sample.db" "$work/x.bin"
python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("create table t(a)"); c.commit()' "$work/x.db"
# The program accepts its signature in any letter case, so the MIME type must too.
python3 -c 'import sys
d = bytearray(open(sys.argv[1], "rb").read())
s = "BRIVOLA QUESTION DATABASE".encode("utf-16le")
d[:len(s)] = s
open(sys.argv[2], "wb").write(d)' "$prefix/share/brivola/sample.db" "$work/upper.db"
content_type() {
    XDG_DATA_DIRS="$data:/usr/share" GIO_USE_VFS=local gio info -a standard::content-type "$1" |
        sed -n 's/^ *standard::content-type: //p'
}
while read -r path want; do
    got="$(content_type "$path")"
    [ "$got" = "$want" ] || fail "$path is $got, expected $want"
done <<LIST
$prefix/share/brivola/sample.db $type
$work/x.bin $type
$work/upper.db $type
$work/x.db application/vnd.sqlite3
LIST

echo "check-install: installation complete and valid"
