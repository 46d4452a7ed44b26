"""A name server over UDP on 127.0.0.1 for the tests of name lookups.

Prints its port on the first line of standard output, then answers the
questions it is asked as its arguments say, one argument per name:
  NAME=ADDRESS[,ADDRESS...]          answers at once: the IPv4 addresses to
                                     an A question, the IPv6 ones to AAAA;
  NAME=ADDRESS[,ADDRESS...]@SECONDS  answers the same after SECONDS;
  NAME=silent                        never answers.
Any other name is answered at once as one that does not exist.
Options: --port N listens on port N (default: a free one); --log FILE
appends "asked NAME" as each question comes and "answered NAME" as its
answer goes. The server ends when the process that started it ends.
"""

import asyncio
import ipaddress
import os
import socket
import struct
import sys

A, AAAA, IN = 1, 28, 1
NO_SUCH_NAME = 3


class Rule:
    def __init__(self, text):
        self.silent = text == "silent"
        self.delay = 0.0
        if "@" in text:
            text, delay = text.rsplit("@", 1)
            self.delay = float(delay)
        self.addresses = [] if self.silent else [ipaddress.ip_address(a) for a in text.split(",") if a]


def parse_question(packet):
    """The query's id, its question's name (lower case) and type, and the
    question's bytes as they came."""
    ident, _flags, questions = struct.unpack("!HHH", packet[:6])
    if questions != 1:
        raise ValueError("one question expected")
    at, labels = 12, []
    while packet[at]:
        length = packet[at]
        labels.append(packet[at + 1 : at + 1 + length].decode("ascii").lower())
        at += 1 + length
    at += 1
    kind, _klass = struct.unpack("!HH", packet[at : at + 4])
    return ident, ".".join(labels), kind, packet[12 : at + 4]


def answer(ident, question, kind, rule):
    if rule is None:
        return struct.pack("!HHHHHH", ident, 0x8180 | NO_SUCH_NAME, 1, 0, 0, 0) + question
    version = 4 if kind == A else 6 if kind == AAAA else 0
    records = b""
    count = 0
    for address in rule.addresses:
        if address.version != version:
            continue
        data = address.packed
        # The name is the question's, at offset 12.
        records += struct.pack("!HHHIH", 0xC00C, kind, IN, 60, len(data)) + data
        count += 1
    return struct.pack("!HHHHHH", ident, 0x8180, 1, count, 0, 0) + question + records


class NameServer(asyncio.DatagramProtocol):
    def __init__(self, rules, log):
        self.rules = rules
        self.log = log
        self.transport = None

    def connection_made(self, transport):
        self.transport = transport

    def note(self, line):
        if self.log:
            with open(self.log, "a") as log:
                log.write(line + "\n")

    def datagram_received(self, data, peer):
        try:
            ident, name, kind, question = parse_question(data)
        except (ValueError, IndexError, struct.error, UnicodeDecodeError):
            return
        self.note("asked " + name)
        rule = self.rules.get(name)
        if rule is not None and rule.silent:
            return
        reply = answer(ident, question, kind, rule)

        def send():
            self.transport.sendto(reply, peer)
            self.note("answered " + name)

        if rule is not None and rule.delay:
            asyncio.get_running_loop().call_later(rule.delay, send)
        else:
            send()


async def serve(port, rules, log):
    loop = asyncio.get_running_loop()
    transport, _ = await loop.create_datagram_endpoint(
        lambda: NameServer(rules, log), local_addr=("127.0.0.1", port), family=socket.AF_INET
    )
    print(transport.get_extra_info("sockname")[1], flush=True)
    parent = os.getppid()
    while os.getppid() == parent:
        await asyncio.sleep(0.2)


def main(arguments):
    port, log, rules = 0, None, {}
    while arguments:
        argument = arguments.pop(0)
        if argument == "--port":
            port = int(arguments.pop(0))
        elif argument == "--log":
            log = arguments.pop(0)
        else:
            name, rule = argument.split("=", 1)
            rules[name.lower().rstrip(".")] = Rule(rule)
    asyncio.run(serve(port, rules, log))


if __name__ == "__main__":
    main(sys.argv[1:])
