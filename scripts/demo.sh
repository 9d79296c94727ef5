#!/usr/bin/env bash
# Sets everything up, builds, and opens the remote's window on a simulated
# unit: no hardware needed, and no settings file of the user's is touched.
# The command-line tour is scripts/cli-demo.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build=$(scripts/build.sh plain | tail -n 1)
exec "$build/app/tessivane-remote" --demo "$@"
