#!/usr/bin/python3
"""Peers that get stuck on purpose, for the tests of the service's stop. Each
writes what it has reached to EVENTS (one line per event), so that a test
inside Wine can wait until every worker is where it should be stuck.

  HTTP_PORT   reads a request, answers a header and the first 100 bytes of a
              body of 1,000,000, then sends nothing more ("http stalled")
  SMTP_PORT   accepts every command up to DATA, answers 354 and then stops
              reading ("smtp data")
  QUEUE_PORT  listens with a queue of one that is filled at the start and
              never accepted: a further connect is not answered ("queue full")

Every wait has a bound: a stuck connection is held at most HOLD seconds,
every receive waits at most RECEIVE seconds, and a peer's own close or the
client's ends it earlier.

usage: stuck_peers.py EVENTS HTTP_PORT SMTP_PORT QUEUE_PORT
"""
import select
import socket
import sys
import threading
import time

HOLD = 60.0
RECEIVE = 5.0
SLICE = 0.25
LINE_LIMIT = 65536

events_lock = threading.Lock()


def note(path, text):
    with events_lock:
        with open(path, "a") as f:
            f.write(text + "\n")


def listener(port, backlog):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    s.listen(backlog)
    return s


def read_until(conn, marker, pending=b""):
    """What came up to and including marker, and the rest; None on a close,
    a time-out or a line past the limit."""
    data = pending
    while marker not in data:
        if len(data) > LINE_LIMIT:
            return None, b""
        conn.settimeout(RECEIVE)
        try:
            piece = conn.recv(4096)
        except OSError:
            return None, b""
        if not piece:
            return None, b""
        data += piece
    at = data.index(marker) + len(marker)
    return data[:at], data[at:]


def hold_reading(conn):
    """Holds the connection, discarding what comes, until the client closes."""
    deadline = time.monotonic() + HOLD
    while time.monotonic() < deadline:
        conn.settimeout(SLICE)
        try:
            if not conn.recv(65536):
                return
        except socket.timeout:
            continue
        except OSError:
            return


def hold_deaf(conn):
    """Holds the connection without reading, until the client closes."""
    deadline = time.monotonic() + HOLD
    while time.monotonic() < deadline:
        # A close shows as readable with nothing to peek at; data only as
        # readable with something, which is left where it is.
        ready, _, _ = select.select([conn], [], [], SLICE)
        if not ready:
            continue
        try:
            if not conn.recv(1, socket.MSG_PEEK):
                return
        except OSError:
            return
        time.sleep(SLICE)


def http_stall(conn, events):
    request, _ = read_until(conn, b"\r\n\r\n")
    if request is None:
        return
    conn.settimeout(RECEIVE)
    conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000000\r\n\r\n" +
                 b"x" * 100)
    note(events, "http stalled")
    hold_reading(conn)


def smtp_stall(conn, events):
    conn.settimeout(RECEIVE)
    conn.sendall(b"220 stuck ESMTP\r\n")
    pending = b""
    while True:
        line, pending = read_until(conn, b"\n", pending)
        if line is None:
            return
        verb = line.strip().upper()[:4]
        conn.settimeout(RECEIVE)
        if verb == b"QUIT":
            conn.sendall(b"221 bye\r\n")
            return
        if verb == b"DATA":
            conn.sendall(b"354 go ahead\r\n")
            note(events, "smtp data")
            hold_deaf(conn)
            return
        conn.sendall(b"250 ok\r\n")


def serve(s, handler, events):
    s.settimeout(SLICE)
    while True:
        try:
            conn, _ = s.accept()
        except socket.timeout:
            continue
        except OSError:
            return

        def run(conn=conn):
            try:
                handler(conn, events)
            except OSError:
                pass
            finally:
                conn.close()

        threading.Thread(target=run, daemon=True).start()


def fill_queue(port, events):
    """Connects until a connect is no longer answered; keeps every client."""
    s = listener(port, 0)
    clients = []
    for _ in range(16):
        c = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        c.setblocking(False)
        c.connect_ex(("127.0.0.1", port))
        clients.append(c)
        _, ready, _ = select.select([], [c], [], 0.5)
        if not ready:
            note(events, "queue full")
            return s, clients
    note(events, "queue not full")
    return s, clients


def main():
    events = sys.argv[1]
    http_port, smtp_port, queue_port = (int(a) for a in sys.argv[2:5])
    # Held for the life of the process: the queue stays full.
    queue = fill_queue(queue_port, events)  # noqa: F841
    for port, handler in ((http_port, http_stall), (smtp_port, smtp_stall)):
        threading.Thread(target=serve, args=(listener(port, 64), handler, events), daemon=True).start()
    note(events, "up")
    while True:
        time.sleep(1)


if __name__ == "__main__":
    main()
