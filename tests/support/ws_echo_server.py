"""WebSocket echo server on 127.0.0.1 for the cc.WebSocket tests.

Prints its port on the first line of standard output, then echoes text as
text and binary as binary. Some texts are commands instead:
  "?protocols"    answers the Sec-WebSocket-Protocol header the client sent;
  "?empty-binary" answers an empty binary message;
  "?close"        closes the connection from the server's side;
  "?flood N SIZE" sends N texts as fast as the client takes them: message i
                  (from 1) is i in decimal, padded with "." to SIZE bytes;
  "?flood N SIZE binary" sends the same bytes as binary messages;
  "?server-name"  answers the host name the client named in its TLS
                  handshake (empty when none).
With a PEM file (key and certificate) as its argument it speaks TLS.
"""

import asyncio
import ssl
import sys

import websockets

# The name each TLS connection's client named, by its TLS object.
server_names = {}


def note_server_name(ssl_object, name, context):
    server_names[id(ssl_object)] = name or ""


async def echo(websocket, path=None):
    offered = websocket.request_headers.get("Sec-WebSocket-Protocol", "")
    try:
        async for message in websocket:
            if message == "?protocols":
                await websocket.send(offered)
            elif message == "?server-name":
                ssl_object = websocket.transport.get_extra_info("ssl_object")
                await websocket.send(server_names.pop(id(ssl_object), "") if ssl_object else "")
            elif message == "?empty-binary":
                await websocket.send(b"")
            elif message == "?close":
                await websocket.close()
                return
            elif isinstance(message, str) and message.startswith("?flood "):
                words = message.split()
                count, size = int(words[1]), int(words[2])
                binary = words[3:] == ["binary"]
                for i in range(1, count + 1):
                    text = str(i).ljust(size, ".")
                    await websocket.send(text.encode() if binary else text)
                    # A send that finds room returns at once: without a
                    # turn for the others, one flood would starve every
                    # other connection of the server.
                    await asyncio.sleep(0)
            else:
                await websocket.send(message)
    except websockets.ConnectionClosed:
        pass


async def main():
    tls = None
    if len(sys.argv) > 1:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(sys.argv[1])
        tls.sni_callback = note_server_name
    async with websockets.serve(echo, "127.0.0.1", 0, ssl=tls, max_size=None) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()


asyncio.run(main())
