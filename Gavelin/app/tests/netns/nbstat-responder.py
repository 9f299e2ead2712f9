#!/usr/bin/env python3
"""The NetBIOS node-status services of the import scenario's computers, inside the test's own network namespace.

    nbstat-responder.py <log> <lifetime> <address>=<mac>[/<pause ms>] | <address>=silent ...

Binds port 137 of each loopback address (native sockets: under Wine a UDP socket on 127.0.0.x takes the port of the
whole interface, so one address each is not possible there). Every query is written to the log as one line, the
address it was sent to, before it is answered: after the pause, with a reply that carries the address's MAC, as a
Windows host answers; a silent address never answers. Prints "ready" once every port is bound; ends after `lifetime`
seconds.
"""
import select
import socket
import struct
import sys
import time


def reply(transaction, mac):
    header = transaction + struct.pack("!HHHHH", 0x8400, 0, 1, 0, 0)
    name = bytes([32]) + b"CK" + b"AA" * 15 + b"\0"
    names = b""
    for suffix in (0x00, 0x20):
        names += b"GVHOST         " + bytes([suffix]) + b"\x04\x00"
    data = bytes([2]) + names + mac + bytes(40)
    return header + name + struct.pack("!HHIH", 0x0021, 1, 0, len(data)) + data


def main():
    log_path, lifetime = sys.argv[1], float(sys.argv[2])
    services = {}
    for entry in sys.argv[3:]:
        address, answer = entry.split("=", 1)
        if answer == "silent":
            mac, pause = None, 0.0
        else:
            text, _, pause_ms = answer.partition("/")
            mac, pause = bytes(int(part, 16) for part in text.split(":")), float(pause_ms or 0) / 1000
        service = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        service.bind((address, 137))
        services[service] = (address, mac, pause)
    print("ready", flush=True)
    end = time.monotonic() + lifetime
    with open(log_path, "a", buffering=1) as log:
        while time.monotonic() < end:
            ready, _, _ = select.select(list(services), [], [], 0.5)
            for service in ready:
                query, peer = service.recvfrom(1024)
                address, mac, pause = services[service]
                log.write(address + "\n")
                if mac is None or len(query) < 2:
                    continue
                time.sleep(pause)
                service.sendto(reply(query[:2], mac), peer)


if __name__ == "__main__":
    main()
