#!/usr/bin/env bash
# Sets everything up and runs the example host program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" release
"$root/build/release/zelkar_example"
