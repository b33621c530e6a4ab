#!/usr/bin/env bash
# The console on a disk that runs full, for real: its data folder on a small file system (a
# tmpfs of --megabytes, mounted in a mount namespace of this script's own, so nothing outside
# it sees the mount). Student PCs hand in test scores while the disk is full: the first go into
# the room the write-ahead log already has (stored, so acknowledged), the rest must wait
# unanswered, none may be disconnected, and the console must say so (standard error, where its
# error log cannot be written). Once room is freed every score is acknowledged once and stored
# once. Then
# the console is killed (kill -9) while the disk is full, and started again on the full disk: it
# must start, not refuse the folder as already in use.
# Needs root or user namespaces (unshare -rm), python3 and ss. Exits 1 when a check fails, 2 when
# the check could not be run.
#
# Usage: bench/full-disk.sh [--pcs N] [--megabytes M] [--port CONTROL_PORT] [--keep]
#   --pcs N        PCs that hand in while the disk is full (default 200)
#   --megabytes M  size of the small file system (default 32)
#   --port P       console control port (default 17970; the file port is P+100)
#   --keep         keep the work folder (console logs; the small file system goes with the mount)
# Environment: BUILD_DIR (default build/), the build to take the console from; built when missing.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"

pcs=200
megabytes=32
control_port=17970
while [ $# -gt 0 ]; do
    case "$1" in
    --pcs) pcs=$2; shift 2 ;;
    --megabytes) megabytes=$2; shift 2 ;;
    --port) control_port=$2; shift 2 ;;
    *) common_option "$1"; shift ;;
    esac
done
files_port=$((control_port + 100))
console=$build_dir/src/app/score-monitor

if [ -z "${SM_FULL_DISK_INSIDE:-}" ]; then
    configure_build
    build_targets score-monitor >/dev/null || {
        echo "score-monitor did not build" >&2
        exit 2
    }
    namespace=(unshare -m)
    [ "$(id -u)" = 0 ] || namespace=(unshare -rm)
    SM_FULL_DISK_INSIDE=1 exec "${namespace[@]}" bash "$0" "$@"
fi

echo "build: $(build_description); $pcs PCs on a $megabytes MB file system" >&2
open_work_folder sm-full-disk
disk=$work/disk
mkdir -p "$disk"
# The small file system goes before the work folder is removed.
trap 'umount -l "$disk" 2>/dev/null; cleanup' EXIT
mount -t tmpfs -o "size=${megabytes}m" tmpfs "$disk" || {
    echo "cannot mount a small file system here (needs root or user namespaces)" >&2
    exit 2
}
data=$disk/data
prepare_console_data "$console" "$data" "$work/init.log" "$control_port" "$files_port" \
    $((control_port + 200)) $((control_port + 300)) || {
    echo "score-monitor --init-db failed (see $work/init.log)" >&2
    exit 2
}
fill() { dd if=/dev/zero of="$disk/filler-$1" bs=1M >/dev/null 2>&1 || true; }
free_room() { rm -f "$disk"/filler-*; }

launch_console "$console" "$data" "$work/console.log"
wait_listening "$console_pid" "$control_port" || {
    echo "the console did not start (see $work/console.log)" >&2
    exit 2
}
fill 1
status=0
python3 - "$control_port" "$pcs" "$disk" "$data/Zovidizi.rer" <<'PY' || status=$?
import os, socket, sqlite3, sys, time
port, pcs, disk, database = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
ack = "[ServerReciviedScore] 已收到成績".encode("cp950")

def record(n):
    fields = ["OA_Keyin", "TestScore", f"ID{n:04d}", f"學生{n}", f"01{n % 100:02d}", "CHN001",
              "CHN", "80", "1", "90", "2", "2026/12/14", "85", "1", "0", "錯" * 200, "錯" * 200,
              f"PC-{n}", "01"]
    return ("[ScoreSendFromClient] " + "|".join(fields)).encode("cp950")

def read_until(s, wait, want):
    """What arrives within `wait` seconds, stopping at `want`; and whether the console closed."""
    deadline = time.monotonic() + wait
    got = b""
    while want not in got:
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return got, False
        s.settimeout(remaining)
        try:
            chunk = s.recv(4096)
        except socket.timeout:
            return got, False
        if not chunk:
            return got, True
        got += chunk
    return got, False

clients = []
for n in range(pcs):
    s = socket.socket()
    s.bind((f"127.0.{3 + n // 250}.{n % 250 + 2}", 0))
    s.connect(("127.0.0.1", port))
    read_until(s, 30, b"Survora")  # the greeting
    s.sendall(record(n))
    clients.append(s)
time.sleep(3)

failed = False
received = [b""] * pcs
for n, s in enumerate(clients):
    received[n], closed = read_until(s, 0.2, ack)
    if closed:
        print("FAILED: a PC was disconnected while the disk was full")
        failed = True
waiting = sum(1 for got in received if ack not in got)
print(f"disk full: {pcs - waiting} scores stored and acknowledged into the room the log already "
      f"had, {waiting} PCs wait, connected and unanswered")
if waiting == 0:
    print("FAILED: the disk never refused a score (make --pcs larger or --megabytes smaller)")
    failed = True
for name in os.listdir(disk):
    if name.startswith("filler-"):
        os.remove(os.path.join(disk, name))
start = time.monotonic()
for n, s in enumerate(clients):
    if ack not in received[n]:
        more, closed = read_until(s, 60, ack)
        received[n] += more
all_s = time.monotonic() - start
# Nothing more is to come: a second acknowledgement would have arrived by now.
time.sleep(0.5)
for n, s in enumerate(clients):
    more, closed = read_until(s, 0.001, b"\x00")
    received[n] += more
    s.close()
acknowledged = sum(got.count(ack) for got in received)
print(f"room freed: all acknowledged within {all_s:.1f} s; "
      f"{acknowledged} acknowledgements for {pcs} PCs")
rows = sqlite3.connect(database).execute(
    "SELECT count(*), count(DISTINCT ID) FROM Temp_TestScore_Collection").fetchone()
print(f"stored: {rows[0]} rows for {rows[1]} students")
if acknowledged != pcs or any(got.count(ack) != 1 for got in received) or rows != (pcs, pcs):
    print("FAILED: every score is to be acknowledged once and stored once")
    failed = True
sys.exit(1 if failed else 0)
PY
[ "$status" -le 1 ] || exit 2
if ! grep -q "無法寫入\|Storage_Err\|磁碟已滿" "$work/console.log" "$data/KeyinErrMsg.log" 2>/dev/null; then
    echo "FAILED: the full disk was told nowhere (console's standard error, error log)"
    status=1
fi

# An unclean end on a full disk, then a start on the same full disk.
fill 2
kill -KILL "$console_pid"
wait "$console_pid" 2>/dev/null || true
forget "$console_pid"
launch_console "$console" "$data" "$work/console-again.log"
if wait_listening "$console_pid" "$control_port"; then
    echo "restart on the full disk after kill -9: the console listens again"
else
    echo "FAILED: the console did not start again on the full disk (see below)"
    sed 's/^/  /' "$work/console-again.log"
    status=1
fi
if grep -q "已在這個資料夾執行中" "$work/console-again.log"; then
    echo "FAILED: the dead console's lock refused the restart"
    status=1
fi
free_room
echo
if [ "$status" = 0 ]; then
    echo "all checks passed"
fi
exit "$status"
