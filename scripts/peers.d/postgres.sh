# PostgreSQL 15 for the ODBC server tests: a cluster of its own in RUNDIR,
# owned by the postgres user (the server refuses to run as root), listening
# on loopback port 5432 and on a Unix socket in RUNDIR. Database and user
# "plmtest" (password "plm-pass"); local connections are trusted, TCP ones
# need the password.
#
# A test inside Wine cannot run Unix programs easily, so the peer also keeps
# a watcher on RUNDIR/control: a file NAME.req holding one word is carried
# out and answered by NAME.done:
#   stop    the server stops at once (pg_ctl stop -m immediate)
#   start   the server starts again
#   freeze  every backend of user plmtest is stopped (SIGSTOP)
#   thaw    those backends go on (SIGCONT)

postgres_bin=/usr/lib/postgresql/15/bin

postgres_as() { runuser -u postgres -- "$@"; }

postgres_backends() {
  local dir=$1 master
  master=$(head -n 1 "$dir/data/postmaster.pid" 2>/dev/null) || return 0
  ps -o pid=,args= --ppid "$master" | awk '$2 == "postgres:" && $3 == "plmtest" { print $1 }'
}

# One control word of the tests (peer_control_watch of scripts/peers).
postgres_control() {
  local dir=$1 word=$2 pid
  case $word in
    stop) postgres_as "$postgres_bin/pg_ctl" -D "$dir/data" -m immediate stop >>"$dir/control.log" 2>&1 ;;
    start) postgres_as "$postgres_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 20 start >>"$dir/control.log" 2>&1 ;;
    freeze) for pid in $(postgres_backends "$dir"); do kill -STOP "$pid"; done ;;
    thaw) for pid in $(postgres_backends "$dir"); do kill -CONT "$pid"; done ;;
  esac
}

peer_postgres_start() {
  local dir=$1
  mkdir -p "$dir/control"
  rm -rf "$dir/data"
  # The server's user must reach the directory from the root down.
  chmod o+x "$dir" "$(dirname "$dir")" 2>/dev/null
  chown postgres:postgres "$dir"
  chmod 777 "$dir/control"
  if ! postgres_as "$postgres_bin/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C \
      --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1; then
    tail -n 20 "$dir/initdb.log" >&2
    return 1
  fi
  cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = 5432
unix_socket_directories = '$dir'
fsync = off
CONF
  if ! postgres_as "$postgres_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 20 start \
      >"$dir/pg_ctl.log" 2>&1; then
    tail -n 20 "$dir/server.log" >&2
    return 1
  fi
  if ! postgres_as "$postgres_bin/psql" -h "$dir" -p 5432 -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
      -c "CREATE ROLE plmtest LOGIN PASSWORD 'plm-pass'" -c "CREATE DATABASE plmtest OWNER plmtest" \
      >"$dir/setup.log" 2>&1; then
    tail -n 20 "$dir/setup.log" "$dir/server.log" >&2
    return 1
  fi
  peer_control_watch "$dir" postgres_control </dev/null >/dev/null 2>&1 &
  echo $! > "$dir/watcher.pid"
}

peer_postgres_stop() {
  local dir=$1
  if [ -f "$dir/watcher.pid" ]; then
    kill "$(cat "$dir/watcher.pid")" 2>/dev/null
    rm -f "$dir/watcher.pid"
  fi
  for pid in $(postgres_backends "$dir"); do kill -CONT "$pid" 2>/dev/null; done
  [ -f "$dir/data/postmaster.pid" ] &&
    postgres_as "$postgres_bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1
  return 0
}
