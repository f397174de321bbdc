#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing Korvane:
# the native toolchain, the mingw-w64 i686 cross compiler, Wine with Xvfb (and qemu-user for
# machines that cannot execute 32-bit code), and the
# single-format tools and Python bindings used as test oracles. Safe to run again.
set -euo pipefail

need=(cmake g++ make ninja-build clang libgtest-dev libgmock-dev libbenchmark-dev
      g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine32:i386 wine64 xvfb xauth xdotool imagemagick
      qemu-user 7zip xz-utils libxml2-utils
      libevtx-utils libevt-utils libregf-utils reglookup libscca-utils liblnk-utils
      python3-libevtx python3-libevt python3-libregf python3-libscca python3-liblnk python3-libfwsi)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${need[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: everything is installed"
else
  echo "bootstrap: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Where the kernel cannot execute 32-bit programs, the 32-bit Wine loader runs under qemu-i386
# with a small preloaded library (tools/wine32/), built into build/wine32.
here=$(dirname "$0")
if ! "$here/wine32/native.sh"; then
  echo "bootstrap: 32-bit programs run through qemu-i386: $("$here/wine32/setup.sh")"
fi
