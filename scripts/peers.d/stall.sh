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

peer_stall_start() {
  script_peer_start stall "$1" "$stall_peer_ports" /usr/bin/python3 "$stall_peer_here/scripts/stall_peer.py"
}

peer_stall_stop() { script_peer_stop stall "$1"; }
