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
