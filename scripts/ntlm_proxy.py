#!/usr/bin/env python3
"""An NTLM proxy of the server tests that checks the client's NTLMv2 answer.

  ntlm_proxy.py PORT:SIZE [PORT:SIZE ...]

On each PORT it asks every request without credentials for NTLM, answers
the type 1 message with a type 2 message of exactly SIZE bytes that carries
target information with the names of a large domain, and checks the type 3
message that comes back on the same connection: the NTProofStr must be the
HMAC-MD5 of the server challenge and the client's blob under the NTOWFv2 of
the one known user, and the blob must carry the target information whole.
A verified request gets 200 and "ntlm verified"; any other gets 407 again,
with the reason as its body. Every socket wait ends after a few seconds.
"""
import base64
import hashlib
import hmac
import os
import socket
import struct
import sys
import threading
import time

USER = "plinmark"
DOMAIN = "CORP"
PASSWORD = "peer-secret"
WAIT_SECONDS = 10
HEADER_LIMIT = 256 * 1024

FLAGS = (0x00000001 | 0x00000004 | 0x00000200 | 0x00008000 | 0x00010000 |
         0x00080000 | 0x00800000 | 0x02000000 | 0x20000000 | 0x80000000)


def md4(data):
    """MD4 (RFC 1320), for systems whose hashlib lacks it."""
    try:
        return hashlib.new("md4", data).digest()
    except ValueError:
        pass
    mask = 0xFFFFFFFF

    def rotate(x, n):
        return ((x << n) | (x >> (32 - n))) & mask

    message = data + b"\x80" + b"\x00" * ((55 - len(data)) % 64)
    message += struct.pack("<Q", len(data) * 8)
    h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476]
    for at in range(0, len(message), 64):
        x = struct.unpack("<16I", message[at:at + 64])
        a, b, c, d = h
        for i in range(16):
            k, s = i, (3, 7, 11, 19)[i % 4]
            a = rotate((a + ((b & c) | (~b & d)) + x[k]) & mask, s)
            a, b, c, d = d, a, b, c
        for i in range(16):
            k, s = (i % 4) * 4 + i // 4, (3, 5, 9, 13)[i % 4]
            a = rotate((a + ((b & c) | (b & d) | (c & d)) + x[k] + 0x5A827999) & mask, s)
            a, b, c, d = d, a, b, c
        for i in range(16):
            k = (0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15)[i]
            s = (3, 9, 11, 15)[i % 4]
            a = rotate((a + (b ^ c ^ d) + x[k] + 0x6ED9EBA1) & mask, s)
            a, b, c, d = d, a, b, c
        h = [(v + w) & mask for v, w in zip(h, (a, b, c, d))]
    return struct.pack("<4I", *h)


def ntowf_v2(password, user, domain):
    key = md4(password.encode("utf-16-le"))
    return hmac.new(key, (user.upper() + domain).encode("utf-16-le"), hashlib.md5).digest()


def av_pair(av_id, value):
    return struct.pack("<HH", av_id, len(value)) + value


def domain_name(chars):
    """A DNS name of exactly chars characters inside the example domain."""
    name = "emea.corporation.example.com"
    while chars - len(name) > 8:
        name = "site%02d.%s" % (len(name) % 97, name)
    gap = chars - len(name)
    if gap == 1:
        name = "r" + name
    elif gap > 1:
        name = "r" * (gap - 1) + "." + name
    return name


def challenge_message(size, server_challenge):
    """A type 2 message of exactly size bytes (even, at least 300)."""
    target_name = "EMEA".encode("utf-16-le")
    fixed = [
        av_pair(2, "EMEA".encode("utf-16-le")),
        av_pair(1, "PROXYSERVER01".encode("utf-16-le")),
        av_pair(4, "emea.corporation.example.com".encode("utf-16-le")),
        av_pair(3, "proxyserver01.emea.corporation.example.com".encode("utf-16-le")),
        av_pair(7, struct.pack("<Q", (int(time.time()) + 11644473600) * 10000000)),
    ]
    header_length = 56
    used = header_length + len(target_name) + sum(len(p) for p in fixed) + 4 + 4
    tree = domain_name((size - used) // 2).encode("utf-16-le")
    info = b"".join(fixed) + av_pair(5, tree) + av_pair(0, b"")
    name_at = header_length
    info_at = name_at + len(target_name)
    message = (b"NTLMSSP\x00" + struct.pack("<I", 2) +
               struct.pack("<HHI", len(target_name), len(target_name), name_at) +
               struct.pack("<I", FLAGS) + server_challenge + b"\x00" * 8 +
               struct.pack("<HHI", len(info), len(info), info_at) +
               bytes([6, 1]) + struct.pack("<H", 7601) + b"\x00\x00\x00\x0f" +
               target_name + info)
    assert len(message) == size, (len(message), size)
    return message, info


def payload(message, field):
    length, _, offset = struct.unpack("<HHI", message[field:field + 8])
    if offset + length > len(message):
        raise ValueError("a field points outside the message")
    return message[offset:offset + length]


def verify(message, server_challenge, info):
    """None when the type 3 message proves the known password, else why not."""
    if len(message) < 64 or message[:8] != b"NTLMSSP\x00":
        return "no NTLM message"
    if struct.unpack("<I", message[8:12])[0] != 3:
        return "not a type 3 message"
    nt_response = payload(message, 20)
    domain = payload(message, 28).decode("utf-16-le")
    user = payload(message, 36).decode("utf-16-le")
    if user.upper() != USER.upper() or domain != DOMAIN:
        return "unknown user %s\\%s" % (domain, user)
    if len(nt_response) < 16 + 28:
        return "no NTLMv2 response"
    proof, blob = nt_response[:16], nt_response[16:]
    key = ntowf_v2(PASSWORD, user, domain)
    if not hmac.compare_digest(proof, hmac.new(key, server_challenge + blob, hashlib.md5).digest()):
        return "NTProofStr does not match"
    if not blob[28:].startswith(info[:-4]):
        return "the target information is not whole"
    return None


def read_header(connection, pending):
    """The next request header (without its body), or None at a close."""
    while b"\r\n\r\n" not in pending[0]:
        if len(pending[0]) > HEADER_LIMIT:
            return None
        chunk = connection.recv(65536)
        if not chunk:
            return None
        pending[0] += chunk
    header, rest = pending[0].split(b"\r\n\r\n", 1)
    lines = header.decode("latin-1").split("\r\n")
    fields = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        fields[name.strip().lower()] = value.strip()
    length = int(fields.get("content-length", "0") or "0")
    while len(rest) < length:
        chunk = connection.recv(65536)
        if not chunk:
            return None
        rest += chunk
    pending[0] = rest[length:]
    return fields


def answer(connection, status, body, challenge=None):
    lines = ["HTTP/1.0 %s" % status, "Proxy-Connection: keep-alive",
             "Content-Type: text/plain", "Content-Length: %d" % len(body)]
    if challenge is not None:
        lines.append("Proxy-Authenticate: %s" % challenge)
    connection.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body)


def serve_connection(connection, size, log):
    connection.settimeout(WAIT_SECONDS)
    pending = [b""]
    server_challenge = None
    info = None
    try:
        while True:
            fields = read_header(connection, pending)
            if fields is None:
                return
            authorization = fields.get("proxy-authorization", "")
            if not authorization.upper().startswith("NTLM "):
                answer(connection, "407 Proxy Authentication Required", b"ntlm wanted", "NTLM")
                continue
            token = base64.b64decode(authorization[5:].strip())
            kind = struct.unpack("<I", token[8:12])[0] if len(token) >= 12 else 0
            if kind == 1:
                server_challenge = os.urandom(8)
                message, info = challenge_message(size, server_challenge)
                answer(connection, "407 Proxy Authentication Required", b"",
                       "NTLM " + base64.b64encode(message).decode("ascii"))
                continue
            if server_challenge is None:
                why = "type 3 without a challenge on this connection"
            else:
                why = verify(token, server_challenge, info)
            log.write("ntlm proxy %d: %s\n" % (size, why or "verified"))
            log.flush()
            if why is None:
                answer(connection, "200 OK", b"ntlm verified")
            else:
                answer(connection, "407 Proxy Authentication Required", why.encode("latin-1"),
                       "NTLM")
            server_challenge = None
    except (OSError, ValueError, struct.error) as error:
        log.write("ntlm proxy %d: %s\n" % (size, error))
        log.flush()
    finally:
        connection.close()


def listen(port, size, stop, log):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    listener.settimeout(1)
    while not stop.is_set():
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=serve_connection, args=(connection, size, log),
                         daemon=True).start()


def main():
    stop = threading.Event()
    threads = []
    for spec in sys.argv[1:]:
        port, size = (int(part) for part in spec.split(":"))
        challenge_message(size, b"\x00" * 8)  # refuses a size it cannot build
        thread = threading.Thread(target=listen, args=(port, size, stop, sys.stderr), daemon=True)
        thread.start()
        threads.append(thread)
    try:
        while any(thread.is_alive() for thread in threads):
            time.sleep(1)
    except KeyboardInterrupt:
        pass
    stop.set()


if __name__ == "__main__":
    main()
