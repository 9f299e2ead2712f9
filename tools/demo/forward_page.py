#!/usr/bin/env python3
"""The small forwarding page of the demonstration: takes the HTTP forwarder's POST (IP=...&MAC=...), prints it and
broadcasts the magic packet for that MAC address on its own subnet, as a forwarding page on a remote site would.
Usage: forward_page.py <address> <port> <broadcast address> <broadcast port>. Used by tools/demo.sh."""
import http.server
import socket
import sys
import time
import urllib.parse

address, port, broadcast, broadcast_port = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])


class Page(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0'))).decode('ascii', 'replace')
        fields = urllib.parse.parse_qs(body)
        mac_text = fields.get('MAC', [''])[0]
        print('%s  POST %s  %s' % (time.strftime('%H:%M:%S'), self.path, body), flush=True)
        digits = ''.join(c for c in mac_text if c in '0123456789abcdefABCDEF')
        if len(digits) != 12:
            self.send_response(400)
            self.end_headers()
            return
        mac = bytes.fromhex(digits)
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sender.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        sender.bind((address, 0))
        sender.sendto(b'\xff' * 6 + mac * 16, (broadcast, broadcast_port))
        sender.close()
        self.send_response(200)
        self.send_header('Content-Type', 'text/plain')
        self.end_headers()
        self.wfile.write(b'OK')

    def log_message(self, *args):
        pass


http.server.HTTPServer((address, port), Page).serve_forever()
