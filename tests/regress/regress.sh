#!/usr/bin/env bash
# regress.sh check|record BIN_DIR STREAM...
#
# For each recorded stream NAME.nmea: kelvane-cli decode's screens on each of the five
# pages (NAME.screens) and the window's capture log on each page (NAME.capture), made in
# a working folder of their own with settings of their own. A NAME.pagefile beside the
# stream is that folder's page file. check compares them with the files beside the stream
# and shows the difference; record writes them there.
set -euo pipefail

mode=$1
bin=$2
shift 2
case $mode in
  check | record) ;;
  *)
    echo "usage: regress.sh check|record BIN_DIR STREAM..." >&2
    exit 2
    ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# outputs STREAM DIR: NAME.screens and NAME.capture of STREAM, written into DIR.
outputs() {
  local stream=$1 out=$2 name run page
  name=$(basename "$stream" .nmea)
  run="$work/run"
  rm -rf "$run"
  mkdir -p "$run/config"
  local pagefile="${stream%.nmea}.pagefile"
  [ -f "$pagefile" ] && cp "$pagefile" "$run/Kelvane_Page_File.txt"
  : >"$out/$name.screens"
  : >"$out/$name.capture"
  for page in 1 2 3 4 5; do
    [ "$page" = 1 ] || echo >>"$out/$name.screens"
    (cd "$run" && XDG_CONFIG_HOME="$run/config" "$bin/kelvane-cli" decode --page "$page" "$stream") \
      >>"$out/$name.screens"
    (cd "$run" && XDG_CONFIG_HOME="$run/config" "$bin/kelvane-regress-capture" "$stream" "$page" "$run/log.txt")
    printf 'page %s\n' "$page" >>"$out/$name.capture"
    cat "$run/log.txt" >>"$out/$name.capture"
  done
}

failed=0
for stream in "$@"; do
  stream=$(realpath "$stream")
  name=$(basename "$stream" .nmea)
  folder=$(dirname "$stream")
  if [ "$mode" = record ]; then
    outputs "$stream" "$folder"
    echo "wrote $folder/$name.screens and $folder/$name.capture"
    continue
  fi
  mkdir -p "$work/got"
  outputs "$stream" "$work/got"
  for kind in screens capture; do
    if ! diff -u --label "expected $name.$kind" --label "now $name.$kind" "$folder/$name.$kind" \
      "$work/got/$name.$kind"; then
      failed=1
    fi
  done
done
exit "$failed"
