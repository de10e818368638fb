#!/usr/bin/env bash
# Builds the interface, then the C++ program with the built interface embedded in it.
set -euo pipefail
cd "$(dirname "$0")/.."

npx vite build --logLevel warn
cmake -S . -B build/cpp -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/cpp -j "$(nproc)" -- --no-print-directory 2>&1 | grep -vE '^\[ *[0-9]+%\]|^(Consolidate|Scanning)' || true
test -x build/cpp/host/domelia || { echo "La construction du programme a échoué." >&2; exit 1; }
