#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel
if [ ! -x build/app/tolvenic ]; then
  echo "The program is not part of this build yet: only the libraries and tests were built." >&2
  exit 1
fi
exec build/app/tolvenic "$@"
