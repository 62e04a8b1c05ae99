#!/usr/bin/env bash
# Sets up, builds the release preset and plays. Until the windowed game exists this runs the
# headless runner on the main scene; arguments given here replace the default ones.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

./scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target crowd_headless

if [[ $# -eq 0 ]]; then
    set -- --scene scenes/main.json --frames 600 --seed 1
fi
exec build/release/src/app/crowd_headless "$@"
