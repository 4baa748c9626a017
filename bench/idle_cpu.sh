#!/usr/bin/env bash
# Idle CPU of the running service: the service, installed in a Wine prefix of
# its own with a task pool directory of idle pools (each a TIMER that fires
# once a day at 03:00 and the WRITE-LOG it starts), beside the reference
# program (which only wakes once a second); both sampled from /proc over the
# same window. Prints CPU seconds per wall second of each and the ratio.
# Usage: bench/idle_cpu.sh [seconds, default 30] [pools, default 100]
#        (windows shorter than 30 s swing by a third from run to run)
#        (after a win32 build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
window=${1:-30}
pool_count=${2:-100}
bin=$here/build/win32/bin
exe=$bin/Plinmark.exe
reference=$bin/bench_idle_reference.exe
for f in "$exe" "$reference"; do
  [ -f "$f" ] || { echo "missing $f: build the win32 tree first" >&2; exit 1; }
done

. "$here/scripts/wine-session"
wine_session_start "$here/build/win32/idle-prefix"
service="Korvel Automation"
settings='HKLM\Software\Korvel Software\Korvel Automation'
pools=$here/build/win32/idle-pools
cleanup() {
  wine sc stop "$service" </dev/null >/dev/null 2>&1 || true
  wine "$exe" -remove </dev/null >/dev/null 2>&1 || true
  wine reg delete "$settings" /f </dev/null >/dev/null 2>&1 || true
  wine_session_stop
}
trap cleanup EXIT

rm -rf "$pools"
mkdir -p "$pools"
for i in $(seq "$pool_count"); do
  cat >"$pools/idle-$i.vexil" <<POOL
<?xml version="1.0" encoding="ISO-8859-1"?>
<TASKPOOL Name="idle-$i" Version="1.0">
  <OBJECTS>
    <TIMER Name="Nightly $i"><PLUGS><PLUG Type="out" Id="1" Val="-1"/></PLUGS>
      <FrameMode>1</FrameMode><DayMode>1</DayMode><TimeMode>1</TimeMode><TimeFix>03:00:00</TimeFix></TIMER>
    <WRITE-LOG Name="Note $i" Dest="file"><PLUGS><PLUG Type="in" Id="1" Val="-1"/></PLUGS>
      <File>idle-$i.log</File><Text>night $i</Text></WRITE-LOG>
  </OBJECTS>
  <LINKS><LINK FromObject="Nightly $i" FromPlug="1" ToObject="Note $i" ToPlug="1"/></LINKS>
</TASKPOOL>
POOL
done
wine reg add "$settings\\Settings" /v LogFile /t REG_SZ /d "$(winepath -w "$pools")\\service.log" /f </dev/null >/dev/null
wine reg add "$settings\\Start" /v TaskPoolDirectory /t REG_SZ /d "$(winepath -w "$pools")" /f </dev/null >/dev/null
wine "$exe" -install </dev/null >/dev/null
wine sc start "$service" </dev/null >/dev/null
running=0
for _ in $(seq 50); do
  wine sc query "$service" </dev/null 2>/dev/null | grep -q RUNNING && { running=1; break; }
  sleep 0.2
done
[ "$running" = 1 ] || { echo "the service did not start" >&2; exit 1; }
wine "$reference" $((window + 30)) </dev/null >/dev/null 2>&1 &

# The process of this prefix whose command line names the program.
pid_of() {
  local p
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/cmdline"; } 2>/dev/null | grep -qi "$1" || continue
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    echo "${p#/proc/}"
    return 0
  done
  return 1
}
wait_pid() {
  local pid
  for _ in $(seq 50); do
    pid=$(pid_of "$1") && { echo "$pid"; return 0; }
    sleep 0.2
  done
  echo "no process for $1" >&2
  return 1
}
service_pid=$(wait_pid Plinmark.exe)
reference_pid=$(wait_pid bench_idle_reference.exe)
# The start-up is no part of idling.
sleep 2
loaded=$(grep -c "loaded" "$pools/service.log" 2>/dev/null || true)
echo "pools written $pool_count, log lines at start ${loaded:-0}"

# Nanoseconds on a CPU, summed over the process's threads: the clock ticks
# of /proc/PID/stat are too coarse for a process that should hardly run.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }
service0=$(cpu_ns "$service_pid")
reference0=$(cpu_ns "$reference_pid")
start=$(date +%s.%N)
sleep "$window"
service1=$(cpu_ns "$service_pid")
reference1=$(cpu_ns "$reference_pid")
end=$(date +%s.%N)

awk -v s0="$service0" -v s1="$service1" -v r0="$reference0" -v r1="$reference1" \
    -v start="$start" -v end="$end" 'BEGIN {
  wall = end - start
  s = (s1 - s0) / 1e9
  r = (r1 - r0) / 1e9
  printf "wall seconds           %10.2f\n", wall
  printf "service CPU s/s        %10.6f\n", s / wall
  printf "reference CPU s/s      %10.6f\n", r / wall
  if (r > 0) printf "ratio                  %10.2f\n", s / r
}'
