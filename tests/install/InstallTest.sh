#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a system installation holds:
# the three programs run from bin, the help pages and icons are in place, the desktop entry
# passes desktop-file-validate and the AppStream metadata is well-formed.
# InstallTest.sh <build folder>
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "BŁĄD: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in tarvelio aktualizacja tarvelio-serwer; do
    [ -x "$prefix/bin/$program" ] || fail "brak programu bin/$program"
done
version="$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tarvelio" --version)"
[ "$version" = "5.8.2015" ] || fail "tarvelio --version podał '$version'"
"$prefix/bin/tarvelio" --help | grep -q "Użycie: tarvelio" || fail "tarvelio --help bez opisu"
set +e
QT_QPA_PLATFORM=offscreen "$prefix/bin/tarvelio" --nie-ma-takiej-opcji 2>"$prefix/err"
code=$?
set -e
[ "$code" -eq 2 ] || fail "nieznana opcja dała kod $code zamiast 2"
grep -q "nieznana opcja" "$prefix/err" || fail "nieznana opcja bez komunikatu"
"$prefix/bin/tarvelio-serwer" --help | grep -q "Użycie:" || fail "tarvelio-serwer --help bez opisu"

share="$prefix/share"
[ -s "$share/brenvo-tarvelio/pomoc/SpisTresci.html" ] || fail "brak stron pomocy"
[ -s "$share/brenvo-tarvelio/pomoc/obrazki/prowizja.svg" ] || fail "brak obrazków pomocy"
[ -s "$share/icons/hicolor/scalable/apps/brenvo-tarvelio.svg" ] || fail "brak ikony SVG"
for size in 16 32 48 64 128 256; do
    icon="$share/icons/hicolor/${size}x${size}/apps/brenvo-tarvelio.png"
    [ -s "$icon" ] || fail "brak ikony ${size}x${size}"
    # PNG header: width and height at bytes 16..23, big-endian.
    dims="$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')"
    expected=" 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
    [ "$dims" = "$expected" ] || fail "ikona ${size}x${size} ma wymiary [$dims]"
done
desktop="$share/applications/brenvo-tarvelio.desktop"
[ -s "$desktop" ] || fail "brak pliku .desktop"
grep -qx "Categories=Office;Finance;" "$desktop" || fail "zła kategoria w .desktop"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate odrzucił plik .desktop"
else
    fail "brak desktop-file-validate (pakiet desktop-file-utils, scripts/deps)"
fi
metainfo="$share/metainfo/pl.brenvo.tarvelio.metainfo.xml"
[ -s "$metainfo" ] || fail "brak metadanych AppStream"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$metainfo" >"$prefix/as" 2>&1 ||
        { cat "$prefix/as"; fail "appstreamcli odrzucił metadane"; }
fi
echo "Instalacja w $prefix: wszystko na miejscu."
