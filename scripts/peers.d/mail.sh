# The mail peers (sourced by scripts/peers, run as root inside the test
# namespace):
#   2525  aiosmtpd exactly as its command line starts it (no AUTH offered)
#   2526  aiosmtpd with a login (scripts/mail_peer_smtpd.py): user plinmark,
#         password peer-secret, AUTH PLAIN after EHLO; mails to box@mail.test
#         land in the POP3 account box as well
#   1110  dovecot POP3 from a configuration of its own in RUNDIR: accounts
#         big (password big-secret; holds the large mail of
#         scripts/mail_peer_large.py, which the tests only read) and box
#         (password box-secret; filled by the SMTP peer on 2526)

mail_peer_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Waits until a server greets on the port; 0 when it did within ~20 s.
mail_peer_wait_greeting() {
  local port=$1 i line
  for i in $(seq 100); do
    if { exec 9<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null; then
      line=""
      read -r -t 2 line <&9 || true
      exec 9<&- 9>&-
      case "$line" in 220*|+OK*) return 0 ;; esac
    fi
    sleep 0.2
  done
  return 1
}

mail_peer_fail() {
  local rundir=$1 what=$2
  echo "mail peer: $what did not come up" >&2
  tail -n 20 "$rundir"/*.log >&2 2>/dev/null
  return 1
}

mail_peer_dovecot_config() {
  local rundir=$1
  cat >"$rundir/dovecot.conf" <<EOF
protocols = pop3
listen = 127.0.0.1
base_dir = $rundir/dovecot-run
state_dir = $rundir/dovecot-state
log_path = $rundir/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain
default_login_user = dovenull
default_internal_user = dovecot
first_valid_uid = 65534
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = scheme=PLAIN $rundir/passwd
}
userdb {
  driver = passwd-file
  args = $rundir/passwd
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = 1110
  }
}
EOF
  : >"$rundir/passwd"
  local account
  for account in big:big-secret box:box-secret; do
    local name=${account%%:*}
    echo "$name:{PLAIN}${account#*:}:65534:65534::$rundir/home/$name::" >>"$rundir/passwd"
    mkdir -p "$rundir/home/$name/Maildir/"{cur,new,tmp}
  done
  chmod 644 "$rundir/passwd"
  /usr/bin/python3 "$mail_peer_here/scripts/mail_peer_large.py" "$rundir/home/big/Maildir/new/1.large.peer"
  chown -R 65534:65534 "$rundir/home"
}

peer_mail_start() {
  local rundir=$1
  mkdir -p "$rundir/smtp-2525" "$rundir/smtp-2526"

  (cd "$rundir/smtp-2525" && exec /usr/bin/python3 -m aiosmtpd -n -l 127.0.0.1:2525) \
    >"$rundir/aiosmtpd-2525.log" 2>&1 &
  echo $! >"$rundir/aiosmtpd-2525.pid"
  /usr/bin/python3 "$mail_peer_here/scripts/mail_peer_smtpd.py" 2526 plinmark peer-secret \
    "$rundir/smtp-2526" "$rundir/home/box/Maildir/new" >"$rundir/aiosmtpd-2526.log" 2>&1 &
  echo $! >"$rundir/aiosmtpd-2526.pid"

  mail_peer_dovecot_config "$rundir"
  /usr/sbin/dovecot -c "$rundir/dovecot.conf" >>"$rundir/dovecot.log" 2>&1 \
    || { mail_peer_fail "$rundir" dovecot; return 1; }

  mail_peer_wait_greeting 2525 || { mail_peer_fail "$rundir" "aiosmtpd on 2525"; return 1; }
  mail_peer_wait_greeting 2526 || { mail_peer_fail "$rundir" "aiosmtpd on 2526"; return 1; }
  mail_peer_wait_greeting 1110 || { mail_peer_fail "$rundir" "dovecot on 1110"; return 1; }
}

peer_mail_stop() {
  local rundir=$1 f
  for f in "$rundir"/aiosmtpd-*.pid; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null
    rm -f "$f"
  done
  local master
  master=$(cat "$rundir/dovecot-run/master.pid" 2>/dev/null)
  if [ -n "$master" ] && kill "$master" 2>/dev/null; then
    local i
    for i in $(seq 50); do kill -0 "$master" 2>/dev/null || break; sleep 0.1; done
  fi
  return 0
}
