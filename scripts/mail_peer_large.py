#!/usr/bin/python3
"""Writes the mail peer's large mail to a file: about 2 MB in CR LF lines, a
header line of 20,000 characters, and body lines that begin with one or two
dots. The tests build the same text (mailtest::LargeMail) to compare.

usage: mail_peer_large.py PATH
"""
import sys


def large_mail():
    parts = ["From: peer@mail.test\r\nTo: big@mail.test\r\nSubject: two megabytes\r\n",
             "X-Long: " + "h" * 20000 + "\r\n\r\n"]
    size = sum(len(p) for p in parts)
    i = 0
    while size < 2 * 1024 * 1024:
        prefix = "." if i % 50 == 0 else ".." if i % 77 == 0 else ""
        line = "%sline %d %s\r\n" % (prefix, i, chr(ord("a") + i % 26) * 60)
        parts.append(line)
        size += len(line)
        i += 1
    return "".join(parts)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(large_mail().encode("ascii"))
