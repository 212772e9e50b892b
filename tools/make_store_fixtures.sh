#!/usr/bin/env bash
# Rebuilds the card store fixtures in tests/data/store from tools/store_fixtures.cpp.
# The files depend on the store's fixed keys: run this again only when they change.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DVELMORAN_CORE_ONLY=ON >/dev/null
cmake --build "$build" --target store_fixtures -j"$(nproc)"
"$build/tools/store_fixtures" tests/data/store
ls -l tests/data/store
