#!/usr/bin/env bash
# Sets everything up and runs the whole test suite (under ASan and UBSan).
# JOBS=n limits the parallel build and test jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test
cd "$root/build/test"
ctest --output-on-failure -j "${JOBS:-$(nproc)}"
