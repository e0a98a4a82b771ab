#!/usr/bin/env bash
# Builds (if needed) and starts one program: ./run.sh petersonpair
set -euo pipefail
aqui=$PWD  # the program runs where it was called: readerswriters uses the file found there
cd "$(dirname "$0")"
programas=(petersonpair diningtable slotbuffer queuebuffer readerswriters petersongroup ticketqueue)
if [ $# -ne 1 ] || [[ ! " ${programas[*]} " == *" $1 "* ]]; then
  echo "usage: ./run.sh PROGRAM   (one of: ${programas[*]})" >&2
  exit 2
fi
source scripts/requisitos.sh
[ -x "build/default/$1/$1" ] || echo "run.sh: building $1 first; this takes some seconds" >&2
cmake --preset default >/dev/null
cmake --build --preset default --target "$1" -j "$(nproc)" >/dev/null
raiz=$PWD
cd "$aqui"
exec "$raiz/build/default/$1/$1"
