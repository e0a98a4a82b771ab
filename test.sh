#!/usr/bin/env bash
# Builds everything and runs every test: ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/requisitos.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)"
ctest --preset default
