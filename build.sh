#!/usr/bin/env bash
# Builds the component (static and shared library) in build/release.
set -euo pipefail
cd "$(dirname "$0")"
bash cmake/install-deps.sh native
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"
echo "built: build/release/libvorn.so, build/release/libvorn_static.a"
