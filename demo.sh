#!/usr/bin/env bash
# Builds what is missing, then runs the tool's demo: a generated recording of
# known structure analysed with `vorn analyze` (every detector on one
# decoding). Arguments go to `vorn demo` (e.g. --plot demo.svg, --keep DIR,
# --output all.json).
set -euo pipefail
cd "$(dirname "$0")"
bash cmake/install-deps.sh demo
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target vorn_cli >/dev/null
exec build/release/vorn demo "$@"
