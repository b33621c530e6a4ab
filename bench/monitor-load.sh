#!/usr/bin/env bash
# Monitoring window under load: the console (`score-monitor --open monitor`, offscreen) with N
# simulated PCs (default 1000, each from its own loopback address) that log in and then send one
# UpdateState a second for the run's duration, handing in test scores over its last quarter.
# The console runs once for every row count of --rows, its collection table already holding that
# many scores collected earlier in the term, all on show. Reports, side by side for the row
# counts, the console's CPU share of one core while the PCs only report progress and over the
# whole run, its peak RSS, how current the window's grids stay (for every grid refresh, how long
# the oldest change had waited to be shown plus the time the refresh took), how large the
# database's write-ahead log grows, then the seat board's repaint with as many seats
# (`bench-board`). Exits 1 when a goal is missed, 2 when the console could not be run.
#
# Usage: bench/monitor-load.sh [--count N] [--duration SECONDS] [--rows "0 100000"]
#                              [--port CONTROL_PORT] [--keep]
#   --count N        simulated PCs (default 1000)
#   --duration S     seconds each PC keeps reporting before it hands in (default 60)
#   --rows LIST      earlier scores in Temp_TestScore_Collection, one console run for each
#                    (default "0 100000": an empty table and a term's worth)
#   --port P         console control port (default 16950; the file port is P+100)
#   --keep           keep the work folder (data folders, logs, JSON reports)
# Environment: BUILD_DIR (default build/), the build to take the programs from; missing programs
# are built there.
# Goals, at every row count: CPU share under 10 % of one core while the PCs report; peak RSS
# under 100 MB up to 1000 PCs (150 MB above); a change reaches the grid within one refresh
# period (1 s, p99); the write-ahead log never passes 8 MB (checkpoints complete: no read stays
# open); and a repaint of the seat board that shows changed tiles under 16 ms (p99).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

count=1000
duration=60
rows_list="0 100000"
control_port=16950
keep=0
stagger=2
goal_cpu_share=10
refresh_ms=1000
goal_wal_mb=8

while [ $# -gt 0 ]; do
    case "$1" in
    --count) count=$2; shift 2 ;;
    --duration) duration=$2; shift 2 ;;
    --rows) rows_list=$2; shift 2 ;;
    --port) control_port=$2; shift 2 ;;
    *) common_option "$1"; shift ;;
    esac
done
files_port=$((control_port + 100))
for rows in $rows_list; do
    [[ "$rows" =~ ^[0-9]+$ ]] || { echo "--rows: not a row count: $rows" >&2; exit 2; }
done

sim=$build_dir/tools/classroom-sim/classroom-sim
console=$build_dir/src/app/score-monitor
board=$build_dir/bench/board-bench/bench-board

configure_build
build_targets classroom-sim score-monitor bench-board >/dev/null || {
    echo "score-monitor, classroom-sim or bench-board did not build" >&2
    exit 2
}
raise_descriptor_limit
echo "build: $(build_description), $(nproc) cores;" \
    "$count PCs, ${duration} s of reports each; earlier scores: ${rows_list// /, }" >&2

open_work_folder sm-monitor-load
now_ms() { date +%s%3N; }

# The steady window: every PC logged in and reporting, nobody handing in yet.
login_s=$(awk -v n="$count" -v s="$stagger" 'BEGIN { printf "%d", n * s / 1000 + 5 }')
steady_s=$(awk -v d="$duration" -v l="$login_s" 'BEGIN { printf "%d", d * 3 / 4 - l + 2 }')
if [ "$steady_s" -lt 5 ]; then
    echo "--duration is too short for $count PCs to log in and report" >&2
    exit 2
fi
spread=$(awk -v s="$duration" 'BEGIN { print s / 4 }')

# run_monitor ROWS: one console run with ROWS earlier scores; its figures go to
# $work/rROWS/figures.json.
run_monitor() {
    local rows=$1 run=$work/r$1
    local data=$run/data
    mkdir -p "$run"
    prepare_console_data "$console" "$data" "$run/init.log" "$control_port" "$files_port" \
        $((control_port + 200)) $((control_port + 300)) || {
        echo "score-monitor --init-db failed (see $run/init.log)" >&2
        exit 2
    }
    add_earlier_scores "$data/Zovidizi.rer" "$rows" >/dev/null || {
        echo "could not add $rows earlier scores to $data/Zovidizi.rer" >&2
        exit 2
    }
    if port_in_use "$control_port"; then
        echo "port $control_port is already in use (choose another with --port)" >&2
        exit 2
    fi
    echo "== $rows earlier scores" >&2

    # Every grid refresh is logged with the time since the console started.
    launch_console "$console" "$data" "$run/console.log" \
        env QT_LOGGING_RULES="sm.monitor.refresh.info=true" \
        QT_MESSAGE_PATTERN="%{time process} %{category}: %{message}"
    local pid=$console_pid console_start_ms
    console_start_ms=$(now_ms)
    wait_for_line "$run/console.log" "已就緒" "$pid" 300 0.1 || {
        echo "the console did not start (see $run/console.log)" >&2
        exit 2
    }
    # The write-ahead log's largest size, sampled every half second while the console runs.
    local wal=$data/Zovidizi.rer-wal
    echo 0 >"$run/wal-max"
    (
        largest=0
        while kill -0 "$pid" 2>/dev/null; do
            size=$(stat -c %s "$wal" 2>/dev/null || echo 0)
            if [ "$size" -gt "$largest" ]; then
                largest=$size
                echo "$largest" >"$run/wal-max"
            fi
            sleep 0.5
        done
    ) &
    local sampler=$!
    started+=("$sampler")

    timeout $((duration + 300)) "$sim" --port "$control_port" --count "$count" \
        --stagger "$stagger" --duration "$duration" --interval 1000 --spread "$spread" \
        --probe-every 10 --timeout 20000 --json >"$run/sim.json" 2>"$run/sim.log" &
    local sim_pid=$!
    started+=("$sim_pid")
    local sim_start_ms run_start_ticks
    sim_start_ms=$(now_ms)
    run_start_ticks=$(cpu_ticks "$pid")

    sleep "$login_s"
    local steady_from_ms steady_from_ticks steady_to_ms steady_to_ticks
    steady_from_ms=$(now_ms)
    steady_from_ticks=$(cpu_ticks "$pid")
    sleep "$steady_s"
    steady_to_ms=$(now_ms)
    steady_to_ticks=$(cpu_ticks "$pid")

    local sim_status=0
    wait "$sim_pid" || sim_status=$?
    forget "$sim_pid"
    local run_to_ms run_to_ticks rss
    run_to_ms=$(now_ms)
    run_to_ticks=$(cpu_ticks "$pid")
    rss=$(peak_rss_mb "$pid")
    stop "$pid"
    stop "$sampler"

    python3 - "$run" "$ticks" "$console_start_ms" "$sim_start_ms" "$steady_from_ms" \
        "$steady_to_ms" "$run_to_ms" "$steady_from_ticks" "$steady_to_ticks" "$run_start_ticks" \
        "$run_to_ticks" "$sim_status" "$rss" "$(cat "$run/wal-max")" \
        "$(stat -c %s "$data/Zovidizi.rer")" "$rows" "$(goal_rss_mb "$count")" <<'PY'
import json, os, re, sys
(run, ticks, console_start, sim_start, steady_from, steady_to, run_to, steady_from_ticks,
 steady_to_ticks, run_start_ticks, run_to_ticks, sim_status, rss, wal_max, database_bytes,
 rows, goal_rss) = sys.argv[1:]
ticks = int(ticks)
def share(t0, t1, w0, w1):
    return 100.0 * (int(t1) - int(t0)) / ticks / ((int(w1) - int(w0)) / 1000.0)

line = re.compile(r"^\s*([\d.]+) sm\.monitor\.refresh: grid refresh: waited (\d+) ms, "
                  r"read in (\d+) ms, (\d+) PC rows")
refreshes = []
for text in open(os.path.join(run, "console.log"), encoding="utf-8", errors="replace"):
    m = line.match(text)
    if m:
        at = int(console_start) + float(m.group(1)) * 1000
        refreshes.append((at, int(m.group(2)), int(m.group(3))))

def pct(values, p):
    if not values:
        return None
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))]

def grids(rows, seconds):
    stale = [w + r for _, w, r in rows]
    read = [r for _, _, r in rows]
    return {"refreshes": len(rows), "per_s": len(rows) / seconds,
            "stale_p50": pct(stale, 50), "stale_p99": pct(stale, 99), "stale_max": pct(stale, 100),
            "read_p50": pct(read, 50), "read_max": pct(read, 100)}

sim = json.load(open(os.path.join(run, "sim.json")))
phases = sim.get("phases", {})
figures = {
    "rows": int(rows),
    "steady_s": (int(steady_to) - int(steady_from)) / 1000,
    "run_s": (int(run_to) - int(sim_start)) / 1000,
    "steady_share": share(steady_from_ticks, steady_to_ticks, steady_from, steady_to),
    "run_share": share(run_start_ticks, run_to_ticks, sim_start, run_to),
    "steady": grids([r for r in refreshes if int(steady_from) <= r[0] <= int(steady_to)],
                    (int(steady_to) - int(steady_from)) / 1000),
    "run": grids([r for r in refreshes if int(sim_start) <= r[0] <= int(run_to)],
                 (int(run_to) - int(sim_start)) / 1000),
    "probe_p50": phases.get("probe", {}).get("p50"),
    "probe_p99": phases.get("probe", {}).get("p99"),
    "score_p99": phases.get("score", {}).get("p99"),
    "sim_ok": sim_status == "0" and bool(sim.get("ok")),
    "rss_mb": float(rss),
    "goal_rss_mb": float(goal_rss),
    "wal_mb": int(wal_max) / 1024 / 1024,
    "database_mb": int(database_bytes) / 1024 / 1024,
}
json.dump(figures, open(os.path.join(run, "figures.json"), "w"))
PY
}

load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)
for rows in $rows_list; do
    run_monitor "$rows"
done
load_at_end=$(cut -d' ' -f1-3 /proc/loadavg)

# The seat board with as many seats as the classroom has PCs.
board_status=0
QT_QPA_PLATFORM=offscreen "$board" --pcs "$count" >"$work/board.txt" 2>&1 || board_status=$?

python3 - "$work" "$count" "$goal_cpu_share" "$refresh_ms" "$goal_wal_mb" "$board_status" \
    "$load_at_start" "$load_at_end" "$rows_list" <<'PY'
import json, os, sys
(work, count, goal_share, refresh_ms, goal_wal_mb, board_status, load_start,
 load_end) = sys.argv[1:9]
runs = [json.load(open(os.path.join(work, f"r{rows}", "figures.json"))) for rows in sys.argv[9].split()]

def ms(value):
    return "-" if value is None else f"{value:.0f}"

def row(caption, shown):
    print(f"  {caption:<46}" + "".join(f"{shown(f):>22}" for f in runs))

print(f"{count} PCs, one UpdateState a second each; load average {load_start} at the start, "
      f"{load_end} at the end")
row("earlier scores in the collection table", lambda f: str(f["rows"]))
row("console CPU while the PCs report, % of a core",
    lambda f: f"{f['steady_share']:.1f} ({f['steady_s']:.0f} s)")
row("console CPU over the whole run, % of a core",
    lambda f: f"{f['run_share']:.1f} ({f['run_s']:.0f} s)")
row("console peak RSS, MB", lambda f: f"{f['rss_mb']:.1f}")
for key, caption in (("steady", "while the PCs report"), ("run", "whole run")):
    row(f"grid refreshes {caption}, per s",
        lambda f: f"{f[key]['refreshes']} ({f[key]['per_s']:.2f})")
    row("  change shown after p50 / p99 / max, ms",
        lambda f: f"{ms(f[key]['stale_p50'])} / {ms(f[key]['stale_p99'])} / "
                  f"{ms(f[key]['stale_max'])}")
    row("  a refresh reads p50 / max, ms",
        lambda f: f"{ms(f[key]['read_p50'])} / {ms(f[key]['read_max'])}")
row("CheckUserExit reply p50 / p99, ms",
    lambda f: f"{f['probe_p50'] or '-'} / {f['probe_p99'] or '-'}")
row("score ack p99, ms", lambda f: str(f["score_p99"] or "-"))
row("write-ahead log, largest MB", lambda f: f"{f['wal_mb']:.1f}")
row("database file at the end, MB", lambda f: f"{f['database_mb']:.1f}")
row("simulator ok", lambda f: str(f["sim_ok"]))

print("seat board (bench-board):")
for text in open(os.path.join(work, "board.txt"), encoding="utf-8", errors="replace"):
    if not text.startswith(("all goals met", "GOAL MISSED")):
        print("  " + text.rstrip())

failed = []
if board_status != "0":
    failed.append("the seat board's repaint (see bench-board above)")
for f in runs:
    at = f"with {f['rows']} earlier scores: "
    if not f["sim_ok"]:
        failed.append(at + "the simulator saw missing or refused replies (see sim.log)")
    if f["steady_share"] >= float(goal_share):
        failed.append(at + f"CPU share {f['steady_share']:.1f} % while the PCs report, "
                      f"goal < {goal_share} %")
    if f["rss_mb"] >= f["goal_rss_mb"]:
        failed.append(at + f"peak RSS {f['rss_mb']:.1f} MB, goal < {f['goal_rss_mb']:.0f} MB")
    if not f["steady"]["refreshes"]:
        failed.append(at + "no grid refresh logged while the PCs report")
    elif f["steady"]["stale_p99"] > int(refresh_ms):
        failed.append(at + f"changes shown after p99 {f['steady']['stale_p99']:.0f} ms, goal "
                      f"within one refresh period ({refresh_ms} ms)")
    if f["wal_mb"] >= float(goal_wal_mb):
        failed.append(at + f"write-ahead log grew to {f['wal_mb']:.1f} MB, goal under "
                      f"{goal_wal_mb} MB")
print()
for text in failed:
    print("GOAL MISSED: " + text)
if not failed:
    print("all goals met")
sys.exit(1 if failed else 0)
PY
