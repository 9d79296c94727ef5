#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh [plain|address|thread]
set -euo pipefail
cd "$(dirname "$0")/.."

flavour="${1:-plain}"
case "$flavour" in
    plain) dir=build; sanitizer="" ;;
    address) dir=build-asan; sanitizer=address ;;
    thread) dir=build-tsan; sanitizer=thread ;;
    *) echo "usage: $0 [plain|address|thread]" >&2; exit 2 ;;
esac
bench=ON
[ -n "$sanitizer" ] && bench=OFF

# The sanitizer builds are for finding faults, not for speed: -O1 with line
# tables only is what the sanitizers' own guides suggest, keeps every report's
# file and line, and compiles in about two thirds of the time of -O2 -g.
flags=()
[ -n "$sanitizer" ] && flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
cmake -S . -B "$dir" -DTESSIVANE_SANITIZER="$sanitizer" -DTESSIVANE_BUILD_BENCH="$bench" \
    "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
echo "$dir"
