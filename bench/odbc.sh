#!/usr/bin/env bash
# ODBC rows through the service against the plain ODBC loop: bench_odbc.exe
# in a Wine prefix of its own whose service process finds the SQLite data
# source "plmbench".
# Usage: bench/odbc.sh [LEVELS, default 01]   (after a win32 build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$here/build/win32/bin
template=$here/build/win32/wineprefix
for f in "$bin/Plinmark.exe" "$bin/bench_odbc.exe" "$template/system.reg"; do
  [ -e "$f" ] || { echo "missing $f: build the win32 tree and run its tests once first" >&2; exit 1; }
done
driver=/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so
[ -f "$driver" ] || { echo "missing $driver (libsqliteodbc:i386)" >&2; exit 1; }

work=$here/build/win32/odbc-bench
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work/odbc" "$work/scratch" "$prefix"
printf '[PlmSqlite]\nDriver=%s\n' "$driver" >"$work/odbc/odbcinst.ini"
printf '[plmbench]\nDriver=PlmSqlite\nDatabase=%s\n' "$work/odbc/bench.db" >"$work/odbc/odbc.ini"
export ODBCSYSINI=$work/odbc ODBCINI=$work/odbc/odbc.ini
# The service tests' prefix set-up: the session it starts, and with it the
# service, has the ODBC variables above; nothing here needs a display.
"$here/tests/service_prefix" setup "$template" "$prefix"
cleanup() {
  "$here/tests/service_prefix" cleanup "$prefix"
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine "$bin/bench_odbc.exe" "$(winepath -w "$work/scratch")" "${1:-01}" </dev/null
