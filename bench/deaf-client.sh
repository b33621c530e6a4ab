#!/usr/bin/env bash
# A student PC that asks and never reads the answers, against the running console (offscreen):
# for --seconds it writes "[AskSchoolCod] " as fast as the console takes it on one connection
# with the smallest receive buffer, and connects again whenever the console closes it. Run on the
# control port (`--open monitor`) and on the office-test dispatch port (`--open oa-dispatch`), one
# console each. Samples the console's resident memory every second and reports how far it rose
# above its level before the flood, how often the client was cut off, and how soon a fresh PC is
# still greeted. Exits 1 when a goal is missed, 2 when the console could not be run.
#
# Usage: bench/deaf-client.sh [--seconds N] [--port CONTROL_PORT] [--keep]
#   --seconds N  length of each flood (default 60)
#   --port P     console control port (default 17960; files P+100, office-test console P+300)
#   --keep       keep the work folder (data folders, console logs)
# Environment: BUILD_DIR (default build/), the build to take the console from; built when missing.
# Goal: the console's resident memory stays within 50 MB of its level before the flood, throughout.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

seconds=60
control_port=17960
goal_mb=50
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --port) control_port=$2; shift 2 ;;
    *) common_option "$1"; shift ;;
    esac
done
files_port=$((control_port + 100))
oa_port=$((control_port + 300))
console=$build_dir/src/app/score-monitor

configure_build
build_targets score-monitor >/dev/null || {
    echo "score-monitor did not build" >&2
    exit 2
}
echo "build: $(build_description), $(nproc) cores; floods of $seconds s" >&2
open_work_folder sm-deaf
missed=0
for target in monitor oa-dispatch; do
    data=$work/$target
    prepare_console_data "$console" "$data" "$work/$target-init.log" "$control_port" \
        "$files_port" $((control_port + 200)) "$oa_port" || {
        echo "score-monitor --init-db failed (see $work/$target-init.log)" >&2
        exit 2
    }
    port=$control_port
    [ "$target" = oa-dispatch ] && port=$oa_port
    if port_in_use "$port"; then
        echo "port $port is already in use (choose another with --port)" >&2
        exit 2
    fi
    QT_QPA_PLATFORM=offscreen "$console" --data-dir "$data" --open "$target" \
        >"$work/$target.log" 2>&1 &
    console_pid=$!
    started+=("$console_pid")
    wait_listening "$console_pid" "$port" || {
        echo "the console did not start (see $work/$target.log)" >&2
        exit 2
    }
    status=0
    python3 - "$console_pid" "$port" "$seconds" "$goal_mb" "$target" <<'PY' || status=$?
import socket, sys, threading, time
pid, port, seconds, goal, target = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), \
    float(sys.argv[4]), sys.argv[5]

def rss_mb():
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0

def deaf():
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1)
    s.bind(("127.0.0.2", 0))
    s.connect(("127.0.0.1", port))
    s.setblocking(False)
    return s

def greeted_ms():
    start = time.monotonic()
    s = socket.create_connection(("127.0.0.1", port), timeout=30)
    s.recv(64)
    s.close()
    return (time.monotonic() - start) * 1000

time.sleep(1)
before = rss_mb()
stop = time.monotonic() + seconds
cut_off = 0
samples = []
request = b"[AskSchoolCod] " * 256
state = {"done": False}

def flood():
    global cut_off
    s = deaf()
    while not state["done"]:
        try:
            s.send(request)
        except BlockingIOError:
            time.sleep(0.001)
        except OSError:
            cut_off += 1
            s.close()
            s = deaf()
    s.close()

flooder = threading.Thread(target=flood)
flooder.start()
greetings = []
while time.monotonic() < stop:
    samples.append(rss_mb())
    greetings.append(greeted_ms())
    time.sleep(max(0.0, 1.0 - greetings[-1] / 1000))
state["done"] = True
flooder.join()
peak = max(samples)
greetings.sort()
print(f"{target}: resident {before:.1f} MB before, peak {peak:.1f} MB (+{peak - before:.1f}), "
      f"{samples[-1]:.1f} MB at the end of {seconds} s; the deaf client was cut off "
      f"{cut_off} times; a fresh PC greeted in p50 {greetings[len(greetings) // 2]:.1f} / max "
      f"{greetings[-1]:.1f} ms")
if peak - before > goal:
    print(f"GOAL MISSED: {target} grew {peak - before:.1f} MB, goal within {goal:.0f} MB")
    sys.exit(1)
PY
    [ "$status" = 0 ] || missed=1
    [ "$status" -le 1 ] || exit 2
    stop "$console_pid"
done
echo
if [ "$missed" = 1 ]; then
    exit 1
fi
echo "all goals met"
