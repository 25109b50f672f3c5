#!/usr/bin/env bash
# Configures and builds the whole project.
#   scripts/build.sh [--sanitize] [--build-dir DIR] [extra cmake -D options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Parallel jobs: PAPERLANE_JOBS, else the cores up to 8 (the CI machine's
# size, and what a shared build machine can spare).
jobs=${PAPERLANE_JOBS:-$(nproc)}
if [ -z "${PAPERLANE_JOBS:-}" ] && [ "$jobs" -gt 8 ]; then
  jobs=8
fi

sanitize=OFF
build_dir=""
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=ON ;;
    --build-dir) build_dir=$2; shift ;;
    *) extra+=("$1") ;;
  esac
  shift
done
if [ -z "$build_dir" ]; then
  if [ "$sanitize" = ON ]; then build_dir="$root/build-asan"; else build_dir="$root/build"; fi
fi

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPAPERLANE_SANITIZE="$sanitize" "${extra[@]}"
cmake --build "$build_dir" --parallel "$jobs"
