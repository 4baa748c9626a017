# The stalling peers of the server tests (sourced by scripts/peers), one
# behaviour per loopback port inside the test run's network namespace
# (scripts/stall_peer.py says more):
#   2601  SMTP that stops reading inside DATA after 64 KB
#   2602  SMTP that reads one byte a second inside DATA
#   2603  SMTP that resets inside DATA after 64 KB
#   2604  SMTP that answers 554 to DATA and then sends without end
#   2611  HTTP origin that stops reading the body after 64 KB
#   2612  HTTP origin that reads one byte of the body a second
#   2613  HTTP origin that resets after 64 KB of the body

stall_peer_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
stall_peer_ports="2601 2602 2603 2604 2611 2612 2613"
# Waiting for the ports uses http_peer_wait_port of http.sh: scripts/peers
# sources every peer file before it starts any.

peer_stall_start() {
  local dir=$1 port
  /usr/bin/python3 "$stall_peer_here/scripts/stall_peer.py" >"$dir/stall.log" 2>&1 &
  echo $! >"$dir/stall.pid"
  for port in $stall_peer_ports; do
    http_peer_wait_port "$port" || {
      echo "stall peer: port $port did not come up" >&2
      tail -n 20 "$dir/stall.log" >&2
      return 1
    }
  done
}

peer_stall_stop() {
  local dir=$1 pid
  [ -f "$dir/stall.pid" ] || return 0
  pid=$(cat "$dir/stall.pid")
  kill "$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
  rm -f "$dir/stall.pid"
  return 0
}
