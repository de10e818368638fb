#!/usr/bin/env bash
# Cross-builds the Windows program, its test programs and its installer with mingw-w64, after the
# Linux build (scripts/construire.sh), whose embedded-interface tool and built interface it reuses.
# Output: build/windows/host/domelia.exe, build/windows/*/..._tests.exe,
#         build/windows/TAVRIM-Domelia-Pro-Setup-<version>.exe (version from catalogue/identite.json)
#   scripts/windows.sh programme   builds only the program and its setup (what scripts/paquets.sh needs)
set -euo pipefail
cd "$(dirname "$0")/.."

# SQLite's amalgamation, exactly as the lock file pins it; the package's install scripts never run.
sqlite=third_party/sqlite
if [ ! -f "$sqlite/node_modules/.package-lock.json" ] || [ "$sqlite/package-lock.json" -nt "$sqlite/node_modules/.package-lock.json" ]; then
  (cd "$sqlite" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

test -x build/cpp/host/embed_assets || { echo "Construisez d'abord le programme Linux (scripts/construire.sh)." >&2; exit 1; }
cmake --no-warn-unused-cli -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DDOMELIA_EMBED_TOOL="$PWD/build/cpp/host/embed_assets" -DDOMELIA_UI_DIST="$PWD/build/ui" >/dev/null
cibles=(domelia core_tests host_tests wifi_tests)
[ "${1:-}" = programme ] && cibles=(domelia)
cmake --build build/windows -j 2 --target "${cibles[@]}" -- --no-print-directory 2>&1 \
  | grep -vE '^\[ *[0-9]+%\]|^(Consolidate|Scanning)' || true
test -f build/windows/host/domelia.exe || { echo "La construction Windows a échoué." >&2; exit 1; }

version="$(node -p "require('./catalogue/identite.json').application.version")"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DRACINE="$PWD" \
  -DSORTIE="$PWD/build/windows/TAVRIM-Domelia-Pro-Setup-$version.exe" host/windows/installer.nsi
