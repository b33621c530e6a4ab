#!/usr/bin/env bash
# Load benchmark: N simulated student PCs (default 100, 500, 1000), each from its own loopback
# address, against the console and against the reference responder (same replies and framing,
# no database, no window). Every PC connects, sends two ClientSystemSet, EnterMode, 10
# UpdateState, asks to send a test score and sends it. The console runs once for every row count
# of --rows, its collection table already holding that many scores collected earlier in the
# term. Reports wall time, score-ack latency percentiles, server CPU seconds and peak RSS, checks
# the console's database for every score, and prints console/reference ratios and, side by side,
# the console with a filled table against the same run with an empty one. Exits 1 when a goal is
# missed, 2 when the console could not be run.
#
# Usage: bench/load.sh [--counts "100 500 1000"] [--rows "0 100000"] [--stagger MS]
#                      [--steady SECONDS] [--port CONTROL_PORT] [--keep]
#   --rows LIST      earlier scores in Temp_TestScore_Collection, one console run for each
#                    (default "0 100000": an empty table and a term's worth)
#   --stagger MS     delay between two PCs starting (default 2: 500 PCs a second)
#   --steady S       also run 1000 PCs sending one UpdateState a second for S seconds
#   --port P         console control port (default 16900; the file port is P+100)
#   --keep           keep the work folder (data folders, logs, JSON reports)
# Environment: BUILD_DIR (default build/), the build to take the programs from; missing programs
# are built there.
# Goals: every acknowledged score stored; console peak RSS under 100 MB up to 1000 PCs, under
# 150 MB above; for 1000 PCs or more, score-ack p99 at most 1.2 times the reference's when the
# PCs start apart, at most 1.5 times when they start all at once (--stagger 0), at every row
# count; with PCs starting apart, p99 with earlier scores at most 1.1 times the same run's p99
# with none (needs 0 in --rows).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

counts="100 500 1000"
rows_list="0 100000"
stagger=2
steady=0
control_port=16900
keep=0
updates=10

while [ $# -gt 0 ]; do
    case "$1" in
    --counts) counts=$2; shift 2 ;;
    --rows) rows_list=$2; shift 2 ;;
    --stagger) stagger=$2; shift 2 ;;
    --steady) steady=$2; shift 2 ;;
    --port) control_port=$2; shift 2 ;;
    *) common_option "$1"; shift ;;
    esac
done
files_port=$((control_port + 100))
for rows in $rows_list; do
    [[ "$rows" =~ ^[0-9]+$ ]] || { echo "--rows: not a row count: $rows" >&2; exit 2; }
done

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
    "PCs start ${stagger} ms apart, earlier scores: ${rows_list// /, }" >&2
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)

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
printf 'server\tN\trows\twall_s\tp50\tp95\tp99\tmax\tlogin_p99\tprobe_p99\tcpu_s\trss_mb\tstored\tok\trss_goal\n' \
    >"$results"
record() { # record SERVER N ROWS JSON CPU RSS STORED
    local j=$4
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" \
        "$(json "$j" 'round(d["wall_ms"]/1000, 2)')" \
        "$(json "$j" 'd["phases"].get("score", {}).get("p50", "-")')" \
        "$(json "$j" 'd["phases"].get("score", {}).get("p95", "-")')" \
        "$(json "$j" 'd["phases"].get("score", {}).get("p99", "-")')" \
        "$(json "$j" 'd["phases"].get("score", {}).get("max", "-")')" \
        "$(json "$j" 'd["phases"].get("login", {}).get("p99", "-")')" \
        "$(json "$j" 'd["phases"].get("probe", {}).get("p99", "-")')" \
        "$5" "$6" "$7" "$(json "$j" 'd["ok"]')" "$(goal_rss_mb "$2")" >>"$results"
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
    record "$label" "$n" "-" "$work/$name.json" "$cpu" "$(peak_rss_mb "$pid")" "-"
    stop "$pid"
}

run_console() { # run_console LABEL N ROWS [EXTRA...]
    local label=$1 n=$2 rows=$3 name=$1-$2-r$3
    shift 3
    local data=$work/data-$name
    # The connection cap (2000 by default) is raised for the run: every PC is to be served.
    if ! prepare_console_data "$console" "$data" "$work/$name.init.log" "$control_port" \
        "$files_port" $((control_port + 200)) $((control_port + 300)) \
        "$(printf '[network]\nmaxConnections=%s\n' $((n + 100)))"; then
        console_note="score-monitor --init-db failed (see $work/$name.init.log)"
        return 1
    fi
    local earlier_sum
    if ! earlier_sum=$(add_earlier_scores "$data/Zovidizi.rer" "$rows"); then
        console_note="could not add $rows earlier scores to $data/Zovidizi.rer"
        return 1
    fi
    if port_in_use "$control_port"; then
        console_note="port $control_port is already in use (choose another with --port)"
        return 1
    fi
    launch_console "$console" "$data" "$work/$name.console.log"
    local pid=$console_pid
    # The PCs come once the window is up, its grids showing the earlier scores.
    if ! wait_listening "$pid" "$control_port" 200 ||
        ! wait_for_line "$work/$name.console.log" "已就緒" "$pid" 300 0.1; then
        console_note="the console did not start on $control_port (see $work/$name.console.log)"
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
    record "$label" "$n" "$rows" "$work/$name.json" "$cpu" "$rss" "$stored"
    # Every acknowledged score must be in the database, with the score the PC sent, beside the
    # earlier ones.
    json "$work/$name.json" "d['handed_in'] + $rows, d['score_sum'] + $earlier_sum" \
        >"$work/$name.expected"
    json "$work/$name.db.json" 'int(d["test_scores"]["rows"]), d["test_scores"]["sum"]' \
        >"$work/$name.stored"
}

console_ok=$console_built
console_note="score-monitor did not build"
for n in $counts; do
    echo "== $n PCs" >&2
    run_reference reference "$n"
    for rows in $rows_list; do
        if [ "$console_ok" = 1 ] && ! run_console console "$n" "$rows"; then
            console_ok=0
        fi
    done
done

if [ "$steady" != 0 ]; then
    echo "== steady: 1000 PCs, one UpdateState a second for $steady s" >&2
    # Hand-ins spread over the last quarter, as students finish at different moments.
    steady_args=(--duration "$steady" --spread "$(awk -v s="$steady" 'BEGIN { print s / 4 }')"
        --interval 1000 --probe-every 5 --timeout 20000)
    run_reference reference-steady 1000 "${steady_args[@]}"
    for rows in $rows_list; do
        if [ "$console_ok" = 1 ]; then
            run_console console-steady 1000 "$rows" "${steady_args[@]}" || console_ok=0
        fi
    done
fi

load_at_end=$(cut -d' ' -f1-3 /proc/loadavg)
python3 - "$results" "$work" "$stagger" "$console_ok" "$console_note" "$load_at_start" \
    "$load_at_end" <<'EOF'
import csv, os, sys
results, work, stagger, console_ok, note, load_start, load_end = sys.argv[1:8]
# Score-ack p99 against the reference's, for 1000 PCs or more: PCs handing in all at once may
# queue behind each other's disk syncs a little; PCs arriving at a steady pace may not.
goal_ratio = 1.5 if float(stagger) == 0 else 1.2
# PCs arriving at a steady pace are served as fast with a term's scores in the table as without.
goal_rows_ratio = 1.1
rows = list(csv.DictReader(open(results), delimiter="\t"))
head = ("server", "N", "rows", "wall_s", "p50", "p95", "p99", "max", "login_p99", "probe_p99",
        "cpu_s", "rss_mb", "stored", "ok")
print(f"load average: {load_start} at the start, {load_end} at the end")
print("rows: earlier scores in the collection table; p50..max: score-ack latency in ms "
      "(ScoreSendFromClient -> ServerReciviedScore);\nlogin_p99: EnterMode -> EnterSeccess; "
      "probe_p99: CheckUserExit reply under steady load; cpu_s: server CPU seconds during the "
      "run;\nrss_mb: server peak RSS; stored: score rows in the console's table afterwards")
print("  ".join(f"{h:>16}" if i == 0 else f"{h:>9}" for i, h in enumerate(head)))
for r in rows:
    print("  ".join(f"{r[h]:>16}" if i == 0 else f"{r[h]:>9}" for i, h in enumerate(head)))


def ratio(a, b, key):
    try:
        return float(a[key]) / float(b[key])
    except (ValueError, ZeroDivisionError):
        return None


def shown(value):
    return "-" if value is None else f"{value:.2f}"


failed = []
by = {(r["server"], r["N"], r["rows"]): r for r in rows}
print()
for r in rows:
    if r["ok"] != "True":
        failed.append(f'{r["server"]} N={r["N"]} rows={r["rows"]}: the simulator saw missing or '
                      f'refused replies')
if console_ok != "1":
    print(f"console: not run: {note}")
else:
    consoles = sorted((k for k in by if k[0].startswith("console")),
                      key=lambda k: (k[0], int(k[1]), int(k[2])))
    for key in consoles:
        r = by[key]
        server, n, count = key
        what = f"{server} N={n} rows={count}"
        name = f"{server}-{n}-r{count}"
        expected = open(os.path.join(work, name + ".expected")).read().split()
        stored = open(os.path.join(work, name + ".stored")).read().split()
        if int(stored[0]) != int(expected[0]) or abs(float(stored[1]) - float(expected[1])) > 1e-6:
            failed.append(f"{what}: {expected[0]} score rows expected (sum {expected[1]}), "
                          f"{stored[0]} stored (sum {stored[1]})")
        ref = by.get(("reference", n, "-"))
        to_ref = ratio(r, ref, "p99") if ref else None
        if server == "console" and int(n) >= 1000 and to_ref is not None and to_ref > goal_ratio:
            failed.append(f"{what}: p99 ack {r['p99']} ms, reference {ref['p99']} ms "
                          f"(x{to_ref:.2f}), goal at most x{goal_ratio}")
        if float(r["rss_mb"]) >= float(r["rss_goal"]):
            failed.append(f"{what}: peak RSS {r['rss_mb']} MB, goal < {r['rss_goal']} MB")
    print("console / reference:")
    for key in consoles:
        server, n, count = key
        r, ref = by[key], by.get((server.replace("console", "reference"), n, "-"))
        if not ref:
            continue
        print(f"  {server:>14} N={n:>5} rows={count:>6}: wall x{shown(ratio(r, ref, 'wall_s'))}, "
              f"ack p50 x{shown(ratio(r, ref, 'p50'))}, ack p99 x{shown(ratio(r, ref, 'p99'))}, "
              f"cpu x{shown(ratio(r, ref, 'cpu_s'))}, rss x{shown(ratio(r, ref, 'rss_mb'))}")
    filled = [k for k in consoles if k[2] != "0"]
    if filled:
        print("console with earlier scores / the same run with none:")
    for key in filled:
        server, n, count = key
        r, empty = by[key], by.get((server, n, "0"))
        checked = server == "console" and int(n) >= 1000 and float(stagger) != 0
        if not empty:
            print(f"  {server:>14} N={n:>5} rows={count:>6}: no run with 0 rows to compare with")
            if checked:
                failed.append(f"{server} N={n} rows={count}: no run with 0 rows to compare its "
                              f"p99 with (add 0 to --rows)")
            continue
        to_empty = ratio(r, empty, "p99")
        print(f"  {server:>14} N={n:>5} rows={count:>6}: ack p50 {empty['p50']} -> {r['p50']} ms "
              f"(x{shown(ratio(r, empty, 'p50'))}), p99 {empty['p99']} -> {r['p99']} ms "
              f"(x{shown(to_empty)}), cpu x{shown(ratio(r, empty, 'cpu_s'))}, "
              f"rss {empty['rss_mb']} -> {r['rss_mb']} MB")
        if checked and to_empty is not None and to_empty > goal_rows_ratio:
            failed.append(f"{server} N={n}: p99 ack {r['p99']} ms with {count} earlier scores, "
                          f"{empty['p99']} ms with none (x{to_empty:.2f}), goal at most "
                          f"x{goal_rows_ratio}")
print()
for line in failed:
    print("GOAL MISSED: " + line)
if not failed:
    print("all goals met" if console_ok == "1" else "reference runs complete")
sys.exit(1 if failed else (0 if console_ok == "1" else 2))
EOF
