#!/usr/bin/env python3
"""Peers that misbehave while a client uploads, one behaviour per port.

    2601  SMTP that stops reading inside DATA after 64 KB of the message
    2602  SMTP that reads one byte a second inside DATA
    2603  SMTP that resets the connection inside DATA after 64 KB
    2604  SMTP that answers 554 to DATA and then sends without end
    2611  HTTP origin that stops reading the body after 64 KB
    2612  HTTP origin that reads one byte of the body a second
    2613  HTTP origin that resets the connection after 64 KB of the body

The SMTP peers take any EHLO, HELO, AUTH, MAIL FROM and RCPT TO. Nothing
here waits without a bound: every socket call has a time-out, every
connection ends after at most CONNECTION_LIFETIME seconds, at most
MAX_CONNECTIONS are served at once (more are closed at once), and what is
kept of a line or a header is capped, so memory stays flat whatever a
client sends.

    stall_peer.py            serve every port until SIGTERM
"""

import signal
import socket
import struct
import threading
import time

STALL_AFTER = 64 * 1024
CONNECTION_LIFETIME = 60.0
MAX_CONNECTIONS = 32
SOCKET_TIMEOUT = 1.0
LINE_CAP = 4096
HEADER_CAP = 65536

stopping = threading.Event()
slots = threading.BoundedSemaphore(MAX_CONNECTIONS)


class Ended(Exception):
    """The client went away, the connection's time is up, or we stop."""


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.sock.settimeout(SOCKET_TIMEOUT)
        self.deadline = time.monotonic() + CONNECTION_LIFETIME
        self.pending = b""

    def alive(self):
        if stopping.is_set() or time.monotonic() >= self.deadline:
            raise Ended()

    def recv(self, size):
        while True:
            self.alive()
            try:
                data = self.sock.recv(size)
            except socket.timeout:
                continue
            except OSError:
                raise Ended()
            if not data:
                raise Ended()
            return data

    def send(self, data):
        view = memoryview(data)
        while view:
            self.alive()
            try:
                sent = self.sock.send(view)
            except socket.timeout:
                continue
            except OSError:
                raise Ended()
            view = view[sent:]

    def read_until(self, end, cap):
        """Bytes up to and including end; beyond cap the excess is dropped."""
        while end not in self.pending:
            self.pending = (self.pending + self.recv(16384))[-cap:]
        at = self.pending.index(end) + len(end)
        found, self.pending = self.pending[:at], self.pending[at:]
        return found

    def take(self, count):
        """Reads count bytes (first from what is pending), keeping none."""
        used = min(count, len(self.pending))
        self.pending = self.pending[used:]
        count -= used
        while count > 0:
            count -= len(self.recv(min(count, 65536)))

    def idle(self):
        """Holds the connection without reading until its time is up."""
        while True:
            self.alive()
            time.sleep(0.2)

    def trickle(self):
        """One byte a second until its time is up."""
        while True:
            self.recv(1)
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                self.alive()
                time.sleep(0.1)

    def reset(self):
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.sock.close()
        raise Ended()


def data_stop(c):
    c.take(STALL_AFTER)
    c.idle()


def data_trickle(c):
    c.trickle()


def data_reset(c):
    c.take(STALL_AFTER)
    c.reset()


SMTP_REPLIES = {
    b"EHLO": b"250-stall peer\r\n250 AUTH PLAIN\r\n",
    b"HELO": b"250 stall peer\r\n",
    b"AUTH": b"235 welcome\r\n",
    b"MAIL": b"250 sender ok\r\n",
    b"RCPT": b"250 recipient ok\r\n",
    b"RSET": b"250 reset\r\n",
    b"NOOP": b"250 ok\r\n",
}


def smtp(c, inside_data):
    c.send(b"220 stall peer ready\r\n")
    while True:
        line = c.read_until(b"\n", LINE_CAP)
        word = line.split(b" ", 1)[0].strip().upper()
        if word == b"QUIT":
            c.send(b"221 bye\r\n")
            return
        if word == b"DATA":
            inside_data(c)
            return
        c.send(SMTP_REPLIES.get(word, b"500 what\r\n"))


def smtp_accepting(inside_data):
    def accept_data(c):
        c.send(b"354 go ahead\r\n")
        inside_data(c)

    return lambda c: smtp(c, accept_data)


def smtp_refusing_then_streaming(c):
    def stream(c):
        c.send(b"554 no thanks\r\n")
        chunk = (b"x" * 78 + b"\r\n") * 800
        while True:
            c.send(chunk)
    smtp(c, stream)


def http_with_body(on_body):
    def serve(c):
        c.read_until(b"\r\n\r\n", HEADER_CAP)
        on_body(c)

    return serve


BEHAVIOURS = {
    2601: smtp_accepting(data_stop),
    2602: smtp_accepting(data_trickle),
    2603: smtp_accepting(data_reset),
    2604: smtp_refusing_then_streaming,
    2611: http_with_body(data_stop),
    2612: http_with_body(data_trickle),
    2613: http_with_body(data_reset),
}


def serve_connection(behaviour, sock):
    try:
        behaviour(Connection(sock))
    except Ended:
        pass
    finally:
        try:
            sock.close()
        except OSError:
            pass
        slots.release()


def accept_loop(port, behaviour):
    listener = socket.create_server(("127.0.0.1", port), reuse_port=False, backlog=16)
    listener.settimeout(0.5)
    while not stopping.is_set():
        try:
            sock, _ = listener.accept()
        except socket.timeout:
            continue
        except OSError:
            time.sleep(0.1)
            continue
        if not slots.acquire(blocking=False):
            sock.close()
            continue
        threading.Thread(target=serve_connection, args=(behaviour, sock), daemon=True).start()
    listener.close()


def main():
    signal.signal(signal.SIGTERM, lambda *_: stopping.set())
    signal.signal(signal.SIGINT, lambda *_: stopping.set())
    loops = [threading.Thread(target=accept_loop, args=item, daemon=True) for item in BEHAVIOURS.items()]
    for loop in loops:
        loop.start()
    while not stopping.is_set():
        stopping.wait(0.5)
    for loop in loops:
        loop.join(2.0)


if __name__ == "__main__":
    main()
