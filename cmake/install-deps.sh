#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing:
# the native toolchain and test libraries, and for the Windows build the
# MinGW-w64 i686 cross compiler, GoogleTest's sources and Wine with its 32-bit
# part (wine32 comes from the i386 architecture, added here when missing).
# "demo" takes only what building and running the tool needs (compiler,
# CMake, FFmpeg's development packages, the tool's libraries), "native" adds
# the native test libraries, "fuzz" those and clang for fuzz/run.sh, and the
# default all of them and the Windows group. Needs
# root (dpkg, apt-get) only when something is missing.
set -euo pipefail

group=${1:-all}
packages=(build-essential cmake pkg-config)
# The media conversion library (codec/) and the command-line tool (host/), Linux only.
packages+=(libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev)
packages+=(libcli11-dev nlohmann-json3-dev)
# The tests make their media with FFmpeg's command-line tool; the demo writes
# its recording through the libraries.
if [ "$group" != demo ]; then
  packages+=(ffmpeg libgtest-dev libgmock-dev libbenchmark-dev)
fi
# The fuzzing harnesses (fuzz/run.sh) build with clang and its sanitizer runtimes.
if [ "$group" = fuzz ] || [ "$group" = all ]; then
  packages+=(clang libclang-rt-dev)
fi
if [ "$group" = all ]; then
  packages+=(g++-mingw-w64-i686-posix googletest wine wine32:i386)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [[ " ${missing[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
