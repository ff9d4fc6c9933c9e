#!/usr/bin/env python3
"""raw_listener.py <url> <seconds>: the server's own share of a listener's start-up. Connects
with a bare socket (no player), sends a plain GET with Icy-MetaData, and prints the wall-clock
times (epoch seconds) of the connection, the end of the response headers and the first body
byte, one "audio-trace <time> <what>" line each, like RADIOTOLK_AUDIO_TRACE."""
import socket
import sys
import time

url, seconds = sys.argv[1], float(sys.argv[2])
host, rest = url.split("://", 1)[1].split("/", 1)
name, port = host.split(":")
start = time.time()
s = socket.create_connection((name, int(port)))
print(f"audio-trace {start:.6f} raw socket: connect")
s.sendall(f"GET /{rest} HTTP/1.0\r\nHost: {host}\r\nIcy-MetaData: 1\r\n\r\n".encode())
s.settimeout(seconds)
head, marks = b"", []
try:
    while len(marks) < 2:
        data = s.recv(65536)
        if not data:
            break
        if not marks:
            head += data
            end = head.find(b"\r\n\r\n")
            if end < 0:
                continue
            marks.append((time.time(), "raw socket: response headers"))
            if len(head) > end + 4:
                marks.append((time.time(), "raw socket: first body bytes"))
        else:
            marks.append((time.time(), "raw socket: first body bytes"))
except socket.timeout:
    pass
for t, what in marks:
    print(f"audio-trace {t:.6f} {what}")
