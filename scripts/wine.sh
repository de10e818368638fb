#!/usr/bin/env bash
# Runs a Windows program of the build under Debian's wine64, in the project's own Wine prefix
# (build/wine, made on first use), quiet and without the Mono or Gecko installers.
#   scripts/wine.sh build/windows/host/domelia.exe --navigateur
#   scripts/wine.sh --wait      waits until every program of this prefix has ended
#   scripts/wine.sh --stop      ends this prefix's Wine processes (and only this prefix's)
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
wine_bin="$(dpkg -L wine64 2>/dev/null | grep -m1 '/wine64$' || true)"
[ -x "$wine_bin" ] || { echo "wine64 introuvable : apt-get install wine64" >&2; exit 127; }
export WINEPREFIX="${WINEPREFIX:-$racine/build/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# Wine's own user folders (Documents...) must not be links into the real home of whoever runs this.
export HOME="$WINEPREFIX/maison"
mkdir -p "$HOME"
wineserver="$(dirname "$wine_bin")/wineserver"
case "${1:-}" in
  --stop) "$wineserver" -k 2>/dev/null || true; exit 0 ;;
  --wait) "$wineserver" -w 2>/dev/null || true; exit 0 ;;
esac
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine_bin" wineboot -i >/dev/null 2>&1 || true
  "$wineserver" -w
  # The user's folders stay inside the prefix: real folders, not links to the home above.
  for lien in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$lien" ]; then rm "$lien" && mkdir -p "$lien"; fi
  done
fi
exec "$wine_bin" "$@"
