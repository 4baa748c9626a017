#!/usr/bin/env bash
# ODBC rows through the service against the plain ODBC loop: bench_odbc.exe
# in a Wine prefix of its own whose service process finds the SQLite data
# source "plmbench". The service's environment comes from the prefix's
# system environment, read when the prefix's session starts, so the ODBC
# variables are set there first and the session started again.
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
tar -C "$template" --exclude='./drive_c/users/*/Temp/*' --ignore-failed-read -cf - . 2>/dev/null \
  | tar -C "$prefix" -xf -

. "$here/scripts/wine-session"
cleanup() {
  wine_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
wine_session_start "$prefix"
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
wine reg add "$environment" /v ODBCSYSINI /t REG_SZ /d "$ODBCSYSINI" /f </dev/null >/dev/null
wine reg add "$environment" /v ODBCINI /t REG_SZ /d "$ODBCINI" /f </dev/null >/dev/null
wineserver -k; wineserver -w
wine_session_start "$prefix"
wine "$bin/bench_odbc.exe" "$(winepath -w "$work/scratch")" "${1:-01}" </dev/null
