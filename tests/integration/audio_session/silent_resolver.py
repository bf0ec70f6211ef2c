#!/usr/bin/env python3
# Runs a program (the rest of the command line) where every name lookup waits without an
# answer. Under `unshare --map-root-user --mount --net`: the loopback is brought up, the resolver
# file given first is mounted over /etc/resolv.conf (it names 127.0.0.1), and a socket bound to
# 127.0.0.1:53, which takes the queries and never answers, stays open in the program.
import fcntl
import os
import socket
import struct
import subprocess
import sys

SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1

resolv, program = sys.argv[1], sys.argv[2:]
with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
    request = struct.pack("16sH14s", b"lo", 0, b"")
    flags = struct.unpack("16sH14s", fcntl.ioctl(s, SIOCGIFFLAGS, request))[1]
    fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack("16sH14s", b"lo", flags | IFF_UP, b""))
subprocess.run(["mount", "--bind", resolv, "/etc/resolv.conf"], check=True)
sink = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sink.bind(("127.0.0.1", 53))
sink.set_inheritable(True)
os.execvp(program[0], program)
