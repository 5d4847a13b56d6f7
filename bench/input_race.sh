#!/usr/bin/env bash
# Kernel runs while another program saves WLPA.INP in place between two
# versions of one length (64-byte writes, no truncation; bench/
# rewrite_in_place.cpp), on the bundled example.  Each run gets its own run
# directory and its own writer, started before the kernel and stopped after
# it.  A run that ends with status 0 must echo in input.out the values of one
# version only; version 2 changes all seven values of WLPA.INP, which lie in
# all three of its 1024-byte blocks, so an echo of a mixed read matches
# neither version.
#
#   bash bench/input_race.sh [runs] [pause_us]
#
# runs: default 40.  pause_us: the writer's pause after each version, in
# microseconds (default 0: it writes without a break).  KERNEL=path runs
# another KIRMEL_12 (for instance one built from an older commit).
#
# Prints per run the status, the version echoed (1, 2, MIX, or - when the run
# stopped) and the reads of WLPA.INP (opens seen by the writer / 2), then the
# totals: status 0 with one version, status 0 on a mix (must be 0), refusals
# ("changed while it was read"), other stops, and reads beyond the first.
# Exit status 1 when a run ended with status 0 on a mix.
set -euo pipefail
cd "$(dirname "$0")/.."
src="$(pwd)"
runs="${1:-40}"
pause="${2:-0}"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIRMEL_TESTS=OFF -DKIRMEL_GUI=OFF \
  -DKIRMEL_BENCH=ON >/dev/null
cmake --build build/bench -j 6 --target KIRMEL_12 kirmel_rewrite >/dev/null
kernel="${KERNEL:-$src/build/bench/KIRMEL_12}"
writer="$src/build/bench/bench/kirmel_rewrite"

work="$(mktemp -d)"
writer_pid=""
cleanup() {
  if [ -n "$writer_pid" ]; then kill "$writer_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

ex="$src/examples"
cp "$ex/SCENARIOS/NLStandard_sp/WLPA.INP" "$work/v1"
sed -e 's/^  wibot = 0\.4 /  wibot = 0.5 /' -e 's/^  sisl = 1\. /  sisl = 2. /' \
    -e 's/^  wdhfl = 0\.1 /  wdhfl = 0.2 /' -e 's/^  leplot = 999\. /  leplot = 888. /' \
    -e 's/^  coss = 15\. /  coss = 16. /' -e 's/^  raomss = 0\.5 /  raomss = 0.6 /' \
    -e 's/^  dwmp = 0\. /  dwmp = 9. /' "$work/v1" >"$work/v2"
if [ "$(wc -c <"$work/v1")" != "$(wc -c <"$work/v2")" ] || [ "$(cmp "$work/v1" "$work/v2" | wc -l)" = 0 ]; then
  echo "the two versions of WLPA.INP must differ and be of one length" >&2
  exit 2
fi

# prepare DIR: the example's inputs and a names file with relative paths.
prepare() {
  mkdir -p "$1"
  cp "$ex/SCENARIOS/NLStandard_sp/"*.INP "$ex/PESTICIDES/Cpf/SU.INP" "$1/"
  for pair in opoutinp:OPOUT wlnuinp:WLNU wlpainp:WLPA wlstinp:WLST wbnuinp:WBNU \
              wbpainp:WBPA wbstinp:WBST hyinp:HY suinp:SU slinp:SL; do
    printf "%s = '%s.INP'\n" "${pair%%:*}" "${pair##*:}"
  done >"$1/FILES.INP"
}

# section DIR: the lines that input.out holds for WLPA.INP.
section() {
  awk '/^ Input from / { on = index($0, "WLPA.INP") > 0; next } on' "$1/input.out"
}

# The echo of each version, from runs without a writer.
for v in 1 2; do
  prepare "$work/ref$v"
  cp "$work/v$v" "$work/ref$v/WLPA.INP"
  (cd "$work/ref$v" && KIRMEL_THREADS=2 "$kernel" FILES.INP </dev/null >console.txt)
  section "$work/ref$v" >"$work/echo$v"
done
if cmp -s "$work/echo1" "$work/echo2"; then
  echo "the echoes of the two versions do not differ" >&2
  exit 2
fi

one=0 mix=0 refused=0 other=0 rereads=0
printf '%-4s %-6s %-7s %s\n' run status echoed reads
for ((n = 1; n <= runs; n++)); do
  dir="$work/run$n"
  prepare "$dir"
  "$writer" "$dir/WLPA.INP" "$work/v1" "$work/v2" "$pause" >"$dir/writer.txt" &
  writer_pid=$!
  sleep 0.05  # the writer is at work before the kernel starts
  status=0
  (cd "$dir" && KIRMEL_THREADS=2 "$kernel" FILES.INP </dev/null >console.txt 2>&1) || status=$?
  kill "$writer_pid"
  wait "$writer_pid" || true
  writer_pid=""
  opens=$(sed -n 's/.*opens by other programs \([0-9]*\).*/\1/p' "$dir/writer.txt")
  reads=$(( ${opens:-0} / 2 ))
  if [ "$reads" -gt 1 ]; then rereads=$((rereads + reads - 1)); fi
  echoed=-
  if [ "$status" = 0 ]; then
    section "$dir" >"$dir/echo"
    if cmp -s "$dir/echo" "$work/echo1"; then echoed=1
    elif cmp -s "$dir/echo" "$work/echo2"; then echoed=2
    else echoed=MIX; fi
    if [ "$echoed" = MIX ]; then
      mix=$((mix + 1))
      diff "$work/echo1" "$dir/echo" | sed 's/^/     /' || true
    else
      one=$((one + 1))
    fi
  elif grep -q 'changed while it was read' "$dir/console.txt"; then
    refused=$((refused + 1))
  else
    other=$((other + 1))
  fi
  printf '%-4d %-6d %-7s %d\n' "$n" "$status" "$echoed" "$reads"
done
echo "runs $runs (writer pause ${pause} us): status 0 with one version $one, status 0 on a mix $mix," \
  "refused $refused, other stops $other, reads again $rereads"
[ "$mix" = 0 ]
