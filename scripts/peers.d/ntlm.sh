# The NTLMv2-checking proxies of the server tests (sourced by scripts/peers),
# on loopback inside the test run's network namespace. Each port sends a
# type 2 message of its own size, with the target information of a large
# domain, and verifies the type 3 answer (scripts/ntlm_proxy.py):
#   2801  a type 2 message of 348 bytes
#   2802  a type 2 message of 1000 bytes
# The one known user is CORP\plinmark with the password "peer-secret".
# scripts/peers sources every peer file before it starts any, so the port
# wait of http.sh serves here too.

ntlm_peer_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ntlm_peer_ports="2801:348 2802:1000"

peer_ntlm_start() {
  local dir=$1 spec
  mkdir -p "$dir"
  # shellcheck disable=SC2086
  python3 "$ntlm_peer_here/scripts/ntlm_proxy.py" $ntlm_peer_ports >"$dir/ntlm.log" 2>&1 &
  echo $! >"$dir/ntlm.pid"
  for spec in $ntlm_peer_ports; do
    http_peer_wait_port "${spec%%:*}" || {
      echo "ntlm peer: port ${spec%%:*} did not come up" >&2
      tail -n 20 "$dir/ntlm.log" >&2
      return 1
    }
  done
}

peer_ntlm_stop() {
  local dir=$1 pid
  [ -f "$dir/ntlm.pid" ] || return 0
  pid=$(cat "$dir/ntlm.pid")
  kill "$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
  rm -f "$dir/ntlm.pid"
  return 0
}
