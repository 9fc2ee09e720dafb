#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVENIC_WERROR=ON
cmake --build build --parallel
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
