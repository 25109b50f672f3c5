#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh [--sanitize] [--build-dir DIR] [-- ctest options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Parallel jobs: PAPERLANE_JOBS, else the cores up to 8 (the CI machine's
# size, and what a shared build machine can spare).
jobs=${PAPERLANE_JOBS:-$(nproc)}
if [ -z "${PAPERLANE_JOBS:-}" ] && [ "$jobs" -gt 8 ]; then
  jobs=8
fi

build_args=()
ctest_args=()
sanitize=OFF
build_dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=ON; build_args+=("$1") ;;
    --build-dir) build_dir=$2; build_args+=("$1" "$2"); shift ;;
    --) shift; ctest_args=("$@"); break ;;
    *) build_args+=("$1") ;;
  esac
  shift
done
if [ -z "$build_dir" ]; then
  if [ "$sanitize" = ON ]; then build_dir="$root/build-asan"; else build_dir="$root/build"; fi
fi

"$root/scripts/build.sh" "${build_args[@]}"

if [ "$sanitize" = ON ]; then
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  # Third-party allocations that live until exit (fontconfig's caches);
  # never an entry for our own code.
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
fi
cd "$build_dir"
ctest --output-on-failure --parallel "$jobs" "${ctest_args[@]}"
