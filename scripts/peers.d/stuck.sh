# Peers that get stuck on purpose, for the tests of the service's stop
# (scripts/stuck_peers.py): 2701 an HTTP origin that stalls in mid-body,
# 2702 an SMTP server that stops reading after DATA, 2703 a port whose
# listen queue is full. Their events go to RUNDIR/events.log.
#
# A watcher on RUNDIR/control carries out NAME.req (one word) and answers
# NAME.done, as the PostgreSQL peer's does:
#   freeze-all  every process of the PostgreSQL peer's server, the
#               postmaster too, is stopped (SIGSTOP), so that even a cancel
#               request is never answered
#   thaw-all    they go on (SIGCONT)

stuck_peer_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The postmaster of the PostgreSQL peer beside this one, and its children.
stuck_postgres_pids() {
  local dir=$1 master
  master=$(head -n 1 "$dir/../postgres/data/postmaster.pid" 2>/dev/null) || return 0
  [ -n "$master" ] || return 0
  echo "$master"
  ps -o pid= --ppid "$master"
}

# One control word of the tests (peer_control_watch of scripts/peers).
stuck_control() {
  local dir=$1 word=$2 pid
  case $word in
    freeze-all) for pid in $(stuck_postgres_pids "$dir"); do kill -STOP "$pid"; done ;;
    thaw-all) for pid in $(stuck_postgres_pids "$dir"); do kill -CONT "$pid"; done ;;
  esac
}

peer_stuck_start() {
  local dir=$1 i
  mkdir -p "$dir/control"
  chmod 777 "$dir/control"
  : > "$dir/events.log"
  python3 "$stuck_peer_here/scripts/stuck_peers.py" "$dir/events.log" 2701 2702 2703 \
    </dev/null >"$dir/peer.log" 2>&1 &
  echo $! > "$dir/peer.pid"
  peer_control_watch "$dir" stuck_control </dev/null >/dev/null 2>&1 &
  echo $! > "$dir/watcher.pid"
  for i in $(seq 100); do
    grep -q '^up$' "$dir/events.log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "stuck peer: did not come up" >&2
  tail -n 20 "$dir/peer.log" >&2
  return 1
}

peer_stuck_stop() {
  local dir=$1 f pid
  # A frozen server would not stop.
  for pid in $(stuck_postgres_pids "$dir"); do kill -CONT "$pid" 2>/dev/null; done
  for f in "$dir/peer.pid" "$dir/watcher.pid"; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null
    rm -f "$f"
  done
  return 0
}
