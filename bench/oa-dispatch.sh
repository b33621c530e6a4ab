#!/usr/bin/env bash
# The office-test dispatch console with a classroom of office-test PCs: N simulated PCs (default
# 1000, each from its own loopback address) connect and log in, then one paper is dispatched to
# all of them with "立刻派送". The console runs in the benchmark's own process (its window,
# offscreen, and its server on 127.0.0.1); the PCs are played by classroom-sim. Each run prints
# one JSON line; the table shows the median and the range over the runs.
#
# Usage: bench/oa-dispatch.sh [--pcs N] [--repeat R]
#   --pcs N      office-test PCs (default 1000)
#   --repeat R   runs (default 3)
# Environment: BUILD_DIR (default build/), the build to take the programs from; missing programs
# are built there.
# Goals (exit code 1 when one is missed, 2 when a run failed): the last confirmation within 2 s
# of the click, the console's event loop never held up for more than 250 ms while the
# confirmations come in, peak memory under 150 MB, and a line in a 20 000-line pane costing no
# more than twice a line in a 10-line pane.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

pcs=1000
repeat=3
while [ $# -gt 0 ]; do
    case "$1" in
    --pcs) pcs=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    -h | --help) print_usage; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

configure_build
build_targets bench-oa-dispatch classroom-sim >/dev/null
raise_descriptor_limit
open_work_folder oa-dispatch
echo "build: $(build_description)"
echo "$pcs office-test PCs, $repeat runs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$repeat"); do
    if ! run_waited 900 "$work/run$run.json" "$work/run$run.err" \
        "$build_dir/bench/oa-dispatch/bench-oa-dispatch" --pcs "$pcs"; then
        echo "run $run failed:" >&2
        tail -5 "$work/run$run.err" >&2
        exit 2
    fi
    cat "$work/run$run.json"
done

python3 - "$work" "$repeat" <<'PY'
import json, statistics, sys
work, repeat = sys.argv[1], int(sys.argv[2])
runs = [json.load(open(f"{work}/run{i}.json")) for i in range(1, repeat + 1)]
rows = [
    ("click on 立刻派送 (ms)", "dispatch_click_ms"),
    ("click to last confirmation (ms)", "last_confirmation_ms"),
    ("console CPU over it (ms)", "console_cpu_ms"),
    ("longest event-loop hold-up (ms)", "longest_event_loop_stall_ms"),
    ("peak memory (MB)", "peak_mb"),
    ("peak memory before the PCs (MB)", "idle_peak_mb"),
    ("all PCs logged in (ms)", "login_all_ms"),
    ("one line, 10-line pane (us)", "pane_us_per_line_10"),
    ("one line, 1000-line pane (us)", "pane_us_per_line_1000"),
    ("one line, 20000-line pane (us)", "pane_us_per_line_20000"),
]
print(f"{'':34} {'median':>10} {'range':>21}")
for label, key in rows:
    values = [run[key] for run in runs]
    print(f"{label:34} {statistics.median(values):10.1f} {min(values):10.1f}-{max(values):<10.1f}")
missed = []
for run in runs:
    if not run["sim_ok"] or run["sim_papers"] != run["pcs"] or run["sent_log_lines"] != 2 * run["pcs"]:
        missed.append("a PC did not confirm, or a dispatch or confirmation is missing from the log")
    if run["last_confirmation_ms"] > 2000:
        missed.append(f"last confirmation after {run['last_confirmation_ms']:.0f} ms")
    if run["longest_event_loop_stall_ms"] > 250:
        missed.append(f"event loop held up for {run['longest_event_loop_stall_ms']:.0f} ms")
    if run["peak_mb"] > 150:
        missed.append(f"peak memory {run['peak_mb']:.0f} MB")
    if run["pane_us_per_line_20000"] > 2 * run["pane_us_per_line_10"]:
        missed.append("a line in a long pane costs more than twice one in a short pane")
for goal in sorted(set(missed)):
    print("goal missed:", goal)
sys.exit(1 if missed else 0)
PY
