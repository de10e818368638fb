#!/usr/bin/env bash
# Start-up to first answer: starts the program in browser mode, waits for its address line,
# fetches the page once, then stops it. Time it as a whole, e.g. `hyperfine bench/demarrage.sh`.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
dossier=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$dossier"' EXIT
mkfifo "$dossier/sortie"
"$racine/build/cpp/host/domelia" --navigateur --donnees "$dossier/donnees" >"$dossier/sortie" &
pid=$!
read -r ligne <"$dossier/sortie"
adresse=${ligne#Ouvrez }
curl -sf -o /dev/null "${adresse%%#*}"
