# shellcheck shell=bash
# Shared by the benchmark scripts (sourced, not run): the build, the work folder with an exit trap
# that stops every process a script started, console start-up and process sampling.
# A script sets `keep` (1: keep the work folder) and adds every background process to `started`.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
ticks=$(getconf CLK_TCK)
started=()
# Where the "work folder kept" note goes: 1 (standard output) or 2.
keep_note_fd=1
keep=${keep:-0}

configure_build() { # creates the build folder's Ninja files when they are missing
    if [ ! -f "$build_dir/build.ninja" ]; then
        cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
}
build_targets() { # build_targets TARGET...
    cmake --build "$build_dir" -j2 --target "$@"
}
build_description() { # the build folder and its build type, for the first line of a report
    local build_type
    build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
    echo "$build_dir (${build_type:-no build type: unoptimised})"
}
raise_descriptor_limit() { # one socket per simulated PC
    ulimit -n 8192 2>/dev/null || ulimit -n "$(ulimit -Hn)"
}

cleanup() {
    for pid in "${started[@]+"${started[@]}"}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${started[@]+"${started[@]}"}"; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
    if [ "$keep" = 1 ]; then
        echo "work folder kept: $work" >&"$keep_note_fd"
    else
        rm -rf "$work"
    fi
}
open_work_folder() { # open_work_folder NAME -> sets work; the exit trap stops what was started
    work=$(mktemp -d "/tmp/$1.XXXXXX")
    trap cleanup EXIT
    trap 'exit 130' INT TERM
}
stop() {
    kill -TERM "$1" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    forget "$1"
}
# Drops a process that has ended from the list, so that the exit trap never signals a recycled id.
forget() {
    local remaining=() pid
    for pid in "${started[@]+"${started[@]}"}"; do
        [ "$pid" = "$1" ] || remaining+=("$pid")
    done
    started=("${remaining[@]+"${remaining[@]}"}")
}
# Runs a program in the background and waits for it, so that an interrupt reaches the trap at once.
run_waited() { # run_waited SECONDS OUT ERR PROGRAM ARGS... -> the program's exit code
    local limit=$1 out=$2 err=$3
    shift 3
    timeout "$limit" "$@" >"$out" 2>"$err" &
    local pid=$! status=0
    started+=("$pid")
    wait "$pid" || status=$?
    forget "$pid"
    return "$status"
}

port_in_use() { # port_in_use PORT
    ss -Hltn "sport = :$1" | grep -q .
}
wait_listening() { # wait_listening PID PORT [TENTHS_OF_A_SECOND]
    for _ in $(seq "${3:-300}"); do
        kill -0 "$1" 2>/dev/null || return 1
        if port_in_use "$2"; then return 0; fi
        sleep 0.1
    done
    return 1
}
wait_for_line() { # wait_for_line FILE PATTERN PID TRIES PAUSE -> whether FILE has the line
    for _ in $(seq "$4"); do
        grep -q "$2" "$1" && break
        kill -0 "$3" 2>/dev/null || break
        sleep "$5"
    done
    grep -q "$2" "$1"
}
listening_port() { # listening_port FILE -> the port of a "listening HOST:PORT" line, once written
    local port=""
    for _ in $(seq 100); do
        port=$(sed -n 's/^listening .*:\([0-9]*\)$/\1/p' "$1")
        [ -n "$port" ] && break
        sleep 0.05
    done
    echo "$port"
}

# prepare_console_data PROGRAM DATA LOG CONTROL FILES STUDENT OA [INI_LINES]: a fresh data folder
# with its score-monitor.ini and database; fails when --init-db does.
prepare_console_data() {
    local program=$1 data=$2 log=$3
    mkdir -p "$data"
    printf '[ports]\ncontrol=%s\nfiles=%s\nstudent=%s\noa=%s\n' "$4" "$5" "$6" "$7" \
        >"$data/score-monitor.ini"
    [ -z "${8:-}" ] || printf '%s' "$8" >>"$data/score-monitor.ini"
    "$program" --data-dir "$data" --init-db >"$log" 2>&1
}
# add_earlier_scores DATABASE N: N test scores collected earlier in the term into
# Temp_TestScore_Collection (the collection keeps its rows until the teacher clears it), spread
# over the four subjects and a hundred sessions of 40 seats, in one transaction through one
# prepared statement (100 000 rows take about a second). Their IDs and computer names are none a
# simulated PC uses, so no score of a run replaces one. Prints the sum of their scores.
add_earlier_scores() {
    python3 - "$1" "$2" <<'PY'
import sqlite3, sys
subjects = (("CHN", "倉頡"), ("ENG", "ENG"), ("CHN", "注音"), ("NUM", "NUM"), ("JPN", "JPN"))
def row(i):
    session, seat = i // 40 % 99 + 1, i % 40 + 1
    subject, keyin = subjects[i // 4000 % len(subjects)]
    score = 40 + i * 7 % 60
    day = f"2025-{2 + i // 20000 % 5:02d}-{1 + i // 800 % 28:02d}"
    return (f"E{i:09d}", f"學生{i:06d}", f"{session:02d}{seat:02d}", f"{subject}{1 + i // 800 % 30:04d}",
            keyin, str(score + 2), str(i % 4), str(score - 2), str(i % 3), day.replace("-", "/"),
            score, str(i % 4 + i % 3), str(i % 5), f"{day} {8 + i % 8:02d}:{i % 60:02d}:00",
            f"EARLIER-{i % 40 + 1:02d}-{i}", f"{session:02d}")
n = int(sys.argv[2])
db = sqlite3.connect(sys.argv[1])
with db:
    db.executemany(
        "INSERT INTO Temp_TestScore_Collection (Selected, ID, StuName, TestNum, Tno, Keyin, Score1, "
        "Err1, Score2, Err2, TestDay, Score, Err, SubtractScore, UploadDay, LocalHostName, "
        "TestNumB) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        (row(i) for i in range(n)))
db.close()
print(sum(40 + i * 7 % 60 for i in range(n)))
PY
}
# The peak RSS the console is to stay under with N PCs, in MB: 100 MB up to 1000 PCs, 150 MB for
# more (a whole school of 5000 handing in at once).
goal_rss_mb() { # goal_rss_mb N
    if [ "$1" -le 1000 ]; then echo 100; else echo 150; fi
}
# launch_console PROGRAM DATA LOG [PREFIX...]: the monitoring window, offscreen, in the background,
# behind an optional command prefix (env settings, taskset) -> sets console_pid
launch_console() {
    local program=$1 data=$2 log=$3
    shift 3
    QT_QPA_PLATFORM=offscreen "$@" "$program" --data-dir "$data" --open monitor >"$log" 2>&1 &
    console_pid=$!
    started+=("$console_pid")
}

cpu_ticks() { # user + system clock ticks a process has used so far
    local fields
    read -r -a fields <<<"$(sed 's/^.*) //' "/proc/$1/stat")"
    echo $((fields[11] + fields[12]))
}
cpu_seconds() { # CPU seconds (user + system) a process has used so far
    awk -v t="$(cpu_ticks "$1")" -v hz="$ticks" 'BEGIN { printf "%.2f", t / hz }'
}
cpu_ms() { # CPU milliseconds (user + system) a process has used so far
    echo $(($(cpu_ticks "$1") * 1000 / ticks))
}
peak_rss_mb() {
    awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}
print_usage() { # the comment block at the top of the running script
    awk 'NR > 1 && /^#/ { print; next } NR > 1 { exit }' "$0"
}
common_option() { # common_option ARG: the options every bench takes (--keep, --help); else refused
    case "$1" in
    --keep) keep=1 ;;
    -h | --help) print_usage; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
}
