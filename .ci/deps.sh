#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop game need,
# skipping what is already there. Safe to run again.
set -euo pipefail
PKGS=(cmake make g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
      libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libgl-dev
      libpugixml-dev nlohmann-json3-dev libstb-dev zlib1g-dev libpng-dev libvorbis-dev libfreetype-dev libjpeg-dev
      xvfb xauth imagemagick xdotool parallel fonts-wqy-microhei fonts-dejavu-core
      default-jdk-headless llvm-14 lldb-14)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "installing: ${missing[*]}"
  # CI updates the index once for every step and says so; elsewhere it may be stale.
  [ -n "${GRAVOK_APT_UPDATED:-}" ] || $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
