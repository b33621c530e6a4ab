#!/usr/bin/env bash
# Monitoring window under load: the console (`score-monitor --open monitor`, offscreen) with N
# simulated PCs (default 1000, each from its own loopback address) that log in and then send one
# UpdateState a second for the run's duration, handing in test scores over its last quarter.
# The collection already holds 2000 scores of an earlier part of the session, all on show.
# Reports the console's CPU share of one core while the PCs only report progress, and again over
# the whole run, how current the window's grids stay (for every grid refresh, how long the
# oldest change had waited to be shown plus the time the refresh took), how large the database's
# write-ahead log grows, then the seat board's repaint with as many seats (`bench-board`). Exits 1
# when a goal is missed, 2 when the console could not be run.
#
# Usage: bench/monitor-load.sh [--count N] [--duration SECONDS] [--port CONTROL_PORT] [--keep]
#   --count N        simulated PCs (default 1000)
#   --duration S     seconds each PC keeps reporting before it hands in (default 60)
#   --port P         console control port (default 16950; the file port is P+100)
#   --keep           keep the work folder (data folder, logs, JSON report)
# Environment: BUILD_DIR (default build/), the build to take the programs from; missing programs
# are built there.
# Goals: CPU share under 30 % of one core while the PCs report; a change reaches the grid within
# one refresh period (1 s; p99, with 50 ms allowed for the refresh's own reading and scheduling);
# the write-ahead log never passes 8 MB (checkpoints complete: no read stays open); a repaint of
# the seat board under 16 ms.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

count=1000
duration=60
control_port=16950
keep=0
stagger=2
goal_cpu_share=30
refresh_ms=1000
slack_ms=50
earlier_scores=2000
goal_wal_mb=8

while [ $# -gt 0 ]; do
    case "$1" in
    --count) count=$2; shift 2 ;;
    --duration) duration=$2; shift 2 ;;
    --port) control_port=$2; shift 2 ;;
    *) common_option "$1"; shift ;;
    esac
done
files_port=$((control_port + 100))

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
    "$count PCs, ${duration} s of reports each" >&2

open_work_folder sm-monitor-load
now_ms() { date +%s%3N; }

data=$work/data
prepare_console_data "$console" "$data" "$work/init.log" "$control_port" "$files_port" \
    $((control_port + 200)) $((control_port + 300)) || {
    echo "score-monitor --init-db failed (see $work/init.log)" >&2
    exit 2
}
# The scores handed in earlier in the session.
python3 - "$data/Zovidizi.rer" "$earlier_scores" <<'PY' || {
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executemany(
    "INSERT INTO Temp_TestScore_Collection (Selected, ID, StuName, TestNum, Tno, Keyin, Score, "
    "LocalHostName, TestNumB) VALUES (0, ?, ?, ?, 'CHN0001', 'CHN', ?, ?, '09')",
    [(f"E{i:06d}", f"學生{i}", f"09{i % 100:02d}", 60 + i % 40, f"EARLIER-{i}")
     for i in range(int(sys.argv[2]))])
db.commit()
db.close()
PY
    echo "could not add the earlier scores to $data/Zovidizi.rer" >&2
    exit 2
}
if port_in_use "$control_port"; then
    echo "port $control_port is already in use (choose another with --port)" >&2
    exit 2
fi

# Every grid refresh is logged with the time since the console started.
launch_console "$console" "$data" "$work/console.log" \
    env QT_LOGGING_RULES="sm.monitor.refresh.info=true" \
    QT_MESSAGE_PATTERN="%{time process} %{category}: %{message}"
console_start_ms=$(now_ms)
wait_for_line "$work/console.log" "已就緒" "$console_pid" 300 0.1 || {
    echo "the console did not start (see $work/console.log)" >&2
    exit 2
}
# The write-ahead log's largest size, sampled every half second while the console runs.
wal=$data/Zovidizi.rer-wal
echo 0 >"$work/wal-max"
(
    largest=0
    while kill -0 "$console_pid" 2>/dev/null; do
        size=$(stat -c %s "$wal" 2>/dev/null || echo 0)
        if [ "$size" -gt "$largest" ]; then
            largest=$size
            echo "$largest" >"$work/wal-max"
        fi
        sleep 0.5
    done
) &
started+=("$!")

spread=$(awk -v s="$duration" 'BEGIN { print s / 4 }')
timeout $((duration + 300)) "$sim" --port "$control_port" --count "$count" --stagger "$stagger" \
    --duration "$duration" --interval 1000 --spread "$spread" --probe-every 10 \
    --timeout 20000 --json >"$work/sim.json" 2>"$work/sim.log" &
sim_pid=$!
started+=("$sim_pid")
sim_start_ms=$(now_ms)
run_start_ticks=$(cpu_ticks "$console_pid")

# The steady window: every PC logged in and reporting, nobody handing in yet.
login_s=$(awk -v n="$count" -v s="$stagger" 'BEGIN { printf "%d", n * s / 1000 + 5 }')
steady_s=$(awk -v d="$duration" -v l="$login_s" 'BEGIN { printf "%d", d * 3 / 4 - l + 2 }')
if [ "$steady_s" -lt 5 ]; then
    echo "--duration is too short for $count PCs to log in and report" >&2
    exit 2
fi
sleep "$login_s"
steady_from_ms=$(now_ms)
steady_from_ticks=$(cpu_ticks "$console_pid")
sleep "$steady_s"
steady_to_ms=$(now_ms)
steady_to_ticks=$(cpu_ticks "$console_pid")

sim_status=0
wait "$sim_pid" || sim_status=$?
run_to_ms=$(now_ms)
run_to_ticks=$(cpu_ticks "$console_pid")
peak_rss_mb=$(peak_rss_mb "$console_pid")
wal_max=$(cat "$work/wal-max")
database_bytes=$(stat -c %s "$data/Zovidizi.rer")

# The seat board with as many seats as the classroom has PCs.
board_status=0
QT_QPA_PLATFORM=offscreen "$board" --pcs "$count" >"$work/board.txt" 2>&1 || board_status=$?

python3 - "$work" "$ticks" "$console_start_ms" "$sim_start_ms" "$steady_from_ms" "$steady_to_ms" \
    "$run_to_ms" "$steady_from_ticks" "$steady_to_ticks" "$run_start_ticks" "$run_to_ticks" \
    "$goal_cpu_share" "$refresh_ms" "$slack_ms" "$sim_status" "$peak_rss_mb" "$count" \
    "$wal_max" "$goal_wal_mb" "$database_bytes" "$earlier_scores" "$board_status" <<'PY'
import json, os, re, sys
(work, ticks, console_start, sim_start, steady_from, steady_to, run_to, steady_from_ticks,
 steady_to_ticks, run_start_ticks, run_to_ticks, goal_share, refresh_ms, slack_ms, sim_status,
 rss, count, wal_max, goal_wal_mb, database_bytes, earlier, board_status) = sys.argv[1:]
ticks = int(ticks)
def share(t0, t1, w0, w1):
    return 100.0 * (int(t1) - int(t0)) / ticks / ((int(w1) - int(w0)) / 1000.0)
steady_share = share(steady_from_ticks, steady_to_ticks, steady_from, steady_to)
run_share = share(run_start_ticks, run_to_ticks, sim_start, run_to)

line = re.compile(r"^\s*([\d.]+) sm\.monitor\.refresh: grid refresh: waited (\d+) ms, "
                  r"read in (\d+) ms, (\d+) PC rows")
refreshes = []
for text in open(os.path.join(work, "console.log"), encoding="utf-8", errors="replace"):
    m = line.match(text)
    if m:
        at = int(console_start) + float(m.group(1)) * 1000
        refreshes.append((at, int(m.group(2)), int(m.group(3)), int(m.group(4))))

def pct(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))]

def describe(label, rows, seconds):
    stale = [w + r for _, w, r, _ in rows]
    read = [r for _, _, r, _ in rows]
    print(f"{label}: {len(rows)} refreshes ({len(rows) / seconds:.2f}/s); "
          f"change shown after p50 {pct(stale, 50):.0f} / p99 {pct(stale, 99):.0f} / "
          f"max {max(stale) if stale else float('nan'):.0f} ms; "
          f"a refresh reads p50 {pct(read, 50):.0f} / max {max(read) if read else float('nan'):.0f} ms")
    return stale

steady_rows = [r for r in refreshes if int(steady_from) <= r[0] <= int(steady_to)]
run_rows = [r for r in refreshes if int(sim_start) <= r[0] <= int(run_to)]
sim = json.load(open(os.path.join(work, "sim.json")))
probe = sim.get("phases", {}).get("probe", {})
score = sim.get("phases", {}).get("score", {})
print(f"{count} PCs, one UpdateState a second each; console peak RSS {rss} MB")
print(f"console CPU: {steady_share:.1f} % of one core while the PCs report "
      f"({(int(steady_to) - int(steady_from)) / 1000:.0f} s), {run_share:.1f} % over the whole run "
      f"({(int(run_to) - int(sim_start)) / 1000:.0f} s, logins and hand-ins included)")
steady_stale = describe("grids, while the PCs report",
                        steady_rows, (int(steady_to) - int(steady_from)) / 1000)
describe("grids, whole run", run_rows, (int(run_to) - int(sim_start)) / 1000)
print(f"CheckUserExit reply under load: p50 {probe.get('p50', '-')} / p99 {probe.get('p99', '-')} ms; "
      f"score ack p99 {score.get('p99', '-')} ms; simulator ok: {sim.get('ok')}")
wal_mb = int(wal_max) / 1024 / 1024
print(f"write-ahead log: largest {wal_mb:.1f} MB ({earlier} earlier scores on show); "
      f"database file {int(database_bytes) / 1024 / 1024:.1f} MB at the end")

print("seat board (bench-board):")
for text in open(os.path.join(work, "board.txt"), encoding="utf-8", errors="replace"):
    if not text.startswith(("all goals met", "GOAL MISSED")):
        print("  " + text.rstrip())

failed = []
if board_status != "0":
    failed.append("the seat board's repaint (see bench-board above)")
if sim_status != "0" or not sim.get("ok"):
    failed.append("the simulator saw missing or refused replies (see sim.log)")
if steady_share >= float(goal_share):
    failed.append(f"CPU share {steady_share:.1f} % while the PCs report, goal < {goal_share} %")
if not steady_rows:
    failed.append("no grid refresh logged while the PCs report")
elif pct(steady_stale, 99) > int(refresh_ms) + int(slack_ms):
    failed.append(f"changes shown after p99 {pct(steady_stale, 99):.0f} ms, goal within one "
                  f"refresh period ({refresh_ms} ms, + {slack_ms} ms to read)")
if wal_mb >= float(goal_wal_mb):
    failed.append(f"write-ahead log grew to {wal_mb:.1f} MB, goal under {goal_wal_mb} MB")
print()
for text in failed:
    print("GOAL MISSED: " + text)
if not failed:
    print("all goals met")
sys.exit(1 if failed else 0)
PY
