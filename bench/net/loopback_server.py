"""A WebSocket server on 127.0.0.1, on a thread of the bench script that
makes it, for the scripts beside this one: it answers each client's opening
request and hands the connection to what the script's server does next."""

import asyncio
import base64
import hashlib
import ssl
import threading

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


class LoopbackServer:
    """Serves until the script ends; `tls`, an SSL context, has it speak
    wss://. A script's server says what follows the opening in opened()."""

    def __init__(self, tls=None, backlog=100):
        self.tls = tls
        self.backlog = backlog
        self.port = None
        ready = threading.Event()
        threading.Thread(target=self.run, args=(ready,), daemon=True).start()
        ready.wait()

    def run(self, ready):
        async def main():
            server = await asyncio.start_server(self.serve, "127.0.0.1", 0, ssl=self.tls,
                                                backlog=self.backlog)
            self.port = server.sockets[0].getsockname()[1]
            ready.set()
            await server.serve_forever()

        asyncio.run(main())

    async def serve(self, reader, writer):
        try:
            head = await reader.readuntil(b"\r\n\r\n")
            lines = head.split(b"\r\n")
            key = next(line.split(b":", 1)[1].strip() for line in lines
                       if line.lower().startswith(b"sec-websocket-key:"))
            accept = base64.b64encode(hashlib.sha1(key + GUID).digest())
            writer.write(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                         b"Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + b"\r\n\r\n")
            await self.opened(lines[0].split()[1], reader, writer)
        except (ConnectionError, ssl.SSLError, asyncio.IncompleteReadError):
            pass
        finally:
            writer.close()

    async def opened(self, path, reader, writer):
        """What follows the opening of a connection whose request named
        `path`."""
        raise NotImplementedError
