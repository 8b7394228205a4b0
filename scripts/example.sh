#!/usr/bin/env bash
# Sets everything up and runs the example host program.
# JOBS=n limits the parallel build jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" release
"$root/build/release/zelkar_example"
