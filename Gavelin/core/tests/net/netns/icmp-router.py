#!/usr/bin/env python3
"""A router stand-in on a tun device inside the test's own network namespace.

Echo requests to 192.0.2.2 get "destination host unreachable" from 192.0.2.254, as a router sends it for a host that
is off; echo requests to 192.0.2.4 get an echo reply; everything else is dropped. Ends after `lifetime` seconds.
"""
import fcntl
import os
import select
import struct
import sys
import time

TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    total = (total >> 16) + (total & 0xFFFF)
    total += total >> 16
    return (~total) & 0xFFFF


def ip_packet(source, destination, payload):
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(payload), 0, 0, 64, 1, 0, source, destination)
    header = header[:10] + struct.pack("!H", checksum(header)) + header[12:]
    return header + payload


def icmp(kind, code, rest, body):
    message = struct.pack("!BBH", kind, code, 0) + rest + body
    return message[:2] + struct.pack("!H", checksum(message)) + message[4:]


def main():
    name, lifetime = sys.argv[1], float(sys.argv[2])
    tun = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(tun, TUNSETIFF, struct.pack("16sH", name.encode(), IFF_TUN | IFF_NO_PI))
    print("ready", flush=True)
    router = bytes([192, 0, 2, 254])
    end = time.monotonic() + lifetime
    while time.monotonic() < end:
        readable, _, _ = select.select([tun], [], [], 0.2)
        if not readable:
            continue
        packet = os.read(tun, 65535)
        if len(packet) < 28 or packet[0] >> 4 != 4 or packet[9] != 1:
            continue
        header_length = (packet[0] & 0x0F) * 4
        source, destination = packet[12:16], packet[16:20]
        message = packet[header_length:]
        if not message or message[0] != 8:
            continue
        if destination == bytes([192, 0, 2, 2]):
            reply = icmp(3, 1, b"\0\0\0\0", packet[:header_length + 8])
            os.write(tun, ip_packet(router, source, reply))
        elif destination == bytes([192, 0, 2, 4]):
            reply = icmp(0, 0, message[4:8], message[8:])
            os.write(tun, ip_packet(destination, source, reply))


if __name__ == "__main__":
    main()
