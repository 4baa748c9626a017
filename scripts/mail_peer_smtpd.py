#!/usr/bin/python3
"""The mail peer's SMTP server with a login: aiosmtpd's own SMTP class with
its defaults, given an authenticator (without one it offers no AUTH) and
allowed to take AUTH PLAIN over plain loopback (by default it asks for TLS
first). Every mail it accepts is written to OUTDIR as N.eml; a mail to the
POP3 peer's delivery account also lands in that account's maildir, so that
a mail sent by one action can be fetched by another.

usage: mail_peer_smtpd.py PORT USER PASSWORD OUTDIR [MAILDIR_NEW]
"""
import itertools
import os
import signal
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

DELIVERY_ACCOUNT = "box@mail.test"


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == self.user
              and auth_data.password == self.password)
        return AuthResult(success=ok, handled=False)


class Store:
    def __init__(self, outdir, maildir_new):
        self.outdir = outdir
        self.maildir_new = maildir_new
        self.numbers = itertools.count(1)

    def write(self, path, data):
        # Written beside the mails and moved in whole: a reader of the
        # maildir never sees half a mail.
        temporary = os.path.join(self.outdir, ".part")
        with open(temporary, "wb") as f:
            f.write(data)
        os.chmod(temporary, 0o644)
        os.rename(temporary, path)

    async def handle_DATA(self, server, session, envelope):
        n = next(self.numbers)
        data = envelope.original_content or envelope.content
        if self.maildir_new and DELIVERY_ACCOUNT in [r.lower() for r in envelope.rcpt_tos]:
            self.write(os.path.join(self.maildir_new, "%d.%d.peer" % (os.getpid(), n)), data)
        self.write(os.path.join(self.outdir, "%d.eml" % n), data)
        return "250 OK"


def main():
    port, user, password, outdir = sys.argv[1:5]
    maildir_new = sys.argv[5] if len(sys.argv) > 5 else ""
    controller = Controller(Store(outdir, maildir_new), hostname="127.0.0.1", port=int(port),
                            authenticator=Authenticator(user, password), auth_require_tls=False)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    controller.start()
    try:
        signal.pause()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
