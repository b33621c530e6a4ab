#!/usr/bin/env bash
# Score exports from the command line: `score-monitor export tsc|rpt|xlsx` on a generated test
# session of 10 000 and of 100 000 Chinese scores (40-seat sessions, every student in the
# register, so the workbook looks every row's student up), run as a school's script would run
# it. Prints wall time, CPU time (user + system) and peak memory of each run. Exits 1 when a goal
# is missed, 2 when the exports could not be run.
#
# Usage: bench/export.sh [--rows N] [--small N] [--keep]
#   --rows N     rows of the large session (default 100000)
#   --small N    rows of the small session, the base of the memory comparison (default 10000)
#   --keep       keep the work folder (the two data folders and their exports)
# Environment: BUILD_DIR (default build/), the build to take the programs from; missing programs
# are built there.
# Goals (large session): the TSC file in under 1 s, the workbook in under 5 s, and the workbook's
# peak memory no more than 16 MB above the small session's (libxlsxwriter's constant-memory mode).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

rows=100000
small=10000
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
    --rows) rows=$2; shift 2 ;;
    --small) small=$2; shift 2 ;;
    *) common_option "$1"; shift ;;
    esac
done

configure_build
build_targets score-monitor bench-export >/dev/null
open_work_folder score-export
echo "build: $(build_description)"
"$build_dir/bench/export/bench-export" --program "$build_dir/src/app/score-monitor" \
    --rows "$rows" --small "$small" --work "$work"
