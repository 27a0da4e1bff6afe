#!/usr/bin/env bash
# What the browser build needs beyond Debian's packages (run through `setup.sh --web`):
# Bullet's own Debian source package, of the version the desktop build links, unpacked into
# build/bullet-src; and the browser driver (puppeteer-core, which downloads no browser) into
# build/web-node. Does nothing for what is there already.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

version=$(dpkg-query -W -f='${Version}' libbullet-dev)
src=build/bullet-src
if [[ ! -f "$src/$version/CMakeLists.txt" ]]; then
    # apt fetches source packages only through deb-src entries; this one is made from the
    # machine's own binary entries and given to these two calls alone.
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    mkdir -p "$tmp/lists/partial"
    if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/*.sources > "$tmp/src.sources"
        list=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$tmp/parts")
        mkdir -p "$tmp/parts" && mv "$tmp/src.sources" "$tmp/parts/"
    else
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$tmp/src.list"
        list=(-o Dir::Etc::SourceList="$tmp/src.list" -o Dir::Etc::SourceParts=-)
    fi
    opts=("${list[@]}" -o Dir::State::Lists="$tmp/lists")
    apt-get "${opts[@]}" update -q
    mkdir -p "$src/download"
    (cd "$src/download" && apt-get "${opts[@]}" source -q --download-only "bullet=$version")
    rm -rf "$src/$version"
    # Unpacked with Debian's own patches applied, as the desktop's library was built.
    dpkg-source --no-check -x "$src"/download/bullet_"${version#*:}".dsc "$src/$version" >/dev/null
    echo "Bullet $version source in $src/$version"
fi

node_dir=build/web-node
if [[ ! -d "$node_dir/node_modules/puppeteer-core" ]]; then
    mkdir -p "$node_dir"
    (cd "$node_dir" && npm install --no-audit --no-fund --silent puppeteer-core@22 >/dev/null)
    echo "puppeteer-core in $node_dir"
fi
