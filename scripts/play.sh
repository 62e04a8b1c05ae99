#!/usr/bin/env bash
# Sets up, builds the release preset and plays. Until the windowed game exists this runs the
# headless game: the bot plays three rounds. Arguments given here replace the default ones.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

./scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target crowd_headless

if [[ $# -eq 0 ]]; then
    set -- play --rounds 3 --seed 1
fi
exec build/release/src/app/crowd_headless "$@"
