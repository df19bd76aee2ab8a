#!/usr/bin/env bash
# Installs what is missing, builds, installs into the program folder (a fresh
# RECIPE.MDB only where none exists) and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
PREFIX="${DISHORA_HOME:-$PWD/dist}"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDISHORA_TESTS=OFF
cmake --build build-release
cmake --install build-release --prefix "$PREFIX"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY is not set). Starting under xvfb-run; the window is not visible." >&2
  echo "To see it, run from a desktop session, or: DISPLAY=:0 $PREFIX/dishora" >&2
  exec xvfb-run -a "$PREFIX/dishora"
fi
exec "$PREFIX/dishora"
