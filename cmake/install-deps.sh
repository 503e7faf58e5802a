#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Needs root (apt-get) only when something is missing.
set -euo pipefail

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev)
# The media conversion library (codec/) and the command-line tool (host/), Linux only.
packages+=(libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev)
packages+=(libcli11-dev nlohmann-json3-dev ffmpeg)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
