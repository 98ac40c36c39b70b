#!/usr/bin/env bash
# Installs what the ARM64 build (the arm64 preset) and its run under emulation (make test-arm64)
# need, skipping what is already there: Debian's cross compiler, qemu's user mode with the binfmt
# hook that lets the kernel start aarch64 programs (ctest, CMake and the asset tool start them
# like any other), and the :arm64 development packages of the libraries the build links.
# Safe to run again.
set -euo pipefail
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"

HOST_PKGS=(g++-aarch64-linux-gnu qemu-user qemu-user-binfmt binfmt-support pkg-config nlohmann-json3-dev)
ARM64_PKGS=(libc6-dev zlib1g-dev libpugixml-dev libgtest-dev libgmock-dev libpng-dev libjpeg-dev
            libfreetype-dev libvorbis-dev libstb-dev)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "adding the arm64 architecture to dpkg"
  $SUDO dpkg --add-architecture arm64
  need_update=1
fi
missing=()
for p in "${HOST_PKGS[@]}"; do installed "$p" || missing+=("$p"); done
for p in "${ARM64_PKGS[@]}"; do installed "$p:arm64" || missing+=("$p:arm64"); done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  # CI adds the architecture and updates the index once, before every step; elsewhere it may be
  # stale, and a new architecture has no index yet.
  if [ -z "${GRAVOK_APT_UPDATED:-}" ] || [ -n "${need_update:-}" ]; then $SUDO apt-get update -qq; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The kernel starts aarch64 programs through binfmt_misc. A container may come without it mounted,
# and the package's hook only registers qemu once it is.
if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
  $SUDO mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
fi
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]; then
  $SUDO update-binfmts --import qemu-aarch64 >/dev/null 2>&1 || $SUDO update-binfmts --enable qemu-aarch64
fi
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]; then
  echo "qemu-aarch64 is not registered with binfmt_misc: aarch64 programs cannot be started" >&2
  exit 1
fi
