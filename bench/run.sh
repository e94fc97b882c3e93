#!/usr/bin/env bash
# Builds the optimised program and prints the benchmark tables; Debian's cc65 is installed
# when missing: da65 for the comparison column only, the rest to build the real-ROM corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
if { ! command -v da65 >/dev/null || [ ! -x /usr/bin/time ]; } && [ "$(id -u)" = 0 ]; then
  apt-get install -y -qq cc65 time >/dev/null 2>&1 || (apt-get update -qq && apt-get install -y -qq cc65 time >/dev/null)
fi
cmake --preset release >/dev/null
cmake --build --preset release --target quendorax >/dev/null
python3 bench/bench.py build/release/quendorax
