#!/usr/bin/env bash
# Builds the libFuzzer target (clang, ASan and UBSan) and runs it on the seed corpus.
# Usage: scripts/fuzz.sh [seconds] [extra libFuzzer options...]   (default 120 seconds)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
shift || true
if ! command -v clang++ >/dev/null || [ ! -e "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]; then
  apt-get update -qq && apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/* "$corpus/"
build/fuzz/fuzz/fuzz_run -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$corpus/" "$@" "$corpus" 2>&1 | grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)' 
