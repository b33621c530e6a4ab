#!/usr/bin/env bash
# File transfer benchmark, both directions, on loopback only.
#
# Returns: one simulated PC returns files of 1 KiB, 1 MiB and 20 MiB to the console's file socket
# (the console started as in load.sh, its settle time set to --settle), then ten and forty PCs
# return 1 MiB each at the same time. The same runs go to the blocking reference receiver
# (transfer-reference), which takes what one read brings as one whole message.
# Dispatch: a 1 MiB file to 1, 10 and 40 simulated PCs with the console's dispatch logic
# (bench-dispatch: DispatchRun and FileSender), 8 PCs at a time and one at a time, and the same
# with the blocking reference sender.
# The console's side (console, dispatch driver, reference peer) runs on CPU 0 and the simulated
# PCs on CPU 1, like two machines: in a lock-step exchange each answer then wakes a process on the
# other CPU, which stands in for the network's round trip. Left to the scheduler, the two ends
# land on one CPU or on both by chance, and one-at-a-time runs change 8-fold with it
# (--placement free shows this). The dispatch to 40 PCs is also run with a 32 KiB file and PCs
# that wait 1 ms before every answer (a slower network and a busy student PC).
# Every file is checked byte for byte (MD5 for returns, cmp for dispatches). Each figure is the
# median of --repeat runs (40 PCs one at a time: two at most), console and reference runs
# interleaved so that they share the machine's load. Prints the tables with console/reference
# ratios and checks the goals:
#   - a returned file of 1 MiB and of 20 MiB at least 1/1.2 of the reference's speed;
#   - ten PCs returning 1 MiB each at once at least 1/1.2 of the reference's throughput;
#   - a returned file of 1 KiB within two settle times of the reference's time;
#   - dispatch to 40 PCs 8 at a time at least 5x faster than one at a time;
#   - every file byte-exact.
# Exit code 1: a goal missed or a file damaged; 2: could not run.
#
# Usage: bench/transfer.sh [--repeat R] [--placement split|free] [--port BASE] [--settle MS]
#                          [--receive-settle MS] [--only returns|dispatch] [--keep]
#   --repeat R          runs per figure (default 3)
#   --placement P       split: console side on CPU 0, simulated PCs on CPU 1 (default, needs two
#                       CPUs); free: wherever the scheduler puts them
#   --port BASE         console ports BASE (control) and BASE+100 (files), simulated PCs receive
#                       on BASE+200 (default 18000)
#   --settle MS         the console's settle time, network/settleMs (default 25, its default)
#   --receive-settle MS the simulated PCs' quiet time that ends a file name or a short block
#                       (default 0: one read is one item, as the student program reads)
#   --only PART         run and check one part only: returns or dispatch
#   --keep              keep the work folder (data folders, logs, JSON reports)
# Environment: BUILD_DIR (default build/), the build to take the programs from; missing programs
# are built there. CONSOLE: another score-monitor program to measure (then not built).
# Needs bash, coreutils, ss and python3.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

repeat=3
base_port=18000
settle_ms=25
only=all
receive_settle=0
placement=split
keep=0

while [ $# -gt 0 ]; do
    case "$1" in
    --repeat) repeat=$2; shift 2 ;;
    --port) base_port=$2; shift 2 ;;
    --settle) settle_ms=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --receive-settle) receive_settle=$2; shift 2 ;;
    --placement) placement=$2; shift 2 ;;
    *) common_option "$1"; shift ;;
    esac
done
student_port=$((base_port + 200))
case "$only" in
all | returns | dispatch) ;;
*) echo "--only must be returns or dispatch" >&2; exit 2 ;;
esac
case "$placement" in
split | free) ;;
*) echo "--placement must be split or free" >&2; exit 2 ;;
esac
[ "$(nproc)" -ge 2 ] || placement=free
# Command prefixes that put a program on its side's CPU.
console_side=(env)
pcs_side=(env)
if [ "$placement" = split ]; then
    console_side=(taskset -c 0)
    pcs_side=(taskset -c 1)
fi

sim=$build_dir/tools/classroom-sim/classroom-sim
driver=$build_dir/bench/dispatch-driver/bench-dispatch
reference=$build_dir/bench/transfer-reference/transfer-reference
console=${CONSOLE:-$build_dir/src/app/score-monitor}
targets=(classroom-sim bench-dispatch transfer-reference)
[ -n "${CONSOLE:-}" ] || targets+=(score-monitor)

configure_build
if ! build_targets "${targets[@]}" >"${TMPDIR:-/tmp}/sm-transfer-build.log" 2>&1; then
    echo "build failed, see ${TMPDIR:-/tmp}/sm-transfer-build.log" >&2
    exit 2
fi
echo "build: $(build_description), console $console," \
    "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $repeat runs per figure," \
    "placement $placement, settle time $settle_ms ms" >&2

keep_note_fd=2
open_work_folder sm-transfer
failures=$work/integrity.txt
: >"$failures"

# start_console NAME CONTROL_PORT FILES_PORT [SETTLE_MS] -> sets console_pid
start_console() {
    local name=$1 control=$2 files=$3 settle=${4:-}
    local data=$work/data-$name ini_lines=""
    [ -z "$settle" ] || ini_lines="[network]"$'\n'"settleMs=$settle"$'\n'
    if ! prepare_console_data "$console" "$data" "$work/$name.init.log" "$control" "$files" \
        "$student_port" $((base_port + 300)) "$ini_lines"; then
        echo "score-monitor --init-db failed (see $work/$name.init.log)" >&2
        exit 2
    fi
    for port in "$control" "$files"; do
        if port_in_use "$port"; then
            echo "port $port is already in use (choose others with --port)" >&2
            exit 2
        fi
    done
    launch_console "$console" "$data" "$work/$name.console.log" "${console_side[@]}"
    if ! wait_listening "$console_pid" "$files"; then
        echo "the console did not listen on $files (see $work/$name.console.log)" >&2
        exit 2
    fi
}

# Checks every file a simulator run says it returned against what landed under DIR.
verify_returns() { # verify_returns JSON DIR LABEL
    python3 - "$1" "$2" "$3" >>"$failures" <<'EOF'
import hashlib, json, os, sys
report, folder, label = sys.argv[1:4]
data = json.load(open(report))
if not data["ok"]:
    print(f"{label}: the simulator reported failures: {data['failures'][:3]}")
paths = {}
for top, _, names in os.walk(folder):
    for name in names:
        paths.setdefault(name, []).append(os.path.join(top, name))
for sent in data["transfer"]["returned"]:
    found = paths.get(sent["name"], [])
    if len(found) != 1:
        print(f"{label}: {sent['name']} found {len(found)} times")
        continue
    digest = hashlib.md5(open(found[0], "rb").read()).hexdigest()
    if digest != sent["md5"]:
        print(f"{label}: {sent['name']} differs from what was sent")
EOF
}

# The returns: one PC, then crowds of PCs at once, to the console and to the reference.
run_returns() {
    echo "== returned files" >&2
    start_console console "$base_port" $((base_port + 100)) "$settle_ms"
    main_console=$console_pid
    mkdir -p "$work/reference-in"
    "${console_side[@]}" "$reference" receive --port 0 --dir "$work/reference-in" \
        >"$work/reference-receive.out" 2>&1 &
    reference_pid=$!
    started+=("$reference_pid")
    reference_port=$(listening_port "$work/reference-receive.out")
    [ -n "$reference_port" ] || { echo "the reference receiver did not start" >&2; exit 2; }

    local -A return_port=([console]=$((base_port + 100)) [reference]=$reference_port)
    local -A return_dir=([console]=$work/data-console/Test [reference]=$work/reference-in)
    # size label, file size, files per run, session (the seat folders and names of the files)
    return_cases=("1KiB 1K 10 1" "1MiB 1M 3 2" "20MiB 20M 1 3")
    # PCs returning at once, first address, session
    crowd_cases=("10 127.0.61.1 4" "40 127.0.62.1 5")
    for round in $(seq "$repeat"); do
        for entry in "${return_cases[@]}"; do
            read -r label size files session <<<"$entry"
            for target in console reference; do
                name=ret-$target-$label-r$round
                run_waited 240 "$work/$name.json" "$work/$name.log" "${pcs_side[@]}" "$sim" \
                    --no-control -n 1 \
                    --first-address 127.0.60.1 --first-session "$session" \
                    --files-port "${return_port[$target]}" --return-files "$files" \
                    --return-size "$size" --timeout 30000 --json || true
                verify_returns "$work/$name.json" "${return_dir[$target]}" "$name"
            done
        done
        for entry in "${crowd_cases[@]}"; do
            read -r pcs first session <<<"$entry"
            for target in console reference; do
                name=ret$pcs-$target-r$round
                run_waited 240 "$work/$name.json" "$work/$name.log" "${pcs_side[@]}" "$sim" \
                    --no-control -n "$pcs" \
                    --first-address "$first" --first-session "$session" \
                    --files-port "${return_port[$target]}" --return-size 1M --timeout 30000 \
                    --json || true
                verify_returns "$work/$name.json" "${return_dir[$target]}" "$name"
            done
        done
    done
    stop "$main_console"
    stop "$reference_pid"
}

# start_receivers NAME FIRST_ADDRESS [SIM_OPTIONS...]: 40 simulated PCs waiting for files, in
# the background -> sets receivers_pid; fails when they do not listen
start_receivers() {
    local name=$1 first=$2
    shift 2
    "${pcs_side[@]}" "$sim" --no-control -n 40 --first-address "$first" \
        --student-port "$student_port" \
        --receive-dir "$receive_dir" --receive-settle "$receive_settle" "$@" --timeout 30000 \
        --json >"$work/$name.json" 2>"$work/$name.log" &
    receivers_pid=$!
    started+=("$receivers_pid")
    wait_for_line "$work/$name.log" '^receiving on' "$receivers_pid" 100 0.05
}
# send_file SENDER NAME FIRST_ADDRESS PCS FILE PARALLEL: one dispatch by the console's logic
# (SENDER console) or by the reference sender, the file named NAME.bin on the PCs
send_file() {
    local sender=$1 name=$2 first=$3 pcs=$4 file=$5 parallel=$6
    if [ "$sender" = console ]; then
        # The driver names the file after its path: copy it under the run's name.
        cp "$file" "$work/$name.bin"
        run_waited 240 "$work/$name.json" "$work/$name.log" "${console_side[@]}" "$driver" \
            --first-address "$first" --pcs "$pcs" --port "$student_port" \
            --file "$work/$name.bin" --parallel "$parallel" || true
        rm -f "$work/$name.bin"
    else
        run_waited 240 "$work/$name.json" "$work/$name.log" "${console_side[@]}" "$reference" \
            send --first-address "$first" --pcs "$pcs" --port "$student_port" \
            --file "$file" --name "$name.bin" --parallel "$parallel" || true
    fi
}

# The dispatches: the console's logic and the reference sender, to PCs that answer at once and
# to PCs that answer after 1 ms.
run_dispatch() {
    echo "== dispatch" >&2
    receive_dir=$work/dispatched
    start_receivers receivers 127.0.50.1 ||
        { echo "the simulated PCs could not listen: $(cat "$work/receivers.log")" >&2; exit 2; }

    for round in $(seq "$repeat"); do
        for pcs in 1 10 40; do
            for parallel in 8 1; do
                # The longest runs (40 PCs one at a time, 10 to 15 s each) are done twice at most,
                # to keep the whole benchmark within a few minutes.
                [ "$pcs" != 40 ] || [ "$parallel" != 1 ] || [ "$round" -le 2 ] || continue
                for sender in console reference; do
                    name=disp-$sender-n$pcs-p$parallel-r$round
                    before=$(cpu_ms "$receivers_pid")
                    send_file "$sender" "$name" 127.0.50.1 "$pcs" "$work/dispatch-1MiB.bin" \
                        "$parallel"
                    echo $(($(cpu_ms "$receivers_pid") - before)) >"$work/$name.receivers-cpu"
                    [ -s "$work/$name.json" ] ||
                        echo "$name: no result ($(head -c 300 "$work/$name.log"))" >>"$failures"
                    for i in $(seq 0 $((pcs - 1))); do
                        got=$receive_dir/127.0.50.$((1 + i))/$name.bin
                        cmp -s "$got" "$work/dispatch-1MiB.bin" ||
                            echo "$name: 127.0.50.$((1 + i)) did not get the file whole" \
                                >>"$failures"
                        rm -f "$got"
                    done
                done
            done
        done
    done
    stop "$receivers_pid"

    echo "== dispatch with 1 ms per answer" >&2
    start_receivers slow-receivers 127.0.51.1 --receive-delay 1 || true
    head -c 32768 /dev/urandom >"$work/dispatch-32KiB.bin"
    for parallel in 8 1; do
        for sender in console reference; do
            name=slow-$sender-p$parallel
            send_file "$sender" "$name" 127.0.51.1 40 "$work/dispatch-32KiB.bin" "$parallel"
            for i in $(seq 1 40); do
                cmp -s "$receive_dir/127.0.51.$i/$name.bin" "$work/dispatch-32KiB.bin" ||
                    echo "$name: 127.0.51.$i did not get the file whole" >>"$failures"
            done
        done
    done
    stop "$receivers_pid"
}

[ "$only" = dispatch ] || run_returns
if [ "$only" != returns ]; then
    head -c 1048576 /dev/urandom >"$work/dispatch-1MiB.bin"
    run_dispatch
fi

python3 - "$work" "$failures" "$settle_ms" "$only" <<'EOF'
import glob, json, os, statistics, sys
work, failures, settle_ms, only = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
median = statistics.median
GOAL_RATIO = 1.2  # the console at least 1/1.2 of the reference's speed


def load(pattern):
    out = []
    for path in sorted(glob.glob(os.path.join(work, pattern))):
        try:
            out.append(json.load(open(path)))
        except ValueError:
            pass
    return out


def file_ms(target, label):
    return [f["ms"] for d in load(f"ret-{target}-{label}-r*.json")
            for f in d["transfer"]["returned"]]


def step_ms(target, label, phase):
    values = [d["phases"][phase]["p50"] for d in load(f"ret-{target}-{label}-r*.json")
              if phase in d["phases"]]
    return median(values) if values else float("nan")


def spread(values):
    return f"{min(values):.0f}-{max(values):.0f}"


missed = []


def report_returns():
    sizes = {"1KiB": 1024, "1MiB": 1048576, "20MiB": 20971520}
    print("Returned files (one PC): median ms per file (range over all runs), MB/s, console/reference")
    print(f'{"size":>6} {"files":>5} {"console":>8} {"range":>10} {"MB/s":>6} {"reference":>9} '
          f'{"range":>10} {"MB/s":>6} {"ratio":>6}  goal')
    for label, size in sizes.items():
        c = file_ms("console", label)
        r = file_ms("reference", label)
        if not c or not r:
            missed.append(f"returns {label}: no result")
            continue
        cm, rm = median(c), median(r)
        ratio = cm / rm
        if label == "1KiB":
            goal = f"within {2 * settle_ms:.0f} ms"
            met = cm <= rm + 2 * settle_ms
            why = f"{cm - rm:.1f} ms more than the reference, goal two settle times ({2 * settle_ms:.0f} ms)"
        else:
            goal = f"x{GOAL_RATIO} at most"
            met = ratio <= GOAL_RATIO
            why = f"x{ratio:.2f} the reference's time, goal x{GOAL_RATIO} at most"
        print(f"{label:>6} {len(c):>5} {cm:>8.1f} {spread(c):>10} {size / 1e3 / cm:>6.2f} "
              f"{rm:>9.1f} {spread(r):>10} {size / 1e3 / rm:>6.2f} {ratio:>6.2f}  {goal}: "
              f"{'met' if met else 'MISSED'}")
        if not met:
            missed.append(f"returns {label}: console {cm:.1f} ms per file, reference {rm:.1f} ms: {why}")

    print()
    print("Median answer time per step, ms (1 KiB and 1 MiB returns):")
    steps = [("return_offer", "SendFile"), ("return_name_offer", "SendFileName"),
             ("return_name", "file name"), ("return_open", "OpenFileToWrite,seat"),
             ("return_take", "Command-Take"), ("return_block", "full block"),
             ("return_last_block", "short last block"), ("return_end", "TheEnd")]
    print(f'{"step":>22} {"console 1K":>10} {"ref 1K":>8} {"console 1M":>10} {"ref 1M":>8}')
    for phase, caption in steps:
        print(f"{caption:>22} {step_ms('console', '1KiB', phase):>10.3f} "
              f"{step_ms('reference', '1KiB', phase):>8.3f} {step_ms('console', '1MiB', phase):>10.3f} "
              f"{step_ms('reference', '1MiB', phase):>8.3f}")
    block_c = sum(step_ms("console", "20MiB", p) for p in ("return_take", "return_block"))
    block_r = sum(step_ms("reference", "20MiB", p) for p in ("return_take", "return_block"))
    print(f"one block's two exchanges (20 MiB runs, median): console {block_c * 1000:.0f} us, "
          f"reference {block_r * 1000:.0f} us")

    print()
    print("PCs returning 1 MiB each at once: MB/s over the run, and each PC's time for its file, ms")
    print(f'{"PCs":>4} {"console":>8} {"fastest":>8} {"median":>8} {"slowest":>8} {"reference":>9} '
          f'{"fastest":>8} {"median":>8} {"slowest":>8} {"ratio":>6}')
    for pcs in (10, 40):
        row = {}
        for target in ("console", "reference"):
            runs = load(f"ret{pcs}-{target}-r*.json")
            per_pc = [f["ms"] for d in runs for f in d["transfer"]["returned"]]
            if runs and per_pc:
                row[target] = (median([d["transfer"]["return_mb_s"] for d in runs]), min(per_pc),
                               median(per_pc), max(per_pc))
        if len(row) < 2:
            missed.append(f"{pcs} PCs returning at once: no result")
            continue
        c, r = row["console"], row["reference"]
        print(f"{pcs:>4} {c[0]:>8.2f} {c[1]:>8.0f} {c[2]:>8.0f} {c[3]:>8.0f} {r[0]:>9.2f} "
              f"{r[1]:>8.0f} {r[2]:>8.0f} {r[3]:>8.0f} {r[0] / c[0]:>6.2f}")
        if pcs == 10 and r[0] / c[0] > GOAL_RATIO:
            missed.append(f"ten PCs returning at once: console {c[0]:.2f} MB/s, reference "
                          f"{r[0]:.2f} MB/s (x{r[0] / c[0]:.2f}, goal x{GOAL_RATIO} at most)")
    print("(ratio: the reference's throughput over the console's; the goal for ten PCs: "
          f"x{GOAL_RATIO} at most)")


def report_dispatch():
    print("Dispatch of a 1 MiB file: median wall ms (range), CPU ms of the sender and of the PCs")
    print(f'{"PCs":>4} {"parallel":>8} {"console":>8} {"range":>11} {"cpu":>6} {"PCs cpu":>8} '
          f'{"reference":>9} {"range":>11} {"cpu":>6} {"PCs cpu":>8} {"ratio":>6}')
    wall = {}
    for pcs in (1, 10, 40):
        for parallel in (8, 1):
            row = {}
            for sender in ("console", "reference"):
                runs = []
                pattern = f"disp-{sender}-n{pcs}-p{parallel}-r*.json"
                for path in sorted(glob.glob(os.path.join(work, pattern))):
                    try:
                        result = json.load(open(path))
                    except ValueError:
                        continue
                    cpu = open(path.replace(".json", ".receivers-cpu")).read().strip()
                    runs.append((result["wall_ms"], result["cpu_ms"], float(cpu)))
                row[sender] = runs
            if not row["console"] or not row["reference"]:
                missed.append(f"dispatch {pcs} PCs parallel {parallel}: no result")
                continue
            c = [median(x[i] for x in row["console"]) for i in range(3)]
            r = [median(x[i] for x in row["reference"]) for i in range(3)]
            wall[(pcs, parallel)] = (c, r)
            cw = [x[0] for x in row["console"]]
            rw = [x[0] for x in row["reference"]]
            print(f"{pcs:>4} {parallel:>8} {c[0]:>8.1f} {spread(cw):>11} {c[1]:>6.0f} {c[2]:>8.0f} "
                  f"{r[0]:>9.1f} {spread(rw):>11} {r[1]:>6.0f} {r[2]:>8.0f} {c[0] / r[0]:>6.2f}")
    for pcs in (10, 40):
        if (pcs, 1) in wall and (pcs, 8) in wall:
            (cs, rs), (cp, rp) = wall[(pcs, 1)], wall[(pcs, 8)]
            print(f"{pcs} PCs, one at a time / 8 at a time: console x{cs[0] / cp[0]:.2f}, "
                  f"reference x{rs[0] / rp[0]:.2f}")
    if (40, 1) in wall and (40, 8) in wall:
        (cs, _), (cp, _) = wall[(40, 1)], wall[(40, 8)]
        for caption, c in (("one at a time", cs), ("8 at a time", cp)):
            print(f"40 PCs {caption}: console sender and PCs busy {c[1] + c[2]:.0f} CPU ms in "
                  f"{c[0]:.0f} ms ({(c[1] + c[2]) / c[0]:.2f} of {os.cpu_count()} cores)")
        if cs[0] / cp[0] < 5:
            missed.append(f"dispatch to 40 PCs: 8 at a time only x{cs[0] / cp[0]:.2f} faster than "
                          f"one at a time (goal x5)")

    slow = {}
    for sender in ("console", "reference"):
        for parallel in (8, 1):
            try:
                path = os.path.join(work, f"slow-{sender}-p{parallel}.json")
                slow[(sender, parallel)] = json.load(open(path))["wall_ms"]
            except (OSError, ValueError):
                pass
    if len(slow) == 4:
        print()
        print("32 KiB to 40 PCs that answer after 1 ms (one run each):")
        for sender in ("console", "reference"):
            print(f"  {sender:>9}: one at a time {slow[(sender, 1)]:.0f} ms, 8 at a time "
                  f"{slow[(sender, 8)]:.0f} ms (x{slow[(sender, 1)] / slow[(sender, 8)]:.2f})")


if only != "dispatch":
    report_returns()
    print()
if only != "returns":
    report_dispatch()
print()
damaged = [line.strip() for line in open(failures) if line.strip()]
for line in damaged:
    print("DAMAGED: " + line)
for line in missed:
    print("GOAL MISSED: " + line)
if not damaged and not missed:
    print("all goals met, every file arrived whole")
sys.exit(1 if damaged or missed else 0)
EOF
