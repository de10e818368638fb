#!/usr/bin/env bash
# Installs what the project needs and is missing: Debian packages, then the npm packages of the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."

paquets=(
  build-essential cmake pkg-config
  libsqlite3-dev libssl-dev nlohmann-json3-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libwebkit2gtk-4.1-dev xvfb xauth
  chromium sqlite3 poppler-utils
  librsvg2-bin zbar-tools
  lintian appstream desktop-file-utils dpkg-dev
  locales
)
# The Windows build (cross-compiled, tested under Wine, packed by NSIS), unless DOMELIA_WINDOWS=0.
if [ "${DOMELIA_WINDOWS:-1}" != 0 ]; then
  paquets+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64 nsis)
fi
command -v node >/dev/null 2>&1 || paquets+=(nodejs npm)
command -v npm >/dev/null 2>&1 || paquets+=(npm)

manquants=()
for p in "${paquets[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    manquants+=("$p")
  fi
done

if ((${#manquants[@]})); then
  echo "Installation des paquets Debian manquants : ${manquants[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}" >/dev/null
fi

# A French locale: the core's tests run once under it (the window's toolkit sets the user's locale
# at start, and number conversions must not follow it).
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  echo "Génération de la locale fr_FR.UTF-8"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" sed -i 's/^# *fr_FR.UTF-8 UTF-8/fr_FR.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi

# npm packages: exactly the lock file, again whenever it changed.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "Installation des paquets npm (npm ci)"
  npm ci --no-audit --no-fund --loglevel=error
fi
