# The NTLMv2-checking proxies of the server tests (sourced by scripts/peers),
# on loopback inside the test run's network namespace. Each port sends a
# type 2 message of its own size, with the target information of a large
# domain, and verifies the type 3 answer (scripts/ntlm_proxy.py):
#   2801  a type 2 message of 348 bytes
#   2802  a type 2 message of 1000 bytes
# The one known user is CORP\plinmark with the password "peer-secret".
# The start and the port wait are scripts/peers' own (script_peer_start,
# which waits with http_peer_wait_port of http.sh).

ntlm_peer_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ntlm_peer_ports="2801:348 2802:1000"

peer_ntlm_start() {
  # shellcheck disable=SC2086
  script_peer_start ntlm "$1" "$(echo $ntlm_peer_ports | sed 's/:[0-9]*//g')" \
    python3 "$ntlm_peer_here/scripts/ntlm_proxy.py" $ntlm_peer_ports
}

peer_ntlm_stop() { script_peer_stop ntlm "$1"; }
