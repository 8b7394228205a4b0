#!/usr/bin/env bash
# Sets everything up and runs the whole test suite (under ASan and UBSan).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test
cd "$root/build/test"
ctest --output-on-failure -j "$(nproc)"
