#!/usr/bin/env python3
"""first_sound.py <raw-file> <timeout-s>: waits for SDL's disk output file to receive its
first non-silent byte and prints the wall-clock time (epoch seconds) when it was seen, or
nothing when the timeout passes. Silence is all-zero bytes in every sample format SDL writes."""
import os
import sys
import time

path, timeout = sys.argv[1], float(sys.argv[2])
until = time.time() + timeout
f = None
while time.time() < until:
    if f is None:
        try:
            f = open(path, "rb")
        except FileNotFoundError:
            time.sleep(0.002)
            continue
    data = f.read()
    if data.strip(b"\0"):
        print(f"{time.time():.6f}")
        break
    if not data:
        time.sleep(0.002)
