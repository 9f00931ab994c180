# Sourced by scripts/test --stress N: finds the tests that fail only now and then. Each round
# runs the plain suite twice at once on the same build, each copy with as many jobs as there
# are cores, so that every test meets a loaded machine; then it names every test that failed
# in any run with its failure message, and sums up.

# failures LOG ROUND COPY: each failed test of a ctest log with ctest's verdict and the
# lines of its output that say what failed (GoogleTest's assertions; else its last lines).
failures() {
  awk -v where="round $2, copy $3" '
    function flush() {
      if (name == "") return
      print "FAILED " name " (" where "): " verdict
      if (nasserted == 0) for (i = (n > 10 ? n - 9 : 1); i <= n; i++) print "    " out[i]
      else for (i = 1; i <= nasserted; i++) print "    " asserted[i]
      name = ""
    }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ {
      flush()
      if ($0 ~ /Test +#[0-9]+: .*\*\*\*/ && $0 !~ /\*\*\*Skipped/) {
        name = $0; sub(/^.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
        verdict = $0; sub(/^.*\*\*\*/, "", verdict)
        n = 0; nasserted = 0; inside = 0
      }
      next
    }
    name != "" {
      if ($0 != "") out[++n] = $0
      if ($0 ~ /: Failure$/ || $0 ~ /^\[  FATAL  \]/) inside = 1
      else if ($0 ~ /^\[ +(FAILED|OK|RUN) +\]/ || $0 ~ /^$/) inside = 0
      if (inside) asserted[++nasserted] = $0
    }
    END { flush() }
  ' "$1"
}

# stress_suite ROUNDS
stress_suite() {
  local rounds="$1"
  [[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/test --stress ROUNDS" >&2; return 2; }
  echo "== build"
  configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  local logs
  logs="$(mktemp -d)"
  local runs=0 failedRuns=0 round copy
  local -a pids
  for ((round = 1; round <= rounds; round++)); do
    pids=()
    for copy in A B; do
      (cd "$ROOT/build" && ctest --output-on-failure --timeout 300 -j "$(jobs)") >"$logs/$round$copy.log" 2>&1 &
      pids+=($!)
    done
    local line=""
    for copy in A B; do
      wait "${pids[0]}" || true
      pids=("${pids[@]:1}")
      runs=$((runs + 1))
      local summary
      summary="$(grep -E '^[0-9]+% tests passed' "$logs/$round$copy.log" || echo "no summary (ctest ended early)")"
      grep -qE '^100% tests passed' "$logs/$round$copy.log" || failedRuns=$((failedRuns + 1))
      line+="  copy $copy: $summary"
      failures "$logs/$round$copy.log" "$round" "$copy" >>"$logs/failures"
    done
    echo "round $round/$rounds:$line"
  done
  touch "$logs/failures"
  cat "$logs/failures"
  local names
  names="$(sed -nE 's/^FAILED ([^ ]+) .*/\1/p' "$logs/failures" | sort | uniq -c | sed -E 's/^ *([0-9]+) (.*)/\2 x\1/' | paste -sd, -)"
  echo "stress: $rounds rounds of 2 copies at once, $failedRuns of $runs runs with a failure${names:+: $names}"
  rm -rf "$logs"
  [ "$failedRuns" -eq 0 ]
}
