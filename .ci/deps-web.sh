#!/usr/bin/env bash
# Installs what the browser build (make web) and its page test (make test-web) need, skipping
# what is already there, and unpacks Debian's sources of the C libraries the game links (zlib,
# pugixml) into build/web-deps/, where the emscripten build compiles them. Safe to run again.
# CI runs it before its page step (.ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
PKGS=(emscripten libstb-dev nlohmann-json3-dev chromium nodejs fonttools)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
if ((${#missing[@]})); then
  # nodejs may come from elsewhere than Debian; a node on the PATH is enough.
  if command -v node >/dev/null; then missing=("${missing[@]/nodejs}"); fi
  echo "installing: ${missing[*]}"
  # CI updates the index once for every step and says so; elsewhere it may be stale.
  [ -n "${GRAVOK_APT_UPDATED:-}" ] || $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends ${missing[*]}
fi

# Debian's source packages, unpacked once: zlib and pugixml have no emscripten build in Debian.
DEPS=build/web-deps
mkdir -p "$DEPS/src"
need_sources=()
[ -f "$DEPS/src/zlib/zlib.h" ] || need_sources+=(zlib)
[ -f "$DEPS/src/pugixml/src/pugixml.cpp" ] || need_sources+=(pugixml)
if ((${#need_sources[@]})); then
  if ! grep -rqsE '^(deb-src|Types: .*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "adding Debian's source index (deb-src) to apt"
    $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    $SUDO apt-get update -qq
  fi
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source --download-only -qq "${need_sources[@]}")
  for name in "${need_sources[@]}"; do
    rm -rf "$DEPS/src/$name"
    mkdir -p "$DEPS/src/$name"
    tar -xf "$tmp"/${name}_*.orig.tar.* -C "$DEPS/src/$name" --strip-components=1
    echo "unpacked Debian's $name source into $DEPS/src/$name"
  done
  rm -rf "$tmp"
fi
