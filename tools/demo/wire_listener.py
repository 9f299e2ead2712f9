#!/usr/bin/env python3
"""Prints every UDP datagram that arrives on a port of any address of the namespace, with where it was sent to, and
reads 102-byte magic packets (six 0xFF bytes, then one MAC address sixteen times). Used by tools/demo.sh."""
import socket
import sys
import time

port = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
IP_PKTINFO = getattr(socket, 'IP_PKTINFO', 8)  # Linux's number, for builds of Python that do not name it
s.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
s.bind(('0.0.0.0', port))
while True:
    data, ancillary, _, source = s.recvmsg(2048, socket.CMSG_SPACE(12))
    destination = '?'
    for level, kind, payload in ancillary:
        if level == socket.IPPROTO_IP and kind == IP_PKTINFO:
            destination = socket.inet_ntoa(payload[8:12])
    mac = data[6:12]
    magic = len(data) == 102 and data[:6] == b'\xff' * 6 and data[6:] == mac * 16
    what = 'magic packet for ' + ':'.join('%02X' % b for b in mac) if magic else 'not a magic packet'
    print('%s  %d bytes from %s to %s:%d  %s' % (time.strftime('%H:%M:%S'), len(data), source[0], destination, port,
                                                what), flush=True)
