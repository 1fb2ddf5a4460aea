#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop finds
# there: the program, a valid menu entry that opens JPEG files, the icon in
# the hicolor theme, and a program that runs from its installed place.
set -euo pipefail
cmake=$1 build=$2 validate=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
desktop="$prefix/share/applications/quorvel.desktop"
[ -x "$prefix/bin/quorvel" ] || fail "bin/quorvel missing"
[ -f "$desktop" ] || fail "share/applications/quorvel.desktop missing"
[ -f "$prefix/share/icons/hicolor/scalable/apps/quorvel.svg" ] || fail "hicolor icon missing"
"$validate" "$desktop" || fail "desktop-file-validate refused the menu entry"
grep -qx 'Exec=quorvel %f' "$desktop" || fail "Exec is not 'quorvel %f'"
grep -qx 'MimeType=image/jpeg;image/png;' "$desktop" || fail "MimeType is not image/jpeg and image/png"
grep -qx 'Icon=quorvel' "$desktop" || fail "Icon is not quorvel"
grep -q '^Comment=.*images' "$desktop" || fail "no French comment"
[ "$("$prefix/bin/quorvel" --version)" = "Quorvel 2.0.9" ] || fail "the installed program does not run"
grep -q 'Independent JPEG Group' "$prefix"/share/doc/*/README.md || fail "README with the IJG sentence missing"
echo "install: 1 passed, 0 failed"
