#!/usr/bin/env bash
# Builds the disassembler and disassembles the bundled sample ROM into a listing.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target quendorax
cd samples
../build/release/quendorax HELLO/L /C:0,16\'C000,N,Y
echo
echo "Listing written to $(pwd)/HELLO.LST"
