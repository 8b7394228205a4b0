#!/usr/bin/env bash
# Installs the Debian packages the project needs (only when one is missing),
# then configures and builds one configuration.
#   scripts/setup.sh [release|test|bench]   (default: release)
#   release: the library and the example host (build/release)
#   test:    the test suite under the sanitizers (build/test)
#   bench:   the release build with the benchmarks and the sample tools, beside
#            zxing-cpp 3.1.1 (built once through ../shared/anchors/build-zxing-cpp.sh)
# JOBS=n limits the parallel build jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}

packages=$(grep -v '^#' "$root/scripts/packages.txt")
# zxing-cpp 3.1.1's build needs stb for its reader tool.
[[ "$config" == bench ]] && packages+=$'\nlibstb-dev'
missing=()
while read -r pkg; do
    [[ -z "$pkg" ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done <<< "$packages"

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=${JOBS:-$(nproc)}
# ccache hits across clones of the repository in other folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
case "$config" in
    release)
        # The library and the example host only (a configuration made by
        # `bench` keeps its benchmarks, built by that command).
        cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DZELKAR_BUILD_TESTS=OFF >/dev/null
        cmake --build "$root/build/release" -j "$jobs" --target zelkar_barcode zelkar_example
        ;;
    bench)
        anchors="$root/../shared/anchors"
        [[ -x "$anchors/build-zxing-cpp.sh" ]] || anchors="$root/../../shared/anchors"
        zxing3=$(JOBS="$jobs" "$anchors/build-zxing-cpp.sh")
        cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DZELKAR_BUILD_TESTS=OFF -DZELKAR_BUILD_BENCH=ON -DZELKAR_ZXING3_PREFIX="$zxing3" >/dev/null
        cmake --build "$root/build/release" -j "$jobs"
        ;;
    test)
        # One configuration for the suite: AddressSanitizer and UBSan, test exports on.
        # No optimisation, line tables only (-g1) and the gold linker halve a
        # cold build (about 13 minutes on two cores); the suite still runs in
        # about a minute, and sanitizer reports keep file:line.
        cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
            -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" \
            -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=gold" -DCMAKE_SHARED_LINKER_FLAGS="-fuse-ld=gold" \
            -DZELKAR_SANITIZE=ON -DZELKAR_TEST_EXPORTS=ON -DZELKAR_BUILD_BENCH=OFF >/dev/null
        cmake --build "$root/build/test" -j "$jobs"
        ;;
    *)
        echo "unknown configuration: $config" >&2
        exit 2
        ;;
esac
