#!/usr/bin/env bash
# Builds what a household installs, versions from catalogue/identite.json:
#   dist/domelia_<version>_amd64.deb                 Debian and Ubuntu (scripts/paquet-debian.sh)
#   dist/TAVRIM-Domelia-Pro-Setup-<version>.exe      Windows, for one user (scripts/windows.sh)
# Installs what is missing and builds first. `scripts/paquets.sh deb` builds the Debian package only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/installer.sh
scripts/construire.sh
scripts/paquet-debian.sh
[ "${1:-}" = deb ] && exit 0

version="$(node -p "require('./catalogue/identite.json').application.version")"
DOMELIA_WINDOWS=1 scripts/installer.sh
scripts/windows.sh programme
cp "build/windows/TAVRIM-Domelia-Pro-Setup-$version.exe" dist/
echo "$PWD/dist/TAVRIM-Domelia-Pro-Setup-$version.exe"
