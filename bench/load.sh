#!/usr/bin/env bash
# Load benchmark: N simulated student PCs (default 100, 500, 1000), each from its own loopback
# address, against the console and against the reference responder (same replies and framing,
# no database, no window). Every PC connects, sends two ClientSystemSet, EnterMode, 10
# UpdateState, asks to send a test score and sends it. Reports wall time, score-ack latency
# percentiles, server CPU seconds and peak RSS, checks the console's database for every score,
# and prints console/reference ratios. Exits 1 when a goal is missed, 2 when the console could
# not be run.
#
# Usage: bench/load.sh [--counts "100 500 1000"] [--stagger MS] [--steady SECONDS]
#                      [--port CONTROL_PORT] [--keep]
#   --stagger MS     delay between two PCs starting (default 2: 500 PCs a second)
#   --steady S       also run 1000 PCs sending one UpdateState a second for S seconds
#   --port P         console control port (default 16900; the file port is P+100)
#   --keep           keep the work folder (data folders, logs, JSON reports)
# Environment: BUILD_DIR (default build/), the build to take the programs from; missing programs
# are built there.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

counts="100 500 1000"
stagger=2
steady=0
control_port=16900
keep=0
updates=10
goal_rss_mb=150

while [ $# -gt 0 ]; do
    case "$1" in
    --counts) counts=$2; shift 2 ;;
    --stagger) stagger=$2; shift 2 ;;
    --steady) steady=$2; shift 2 ;;
    --port) control_port=$2; shift 2 ;;
    *) common_option "$1"; shift ;;
    esac
done
files_port=$((control_port + 100))

sim=$build_dir/tools/classroom-sim/classroom-sim
responder=$build_dir/bench/reference-responder/reference-responder
checker=$build_dir/bench/score-check/bench-score-check
console=$build_dir/src/app/score-monitor

configure_build
build_targets classroom-sim reference-responder bench-score-check >/dev/null
console_built=1
build_targets score-monitor >/dev/null 2>&1 || console_built=0

raise_descriptor_limit
echo "build: $(build_description), $(nproc) cores," \
    "PCs start ${stagger} ms apart" >&2

open_work_folder sm-load
json() { # json FILE EXPRESSION -> value of data[...] in the JSON file
    python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print($2)" "$1"
}

# run_sim NAME PORT N EXTRA... -> writes $work/NAME.json, returns the simulator's exit code
run_sim() {
    local name=$1 port=$2 n=$3
    shift 3
    # PCs all at once queue for seconds on a small machine, the reference's logins too.
    local timeout=10000
    [ "$stagger" != 0 ] || timeout=60000
    run_waited 300 "$work/$name.json" "$work/$name.sim.log" "$sim" --port "$port" --count "$n" \
        --updates "$updates" --stagger "$stagger" --timeout "$timeout" --json "$@"
}

results=$work/results.tsv
printf 'server\tN\twall_s\tp50\tp95\tp99\tmax\tlogin_p99\tprobe_p99\tcpu_s\trss_mb\tstored\tok\n' \
    >"$results"
record() { # record SERVER N JSON CPU RSS STORED
    local j=$3
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" \
        "$(json "$j" 'round(d["wall_ms"]/1000, 2)')" \
        "$(json "$j" 'd["phases"].get("score", {}).get("p50", "-")')" \
        "$(json "$j" 'd["phases"].get("score", {}).get("p95", "-")')" \
        "$(json "$j" 'd["phases"].get("score", {}).get("p99", "-")')" \
        "$(json "$j" 'd["phases"].get("score", {}).get("max", "-")')" \
        "$(json "$j" 'd["phases"].get("login", {}).get("p99", "-")')" \
        "$(json "$j" 'd["phases"].get("probe", {}).get("p99", "-")')" \
        "$4" "$5" "$6" "$(json "$j" 'd["ok"]')" >>"$results"
}

run_reference() { # run_reference LABEL N [EXTRA...]
    local label=$1 n=$2 name=$1-$2
    shift 2
    "$responder" --port 0 >"$work/$name.out" 2>&1 &
    local pid=$!
    started+=("$pid")
    local port
    port=$(listening_port "$work/$name.out")
    [ -n "$port" ] || { echo "reference responder did not start" >&2; exit 2; }
    local before
    before=$(cpu_seconds "$pid")
    run_sim "$name" "$port" "$n" "$@" || true
    local cpu
    cpu=$(awk -v a="$(cpu_seconds "$pid")" -v b="$before" 'BEGIN { printf "%.2f", a - b }')
    record "$label" "$n" "$work/$name.json" "$cpu" "$(peak_rss_mb "$pid")" "-"
    stop "$pid"
}

run_console() { # run_console LABEL N [EXTRA...]
    local label=$1 n=$2 name=$1-$2
    shift 2
    local data=$work/data-$name
    # The connection cap (2000 by default) is raised for the run: every PC is to be served.
    if ! prepare_console_data "$console" "$data" "$work/$name.init.log" "$control_port" \
        "$files_port" $((control_port + 200)) $((control_port + 300)) \
        "$(printf '[network]\nmaxConnections=%s\n' $((n + 100)))"; then
        console_note="score-monitor --init-db failed (see $work/$name.init.log)"
        return 1
    fi
    if port_in_use "$control_port"; then
        console_note="port $control_port is already in use (choose another with --port)"
        return 1
    fi
    launch_console "$console" "$data" "$work/$name.console.log"
    local pid=$console_pid
    if ! wait_listening "$pid" "$control_port" 200; then
        console_note="the console did not listen on $control_port (see $work/$name.console.log)"
        stop "$pid"
        return 1
    fi
    local before
    before=$(cpu_seconds "$pid")
    run_sim "$name" "$control_port" "$n" "$@" || true
    local cpu rss
    cpu=$(awk -v a="$(cpu_seconds "$pid")" -v b="$before" 'BEGIN { printf "%.2f", a - b }')
    rss=$(peak_rss_mb "$pid")
    stop "$pid"
    "$checker" --data-dir "$data" >"$work/$name.db.json"
    local stored
    stored=$(json "$work/$name.db.json" 'int(d["test_scores"]["rows"])')
    record "$label" "$n" "$work/$name.json" "$cpu" "$rss" "$stored"
    # Every acknowledged score must be in the database, with the score the PC sent.
    json "$work/$name.json" 'd["handed_in"], d["score_sum"]' >"$work/$name.expected"
    json "$work/$name.db.json" 'int(d["test_scores"]["rows"]), d["test_scores"]["sum"]' \
        >"$work/$name.stored"
}

console_ok=$console_built
console_note="score-monitor did not build"
for n in $counts; do
    echo "== $n PCs" >&2
    run_reference reference "$n"
    if [ "$console_ok" = 1 ] && ! run_console console "$n"; then
        console_ok=0
    fi
done

if [ "$steady" != 0 ]; then
    echo "== steady: 1000 PCs, one UpdateState a second for $steady s" >&2
    # Hand-ins spread over the last quarter, as students finish at different moments.
    steady_args=(--duration "$steady" --spread "$(awk -v s="$steady" 'BEGIN { print s / 4 }')"
        --interval 1000 --probe-every 5 --timeout 20000)
    run_reference reference-steady 1000 "${steady_args[@]}"
    if [ "$console_ok" = 1 ]; then
        run_console console-steady 1000 "${steady_args[@]}" || console_ok=0
    fi
fi

python3 - "$results" "$work" "$stagger" "$goal_rss_mb" "$console_ok" "$console_note" <<'EOF'
import csv, json, os, sys
results, work, stagger, goal_rss, console_ok, note = sys.argv[1:7]
# Score-ack p99 against the reference's, for 1000 PCs or more: PCs handing in all at once may
# queue behind each other's disk syncs a little; PCs arriving at a steady pace may not.
goal_ratio = 1.5 if float(stagger) == 0 else 1.2
rows = list(csv.DictReader(open(results), delimiter="\t"))
head = ("server", "N", "wall_s", "p50", "p95", "p99", "max", "login_p99", "probe_p99", "cpu_s",
        "rss_mb", "stored", "ok")
print("p50..max: score-ack latency in ms (ScoreSendFromClient -> ServerReciviedScore); "
      "login_p99: EnterMode -> EnterSeccess;\nprobe_p99: CheckUserExit reply under steady load; "
      "cpu_s: server CPU seconds during the run; rss_mb: server peak RSS")
print("  ".join(f"{h:>16}" if i == 0 else f"{h:>9}" for i, h in enumerate(head)))
for r in rows:
    print("  ".join(f"{r[h]:>16}" if i == 0 else f"{r[h]:>9}" for i, h in enumerate(head)))

failed = []
by = {(r["server"], r["N"]): r for r in rows}
print()
for r in rows:
    if r["ok"] != "True":
        failed.append(f'{r["server"]} N={r["N"]}: the simulator saw missing or refused replies')
if console_ok != "1":
    print(f"console: not run: {note}")
else:
    for r in rows:
        if not r["server"].startswith("console"):
            continue
        name = f'{r["server"]}-{r["N"]}'
        expected = open(os.path.join(work, name + ".expected")).read().split()
        stored = open(os.path.join(work, name + ".stored")).read().split()
        if int(stored[0]) != int(expected[0]) or abs(float(stored[1]) - float(expected[1])) > 1e-6:
            failed.append(f'{r["server"]} N={r["N"]}: {expected[0]} scores acknowledged '
                          f'(sum {expected[1]}), {stored[0]} stored (sum {stored[1]})')
        ref = by.get(("reference", r["N"]))
        if r["server"] == "console" and int(r["N"]) >= 1000 and ref and "-" not in \
                (r["p99"], ref["p99"]) and float(r["p99"]) > goal_ratio * float(ref["p99"]):
            failed.append(f"console N={r['N']}: p99 ack {r['p99']} ms, reference "
                          f"{ref['p99']} ms, goal at most x{goal_ratio}")
        if float(r["rss_mb"]) >= float(goal_rss):
            failed.append(f'{r["server"]} N={r["N"]}: peak RSS {r["rss_mb"]} MB, '
                          f"goal < {goal_rss} MB")
    print("console / reference:")
    for (server, n), r in sorted(by.items(), key=lambda kv: (kv[0][0], int(kv[0][1]))):
        if not server.startswith("console"):
            continue
        ref = by.get((server.replace("console", "reference"), n))
        if not ref:
            continue
        def ratio(key):
            try:
                return f"{float(r[key]) / float(ref[key]):.2f}"
            except (ValueError, ZeroDivisionError):
                return "-"
        print(f"  {server:>14} N={n:>5}: wall x{ratio('wall_s')}, ack p50 x{ratio('p50')}, "
              f"ack p99 x{ratio('p99')}, cpu x{ratio('cpu_s')}, rss x{ratio('rss_mb')}")
print()
for line in failed:
    print("GOAL MISSED: " + line)
if not failed:
    print("all goals met" if console_ok == "1" else "reference runs complete")
sys.exit(1 if failed else (0 if console_ok == "1" else 2))
EOF
