#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
# Without DISHORA_HOME: on the sample program folder dist/sample, whose sample
# data (recipe kinds, ingredients, dishes, two months of recipes around today,
# pictures) is written once by tools/mksample and never overwritten.
# With DISHORA_HOME: on that folder, with a fresh RECIPE.MDB where it has none.
# An existing database is never overwritten.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --run
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDISHORA_TESTS=OFF
cmake --build build-release
if [ -n "${DISHORA_HOME:-}" ]; then
  PREFIX="$DISHORA_HOME"
else
  PREFIX="$PWD/dist/sample"
  build-release/tools/mksample "$PREFIX"
fi
cmake --install build-release --prefix "$PREFIX"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY is not set). Starting under xvfb-run (screen 1280x1024x24); the window is not visible." >&2
  echo "To see it, run from a desktop session, or: DISPLAY=:0 $PREFIX/dishora" >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$PREFIX/dishora"
fi
exec "$PREFIX/dishora"
