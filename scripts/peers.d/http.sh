# The HTTP peers of the server tests (sourced by scripts/peers), all on
# loopback inside the test run's network namespace:
#   8080  the Python origin (scripts/http_origin.py)
#   3128  squid, Basic (basic_ncsa_auth)
#   3129  squid, Digest (digest_file_auth)
#   3130  squid, NTLM (ntlm_fake_auth, which takes any user and password)
#   8888  tinyproxy, BasicAuth
# Every proxy takes the user "plinmark" with the password "peer-secret".

http_peer_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
http_peer_user=plinmark
http_peer_password=peer-secret
http_peer_squid_ports="3128 3129 3130"

# Polls a loopback port until it takes a connection, at most about 20 s.
http_peer_wait_port() {
  local port=$1 i
  for i in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}

http_peer_squid_auth() {
  local dir=$1 port=$2 helpers=/usr/lib/squid
  case $port in
    3128) cat <<AUTH
auth_param basic program $helpers/basic_ncsa_auth $dir/basic.passwd
auth_param basic children 2
auth_param basic realm plinmark-basic
AUTH
      ;;
    3129) cat <<AUTH
auth_param digest program $helpers/digest_file_auth $dir/digest.passwd
auth_param digest children 2
auth_param digest realm plinmark-digest
AUTH
      ;;
    3130) cat <<AUTH
auth_param ntlm program $helpers/ntlm_fake_auth
auth_param ntlm children 2
AUTH
      ;;
  esac
}

http_peer_squid_config() {
  local dir=$1 port=$2
  cat <<CONF
http_port 127.0.0.1:$port
pid_filename $dir/squid-$port.pid
cache_log $dir/squid-$port.log
access_log $dir/squid-$port-access.log
cache_store_log none
netdb_filename none
coredump_dir $dir
cache deny all
dns_nameservers 127.0.0.1
shutdown_lifetime 0 seconds
cache_effective_user proxy
$(http_peer_squid_auth "$dir" "$port")
acl authenticated proxy_auth REQUIRED
http_access allow authenticated
http_access deny all
CONF
}

http_peer_tinyproxy_config() {
  local dir=$1
  cat <<CONF
User nobody
Group nogroup
Port 8888
Listen 127.0.0.1
Timeout 60
LogFile "$dir/tinyproxy.log"
PidFile "$dir/tinyproxy.pid"
MaxClients 20
Allow 127.0.0.1
BasicAuth $http_peer_user $http_peer_password
ConnectPort 8080
CONF
}

http_peer_fail() {
  local dir=$1 what=$2 log
  echo "http peer: $what did not come up" >&2
  for log in "$dir"/*.log; do
    [ -f "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  return 1
}

peer_http_start() {
  local dir=$1 port
  mkdir -p "$dir"
  htpasswd -b -c "$dir/basic.passwd" "$http_peer_user" "$http_peer_password" >/dev/null 2>&1 ||
    return 1
  echo "$http_peer_user:$http_peer_password" >"$dir/digest.passwd"
  # squid and tinyproxy drop to their own users, who write their logs here.
  chown -R proxy "$dir" && chmod 755 "$dir"
  touch "$dir/tinyproxy.log" && chown nobody "$dir/tinyproxy.log"

  python3 "$http_peer_here/scripts/http_origin.py" 8080 >"$dir/origin.log" 2>&1 &
  echo $! >"$dir/origin.pid"
  for port in $http_peer_squid_ports; do
    http_peer_squid_config "$dir" "$port" >"$dir/squid-$port.conf"
    # Each squid under a service name of its own: the names of its shared
    # memory segments come from it, and squids started together under one
    # name race for the same segments (one of them then dies at start).
    squid -N -n "plm$port" -f "$dir/squid-$port.conf" >>"$dir/squid-$port.log" 2>&1 &
    echo $! >"$dir/squid-$port.run"
  done
  http_peer_tinyproxy_config "$dir" >"$dir/tinyproxy.conf"
  tinyproxy -d -c "$dir/tinyproxy.conf" >>"$dir/tinyproxy.log" 2>&1 &
  echo $! >"$dir/tinyproxy.run"

  http_peer_wait_port 8080 || { http_peer_fail "$dir" origin; return 1; }
  for port in $http_peer_squid_ports; do
    http_peer_wait_port "$port" || { http_peer_fail "$dir" "squid on $port"; return 1; }
  done
  http_peer_wait_port 8888 || { http_peer_fail "$dir" tinyproxy; return 1; }
}

peer_http_stop() {
  local dir=$1 f pid
  for f in "$dir"/origin.pid "$dir"/squid-*.run "$dir"/tinyproxy.run; do
    [ -f "$f" ] || continue
    pid=$(cat "$f")
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    rm -f "$f"
  done
  return 0
}
