#!/usr/bin/env bash
# Many saved runs: BATCH.BAT as the front end writes it (one run after
# another, each kernel on every core) against the recipe of the README's
# "Many runs side by side" (xargs -P, KIRMEL_THREADS=1), taken from the
# README as it stands.  The runs are copies of the example's scenario under
# names with blanks, quotes and other characters a shell would read, with
# the pesticide Cpf; one more run folder is made by hand with a single quote
# in its name.  Both ways must give every run the example's expected output
# files.  Then one run is broken (a temperature out of range): the recipe
# must name it on standard error, record its status and end with status 123.
#
#   bash bench/many_runs.sh [runs] [jobs]      (default 16 runs, 8 jobs)
#
# Prints the time of each way, twice each, and the machine's load before
# each measurement: on a shared machine, measure when it is low.
set -euo pipefail
cd "$(dirname "$0")/.."
src="$(pwd)"
runs="${1:-16}"
jobs="${2:-8}"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIRMEL_TESTS=OFF -DKIRMEL_GUI=OFF \
  -DKIRMEL_BENCH=ON >/dev/null
cmake --build build/bench -j 6 --target KIRMEL_12 kirmel_batchfile >/dev/null
bin="$src/build/bench"

# The recipe, from the README, with its number of jobs.
recipe="$(sed -n '/^<!-- many-runs recipe -->$/,/^<!-- end of the many-runs recipe -->$/p' README.md |
  sed -e '1d' -e '$d' -e 's/^    //' -e "s/ -P 8 / -P $jobs /")"
case "$recipe" in
  *xargs*) ;;
  *) echo "no recipe found in README.md" >&2; exit 2 ;;
esac

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/KIRMEL root"
mkdir -p "$root/SCENARIOS" "$root/PESTICIDES" "$root/RUNS" "$root/GUI"
cp -R examples/PESTICIDES/Cpf "$root/PESTICIDES/Cpf"

# Scenario names: the front end refuses "/", "+", a single quote and
# control characters; everything else may occur.
names=("NL 01" 'NL "02"' 'NL $(echo 03)' 'NL 04; true' '-NL05' 'NL*06' 'NL  07' 'NL 08 é'
       'NL `09`' 'NL 10 & 11' 'NL {12}' 'NL #13' 'NL 14\' 'NL 15 ~' 'NL 16 !' 'NL 17 %s')
if [ "$runs" -gt "${#names[@]}" ]; then
  for ((n = ${#names[@]} + 1; n <= runs; n++)); do names+=("NL $n"); done
fi

# names_file SCENARIO: FILES.INP for a run of SCENARIO with Cpf (absolute
# paths, CR LF line ends, as the front end writes it).
names_file() {
  local s="$root/SCENARIOS/$1" pair key file path
  for pair in opoutinp:OPOUT wlnuinp:WLNU wlpainp:WLPA wlstinp:WLST wbnuinp:WBNU \
              wbpainp:WBPA wbstinp:WBST hyinp:HY suinp:SU slinp:SL; do
    key=${pair%%:*} file=${pair##*:}
    path="$s/$file.INP"
    if [ "$key" = suinp ]; then path="$root/PESTICIDES/Cpf/SU.INP"; fi
    printf "  %s = '%s'\r\n" "$key" "$path"
  done
}

dirs=()
for ((n = 0; n < runs; n++)); do
  s="${names[$n]}"
  cp -R examples/SCENARIOS/NLStandard_sp "$root/SCENARIOS/$s"
  run="$root/RUNS/$s+Cpf"
  # The last run folder is one made by hand, with a single quote in its name.
  if [ "$n" = $((runs - 1)) ]; then run="$root/RUNS/it's $s+Cpf"; fi
  mkdir -p "$run"
  names_file "$s" >"$run/FILES.INP"
  dirs+=("$run")
done
"$bin/bench/kirmel_batchfile" "$bin/KIRMEL_12" "$root/GUI/TempKir.txt" "$root/BATCH.BAT" "${dirs[@]}"

# check WAY: every run folder holds the example's expected output files (the
# first line of some holds the run's date; input.out and message.out name
# the input files, which lie elsewhere here) and kirmel.status says 0.
golden="$src/tests/data/kernel/golden/example/expected"
check() {
  local bad=0 dir f name
  for dir in "${dirs[@]}"; do
    for f in "$golden"/*.out; do
      name="$(basename "$f")"
      case "$name" in input.out | message.out) continue ;; esac
      if ! sed '1s/^ KIRMEL simulation:.*/ KIRMEL simulation:  dd-mm-yyyy  hh:mm:ss/' "$dir/$name" 2>/dev/null |
        cmp -s - "$f"; then
        echo "$1: $dir/$name differs from the expected file" >&2
        bad=1
      fi
    done
    if [ "$(head -n 1 "$dir/kirmel.status" 2>/dev/null)" != 0 ]; then
      echo "$1: $dir/kirmel.status does not say 0" >&2
      bad=1
    fi
  done
  return "$bad"
}

load() { cut -d' ' -f1 /proc/loadavg; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

for rep in 1 2; do
  echo "load $(load): BATCH.BAT, $runs runs one after another (KIRMEL_THREADS unset: all cores)"
  t0=$(now)
  (cd "$root" && env -u KIRMEL_THREADS /bin/sh BATCH.BAT </dev/null >BATCH.LOG 2>&1)
  t1=$(now)
  echo "  $(seconds "$t0" "$t1") s"
  check batch

  echo "load $(load): the README's recipe, $runs runs, $jobs at a time (KIRMEL_THREADS=1)"
  t0=$(now)
  KIRMEL_ROOT="$root" KIRMEL_EXECDIR="$bin" sh -c "$recipe"
  t1=$(now)
  echo "  $(seconds "$t0" "$t1") s"
  check recipe
done

# A run that fails: named on standard error, its status recorded, the
# recipe's status 123; the other runs still end with status 0.
broken="${dirs[1]}"
hy="$root/SCENARIOS/${names[1]}/HY.INP"
sed -i 's/te = 283\./te = 400./' "$hy"
status=0
KIRMEL_ROOT="$root" KIRMEL_EXECDIR="$bin" sh -c "$recipe" 2>"$work/stderr" || status=$?
cat "$work/stderr"
[ "$status" = 123 ] || { echo "the recipe ended with status $status, not 123" >&2; exit 1; }
grep -qxF "$broken: KIRMEL ended with exit status 1" "$work/stderr" ||
  { echo "the failed run is not named" >&2; exit 1; }
[ "$(wc -l <"$work/stderr")" = 1 ] || { echo "other runs are named as failed" >&2; exit 1; }
[ "$(head -n 1 "$broken/kirmel.status")" = 1 ] || { echo "the failed run's status is not recorded" >&2; exit 1; }
echo "a failed run: named, its status recorded, the recipe's status 123"
