#!/bin/sh
# Short libFuzzer run on the request parser, the head checks and the Wi-Fi router (clang with -fsanitize=fuzzer).
#   bench/fuzz_requete.sh [seconds=60]
set -eu
cd "$(dirname "$0")/.."
out=build/fuzz
mkdir -p "$out/corpus"
h='Host: 127.0.0.1:47820\r\n'
j='Content-Type: application/json\r\n'
printf "GET /api/wifi/salt?identifiant=awa HTTP/1.1\r\n$h\r\n" > "$out/corpus/salt"
printf "GET /api/wifi/info HTTP/1.1\r\nHost: maison.local:47820\r\n\r\n" > "$out/corpus/info"
printf "POST /api/wifi/login HTTP/1.1\r\n$h$j%s\r\n\r\n%s" 'Content-Length: 40' '{"identifiant":"awa","pin_hash_hex":"aa"}' > "$out/corpus/login"
printf "POST /api/wifi/rejoindre HTTP/1.1\r\n$h$j%s\r\n\r\n%s" 'Content-Length: 17' '{"code":"123456"}' > "$out/corpus/join"
printf "POST /api/wifi/mutate HTTP/1.1\r\n$h${j}Authorization: Bearer x\r\n%s\r\n\r\n%s" 'Content-Length: 81' \
  '{"op_uuid":"9b2d0c7e-4f5a","type":"upsert","table":"provisions","record":{"id":"1"}}' > "$out/corpus/mutate"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. \
  bench/fuzz_requete.cpp host/net/http.cpp core/json/bornes.cpp core/security/hmac.cpp host/assets/asset_store.cpp host/bridge/safe_name.cpp \
  core/security/token.cpp host/wifi/access_endpoints.cpp host/wifi/data_endpoints.cpp core/comptes/identifiant.cpp \
  host/wifi/instants.cpp host/wifi/mutation_rules.cpp host/wifi/protocol.cpp host/wifi/runtime.cpp host/wifi/session_token.cpp \
  host/wifi/state_file.cpp host/wifi/throttle.cpp -lcrypto -lz -o "$out/fuzz_requete"
"$out/fuzz_requete" -max_total_time="${1:-60}" -max_len=8192 -print_final_stats=1 "$out/corpus"
