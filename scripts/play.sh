#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it: in a window when there is
# a display, else one headless autoplayed race with its report on stdout. Extra arguments go
# to swell.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec build/default/swell "$@"
else
    exec build/default/swell --headless --autoplay --races 1 --report - "$@"
fi
