#!/bin/sh
# libFuzzer runs on the two file readers anyone can hand the program: the Sync package reader and the
# backup reader (clang with -fsanitize=fuzzer, ASan + UBSan). Needs the core library that
# scripts/construire.sh builds in build/cpp.
#   bench/fuzz_fichiers.sh [seconds=60]
set -eu
cd "$(dirname "$0")/.."
out=build/fuzz
seconds="${1:-60}"
mkdir -p "$out/corpus-paquet" "$out/corpus-sauvegarde" "$out/obj"
printf '%s' '{"version_format":1,"tables":{"provisions_stocks":[{"id":"a","designation":"Mil","version_enregistrement":2}]},"tombstones":[{"table":"provisions_stocks","id":"riz","deleted_at":"2026-01-01T00:00:00.000Z"}]}' \
  > "$out/corpus-paquet/paquet"
printf '%s' '{"structure":{"nomOrganisme":"F","niveaux":["a"]},"provisions_stocks":[{"id":"a","version_enregistrement":3}]}' \
  > "$out/corpus-sauvegarde/contenu"
printf '%s' '{"version":1,"iterations":1,"sel":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16],"iv":[1,2,3,4,5,6,7,8,9,10,11,12],"donnees":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]}' \
  > "$out/corpus-sauvegarde/fichier"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -I. -DNDEBUG"
# The readers themselves are built here, instrumented (coverage, ASan, UBSan); the rest of the core comes
# from the library scripts/construire.sh built, whose members the linker then leaves out.
objects=""
for f in core/json/bornes.cpp core/sync/paquet.cpp core/sync/sauvegarde.cpp core/store/replace.cpp; do
  o="$out/obj/$(echo "$f" | tr '/' '_').o"
  [ "$o" -nt "$f" ] || clang++ $flags -c "$f" -o "$o"
  objects="$objects $o"
done
for target in paquet sauvegarde; do
  clang++ $flags -fsanitize=fuzzer "bench/fuzz_$target.cpp" $objects build/cpp/core/libdomelia_core.a \
    -lsqlite3 -lcrypto -lpthread -o "$out/fuzz_$target"
  "$out/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$out/corpus-$target"
done
