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

cmake -S . -B "$dir" -DTESSIVANE_SANITIZER="$sanitizer" -DTESSIVANE_BUILD_BENCH="$bench" >/dev/null
cmake --build "$dir" -j"$(nproc)"
echo "$dir"
