# shellcheck shell=bash
# Sourced by the packaging tests: their arguments (BUILD-DIR VERSION PROGRAM...), a work
# folder that goes at the end with every program the test left running, and fail.
set -euo pipefail
export LC_ALL=C
build="$1"
version="$2"
shift 2
programs=("$@")

work="$(mktemp -d)"
cleanup() {
  local running
  mapfile -t running < <(jobs -p)
  [ ${#running[@]} -eq 0 ] || kill "${running[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
