#!/usr/bin/env bash
# Builds everything and runs every test; with --sanitize under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
if [[ "${1:-}" == "--sanitize" ]]; then preset=sanitize; fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j2
