#!/usr/bin/env python3
"""Counts what a client asked an X server, from `strace -xx -s 1000000 -e trace=writev`.

    x11_requests.py TRACE RANDR_OPCODE WIDTH HEIGHT

Prints how many RRGetMonitors requests went out and how many pictures of WIDTH x HEIGHT
(PutImage to any drawable): the request stream is put together again from the writes on the
connection (the one that starts with the connection setup), so that requests that share a
write, as XCB's do, are each counted."""
import re
import sys

CALL = re.compile(r'writev\((\d+), \[(.*)\], \d+\) = (\d+)$')
PART = re.compile(r'iov_base="((?:\\x[0-9a-f]{2})*)"')


def main():
    trace, randr, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    streams = {}
    for line in open(trace, encoding="ascii", errors="replace"):
        call = CALL.search(line.rstrip())
        if not call:
            continue
        fd, parts, written = int(call.group(1)), call.group(2), int(call.group(3))
        data = b"".join(bytes.fromhex(p.replace("\\x", "")) for p in PART.findall(parts))
        streams.setdefault(fd, bytearray()).extend(data[:written])
    stream = next((s for s in streams.values() if s[:1] == b"l" and s[1:4] == b"\0\x0b\0"), None)
    if stream is None:
        sys.exit("no X connection in the trace")
    # The setup: byte order, protocol version, then the authorisation's name and data, padded.
    name, data = int.from_bytes(stream[6:8], "little"), int.from_bytes(stream[8:10], "little")
    at = 12 + (name + 3) // 4 * 4 + (data + 3) // 4 * 4
    monitors = pictures = 0
    while at + 4 <= len(stream):
        opcode, minor = stream[at], stream[at + 1]
        length = int.from_bytes(stream[at + 2:at + 4], "little")
        start = at + 4
        if length == 0:  # a big request: the real length follows
            length = int.from_bytes(stream[at + 4:at + 8], "little")
            start = at + 8
        if length == 0:
            sys.exit("a request of no length at byte %d" % at)
        if opcode == randr and minor == 42:
            monitors += 1
        if opcode == 72:
            body = stream[start:]
            if int.from_bytes(body[8:10], "little") == width and int.from_bytes(body[10:12], "little") == height:
                pictures += 1
        at += length * 4
    print(monitors, pictures)


if __name__ == "__main__":
    main()
