#!/usr/bin/env bash
# Builds the core library and its test program a second time, under AddressSanitizer and
# UndefinedBehaviorSanitizer (build/asan), and runs every core test once in one process under the French
# locale: a read of freed memory, an overflow or undefined behaviour stops the run and fails it.
# Usage: scripts/sanitiseurs.sh [JUnit XML file written by the test program]
set -euo pipefail
cd "$(dirname "$0")/.."
sortie="$(realpath -m "${1:-build/tests/asan-core_tests.xml}")"
rm -f "$sortie"

drapeaux="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 keeps the build and the run short; the sanitizers see the same faults as at -O0.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$drapeaux" -DCMAKE_EXE_LINKER_FLAGS="$drapeaux" >/dev/null
# The compiler's output goes to a log (GCC warns about its own <regex> under the sanitizers); errors are shown.
journal=build/asan/construction.log
if ! cmake --build build/asan -j "$(nproc)" --target core_tests -- --no-print-directory >"$journal" 2>&1; then
  grep -E "error|Error" -A5 "$journal" | head -60 >&2
  echo "La construction sous sanitizers a échoué." >&2
  exit 1
fi

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Under a French locale, as a French desktop runs the window: numbers must not follow it.
LC_ALL=fr_FR.UTF-8 build/asan/core/core_tests --gtest_brief=1 "--gtest_output=xml:$sortie"
