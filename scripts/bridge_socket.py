"""The page's side of the program's bridge: a minimal WebSocket client (RFC 6455, masked text
frames) on /bridge with the page's own origin and the secret of the program's start, which the
program prints in its page address. Standard library only; used by scripts/bridge_calls.py and
bench/bench_table.py.
"""
import base64
import os
import re
import socket
import struct

PAGE_ADDRESS = re.compile(r"manuell aufrufen: (http://localhost:(\d+)/app_ui\.html\?token=([0-9a-f]+))\r?\n")


def page_address(output):
    """(address, port, token) of the page address in the program's output once its line is
    complete, or None."""
    m = PAGE_ADDRESS.search(output)
    return (m.group(1), int(m.group(2)), m.group(3)) if m else None


class bridge_socket:
    def __init__(self, port, token, timeout=30):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /bridge?token={token} HTTP/1.1\r\nHost: localhost:{port}\r\n"
                           f"Upgrade: websocket\r\nConnection: Upgrade\r\n"
                           f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n"
                           f"Origin: http://localhost:{port}\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise RuntimeError("bridge handshake: connection closed")
            head += chunk
        head, _, self.buffer = head.partition(b"\r\n\r\n")
        if not head.startswith(b"HTTP/1.1 101"):
            raise RuntimeError("bridge handshake refused: " + head.split(b"\r\n")[0].decode())

    def send(self, text):
        """Sends one text message."""
        payload = text.encode()
        mask = os.urandom(4)
        n = len(payload)
        header = bytes([0x81])
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def _need(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("bridge closed")
            self.buffer += chunk

    def receive(self):
        """The next text message, its fragments joined; pings and pongs are skipped."""
        message = b""
        while True:
            self._need(2)
            b0, b1 = self.buffer[0], self.buffer[1]
            n, at = b1 & 0x7F, 2
            if n == 126:
                self._need(4)
                n, at = struct.unpack(">H", self.buffer[2:4])[0], 4
            elif n == 127:
                self._need(10)
                n, at = struct.unpack(">Q", self.buffer[2:10])[0], 10
            self._need(at + n)
            payload, self.buffer = self.buffer[at:at + n], self.buffer[at + n:]
            opcode = b0 & 0x0F
            if opcode == 8:
                raise RuntimeError("bridge closed by the program")
            if opcode in (9, 10):  # ping, pong
                continue
            message += payload
            if b0 & 0x80:
                return message.decode()

    def close(self):
        """Closes the bridge as a page does (status 1000) and waits for the program's side."""
        self.sock.sendall(bytes([0x88, 0x82]) + b"\0\0\0\0" + struct.pack(">H", 1000))
        try:
            self.sock.settimeout(5)
            while self.sock.recv(4096):
                pass
        except OSError:
            pass
        self.sock.close()
