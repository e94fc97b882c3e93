#!/usr/bin/env bash
# Runs the end-to-end tests with the program under valgrind's memcheck; any error fails.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug >/dev/null
cmake --build --preset debug
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
export QUENDORAX_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect --log-file=$logs/vg.%p.log"
status=0
for test in build/debug/tests/*_e2e_test; do
  "$test" --gtest_brief=1 || status=1
done
if grep -l . "$logs"/vg.*.log 2>/dev/null; then
  cat "$logs"/vg.*.log
  status=1
fi
ls "$logs" | wc -l | xargs echo "program runs checked:"
exit $status
