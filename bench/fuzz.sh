#!/usr/bin/env bash
# The long fuzz run of every parser of a student PC's bytes: the control channel (framer,
# message parser, commands, score filing), the file socket (return framer and exchange) and the
# office-test dispatch console (framing rules and commands), a million seeded mutated inputs each,
# side by side, built with AddressSanitizer and UndefinedBehaviorSanitizer. A crash (a sanitizer
# report included) or a hang restarts the driver after the input that caused it; crashing,
# hanging and promise-breaking inputs are saved.
# Prints inputs, crashes, hangs, broken promises and peak memory per driver; exits 1 when any
# were found, 2 when the run could not be made.
#
# Usage: bench/fuzz.sh [--inputs N] [--seed N] [--keep]
#   --inputs N   inputs per driver (default 1000000)
#   --seed N     the run's seed (default 1); the same seed gives the same inputs
#   --keep       keep the work folder (saved inputs, the run's output)
# Environment: SANITIZE_BUILD_DIR (default build-sanitize/), the sanitizer build, made when missing.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

inputs=1000000
seed=1
while [ $# -gt 0 ]; do
    case "$1" in
    --inputs) inputs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    *) common_option "$1"; shift ;;
    esac
done

sanitize_dir=${SANITIZE_BUILD_DIR:-$root/build-sanitize}
SANITIZE=1 BUILD_DIR=$sanitize_dir "$root/scripts/build" bench-fuzz >/dev/null || {
    echo "bench-fuzz did not build with the sanitizers" >&2
    exit 2
}
open_work_folder sm-fuzz
echo "build: $sanitize_dir (AddressSanitizer, UndefinedBehaviorSanitizer), $(nproc) cores;" \
    "$inputs inputs per driver, seed $seed" >&2
status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
    "$sanitize_dir/bench/fuzz/bench-fuzz" --inputs "$inputs" --seed "$seed" \
    --findings "$work/findings" 2>"$work/fuzz.log" || status=$?
if [ -s "$work/fuzz.log" ]; then
    echo "findings (see $work/fuzz.log, inputs in $work/findings):" >&2
    tail -n 20 "$work/fuzz.log" >&2
    keep=1
fi
exit "$status"
