#!/usr/bin/env bash
# A flood of back-to-back protocol words against the running console (`score-monitor --open
# monitor`, offscreen): one PC writes 360 KB of "TheEnd" to the file socket (and, in a second
# round, 360 KB of "[CheckUserExit] " to the control socket) as fast as the console takes it,
# while fresh PCs from other addresses keep asking: a greeting on the control port, "SendFile" on
# the file port. Reports how long the console takes to work through the flood and how long a fresh
# PC waits for each answer meanwhile. Exits 1 when a goal is missed, 2 when the console could not
# be run.
#
# Usage: bench/flood.sh [--kilobytes N] [--port CONTROL_PORT] [--keep]
#   --kilobytes N  size of each flood (default 360)
#   --port P       console control port (default 17950; the file port is P+100)
#   --keep         keep the work folder (data folder, console log)
# Environment: BUILD_DIR (default build/), the build to take the console from; built when missing.
# Goal: a fresh PC is answered within 200 ms while the flood runs (worst of all its requests).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

kilobytes=360
control_port=17950
goal_ms=200
while [ $# -gt 0 ]; do
    case "$1" in
    --kilobytes) kilobytes=$2; shift 2 ;;
    --port) control_port=$2; shift 2 ;;
    *) common_option "$1"; shift ;;
    esac
done
files_port=$((control_port + 100))
console=$build_dir/src/app/score-monitor

configure_build
build_targets score-monitor >/dev/null || {
    echo "score-monitor did not build" >&2
    exit 2
}
echo "build: $(build_description), $(nproc) cores; floods of $kilobytes KB" >&2
open_work_folder sm-flood
data=$work/data
prepare_console_data "$console" "$data" "$work/init.log" "$control_port" "$files_port" \
    $((control_port + 200)) $((control_port + 300)) || {
    echo "score-monitor --init-db failed (see $work/init.log)" >&2
    exit 2
}
if port_in_use "$control_port" || port_in_use "$files_port"; then
    echo "port $control_port or $files_port is already in use (choose another with --port)" >&2
    exit 2
fi
launch_console "$console" "$data" "$work/console.log"
wait_listening "$console_pid" "$control_port" && wait_listening "$console_pid" "$files_port" || {
    echo "the console did not start (see $work/console.log)" >&2
    exit 2
}

python3 - "$control_port" "$files_port" "$kilobytes" "$goal_ms" <<'PY'
import socket, sys, threading, time
control, files, kilobytes, goal = (int(a) for a in sys.argv[1:])

def connect(source, port):
    s = socket.socket()
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.settimeout(10)
    return s

def answer_ms(source, port, ask, expect):
    """Connect from `source`, send `ask` (may be empty), wait for `expect`."""
    start = time.monotonic()
    s = connect(source, port)
    if ask:
        s.sendall(ask)
    got = b""
    while expect not in got:
        chunk = s.recv(4096)
        if not chunk:
            raise RuntimeError(f"closed before {expect!r}")
        got += chunk
    s.close()
    return (time.monotonic() - start) * 1000

def flood(port, word, reads):
    s = connect("127.0.0.2", port)
    if reads:
        s.recv(64)  # the greeting
    payload = word * (kilobytes * 1024 // len(word))
    done = threading.Event()
    def drain():
        s.settimeout(0.5)
        while not done.is_set():
            try:
                if not s.recv(65536):
                    return
            except OSError:
                pass
    reader = threading.Thread(target=drain)
    reader.start()
    start = time.monotonic()
    s.sendall(payload)
    # The console has worked through the flood once it answers this connection's next question
    # (file socket: "SendFile"; control: the flood's own answers stop coming).
    done.set()
    reader.join()
    s.settimeout(60)
    if port == files:
        s.sendall(b"SendFile")
        got = b""
        while b"AcceptFile" not in got:
            got += s.recv(65536)
    else:
        s.sendall(b"[AskSchoolCod] ")
        got = b""
        while b"[SchoolName]" not in got:
            got += s.recv(65536)
    elapsed = (time.monotonic() - start) * 1000
    s.close()
    return elapsed

worst = 0.0
for name, port, word, reads in (("file socket, \"TheEnd\"", files, b"TheEnd", False),
                                ("control socket, \"[CheckUserExit] \"", control,
                                 b"[CheckUserExit] ", True)):
    result = {}
    waits = []
    flooder = threading.Thread(target=lambda: result.setdefault("ms", flood(port, word, reads)))
    flooder.start()
    n = 0
    while flooder.is_alive() or n < 5:
        n += 1
        source = f"127.0.1.{n % 250 + 1}"
        waits.append(answer_ms(source, control, b"", b"[ConnectionMode] Survora"))
        waits.append(answer_ms(source, files, b"SendFile", b"AcceptFile"))
    flooder.join()
    waits.sort()
    print(f"{name}: {kilobytes} KB worked through in {result['ms']:.0f} ms; "
          f"a fresh PC answered in p50 {waits[len(waits) // 2]:.1f} / max {waits[-1]:.1f} ms "
          f"({len(waits)} requests)")
    worst = max(worst, waits[-1])
print()
if worst > goal:
    print(f"GOAL MISSED: a fresh PC waited {worst:.0f} ms, goal within {goal} ms")
    sys.exit(1)
print("all goals met")
PY
