#!/usr/bin/env bash
# Installs the Debian packages that building, testing and playing Swell need; does nothing
# when they are all there already. With --web also what the browser build and its tests need:
# Debian's emscripten and Chromium, Bullet's Debian source package (build/bullet-src) and the
# browser driver from npm (build/web-node).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

web=0
[[ "${1:-}" == "--web" ]] && web=1

packages=(
    g++ cmake ninja-build pkg-config clang-14 libclang-rt-14-dev clang-format-14
    libbullet-dev libglm-dev libstb-dev libspdlog-dev libcli11-dev nlohmann-json3-dev
    libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl1 libgles2 libopenal-dev libcurl4-openssl-dev
    fonts-dejavu-core xvfb xauth xdotool sox python3
    libgtest-dev libgmock-dev libbenchmark-dev
)
if [[ $web -eq 1 ]]; then
    packages+=(emscripten nodejs chromium dpkg-dev python3 brotli)
    # A Node.js that brings its own npm conflicts with Debian's npm package.
    command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    if [[ "$status" != "installed" ]]; then
        missing+=("$p")
    fi
done

if [[ ${#missing[@]} -gt 0 ]]; then
    line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing packages: ${missing[*]}" >&2
        echo "Run as root:" >&2
        echo "  $line" >&2
        exit 1
    fi

    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

[[ $web -eq 1 ]] || exit 0
exec bash scripts/setup-web.sh
