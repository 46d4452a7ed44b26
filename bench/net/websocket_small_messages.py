"""Times the real client delivering small WebSocket messages to its scripts,
by hand (not part of any test or of scripts/bench.sh). A loopback server
answers each socket's handshake, waits for the script's first message, then
sends the socket its share of the messages at once. The client runs a start
script that opens the sockets, sends that first message on each once all are
open, and writes how long the messages took to reach its handlers, and the
most the process's resident memory grew meanwhile; then exits. Two rows:

  empty-crowd   1,000 sockets sending 1,500 empty messages each, this client
                against a baseline client (another build, such as 1cbfce3's)
                in the same run: the ratio of their times; and this client's
                resident growth against what the account allows (the bound,
                one largest message and a read buffer a socket).
  small-scale   1,000,000 texts of 16 bytes over 1,000 sockets against the
                same million over 10 sockets, this client in the same run:
                the ratio of their times, near 1 when a message costs the
                same however many sockets have messages waiting.

Each row runs each side --runs times, alternately, and takes the medians.
With --core N every process (the server, the clients) runs on that one core.

Usage: python3 bench/net/websocket_small_messages.py [--client veltrine]
       [--baseline veltrine] [--core N] [--runs 1] [--rows empty-crowd,small-scale]
"""

import statistics
import sys

from client_run import client_options, parse_client_options, run_start_script
from loopback_server import LoopbackServer

# The account's allowance (WebSocketInbox.h, WebSocket.h): the bound, one
# largest message, and a read buffer a socket.
MAX_HELD = 32 << 20
MAX_MESSAGE = 16 << 20
READ_BUFFER = 4096

SCRIPT = r"""
local socket = require('socket')
local N, EACH, url = %(sockets)d, %(each)d, '%(url)s'
local opened, delivered, sockets = 0, 0, {}
local startAt, rssBefore, rssMost = nil, 0, 0
local function rss()
  local f = io.open('/proc/self/status') local status = f:read('*a') f:close()
  return tonumber(status:match('VmRSS:%%s*(%%d+)')) * 1024
end
for i = 1, N do
  local ws = cc.WebSocket:create(url)
  ws:registerScriptHandler(function()
    opened = opened + 1
    if opened == N then
      collectgarbage()
      rssBefore, rssMost = rss(), rss()
      startAt = socket.gettime()
      for _, s in ipairs(sockets) do s:sendString('go') end
    end
  end, 0)
  ws:registerScriptHandler(function() delivered = delivered + 1 end, 1)
  sockets[i] = ws
end
local function finish(text)
  local out = io.open(CFileTools:getWorkDir() .. 'result', 'w')
  out:write(text) out:close()
  os.exit(0)
end
local began = socket.gettime()
cc.Director:getInstance():getScheduler():scheduleScriptFunc(function()
  if startAt then rssMost = math.max(rssMost, rss()) end
  if startAt and delivered == N * EACH then
    finish(string.format('%%.3f %%d', socket.gettime() - startAt, rssMost - rssBefore))
  elseif socket.gettime() - began > %(limit)d then
    finish(string.format('late opened=%%d delivered=%%d', opened, delivered))
  end
end, 0, false)
"""


class Server(LoopbackServer):
    """The loopback server: the request's path says what to send once the
    socket's first message comes, as /<count>/<size>."""

    def __init__(self):
        super().__init__(backlog=4096)

    async def opened(self, path, reader, writer):
        count, size = (int(part) for part in path.strip(b"/").split(b"/"))
        await reader.read(1)  # the first byte of the script's first message
        writer.write((bytes([0x81, size]) + b"x" * size) * count)
        await writer.drain()
        while await reader.read(65536):
            pass


def run_client(client, server, sockets, each, size, limit):
    """(seconds, resident growth in bytes) of one run."""
    url = "ws://127.0.0.1:%d/%d/%d" % (server.port, each, size)
    script = SCRIPT % {"sockets": sockets, "each": each, "url": url, "limit": limit}
    result, status, errors = run_start_script(client, script, limit + 60)
    words = result.split() if result else []
    if len(words) != 2 or words[0] == "late":
        sys.exit("%s: no result for %d sockets (status %d): %s %s"
                 % (client, sockets, status, " ".join(words), errors))
    return float(words[0]), int(words[1])


def medians(runs):
    return statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs)


def main():
    parser = client_options("the client the empty-crowd row is measured against")
    parser.add_argument("--rows", default="empty-crowd,small-scale")
    parser.add_argument("--limit", type=int, default=300, help="seconds a run may take")
    args = parse_client_options(parser)
    rows = args.rows.split(",")
    server = Server()
    where = " on core %d" % args.core if args.core is not None else ""

    if "empty-crowd" in rows:
        if not args.baseline:
            sys.exit("empty-crowd needs --baseline")
        ours, theirs = [], []
        for _ in range(args.runs):
            ours.append(run_client(args.client, server, 1000, 1500, 0, args.limit))
            theirs.append(run_client(args.baseline, server, 1000, 1500, 0, args.limit))
        (t, grown), (base, _) = medians(ours), medians(theirs)
        allowed = MAX_HELD + MAX_MESSAGE + 1000 * READ_BUFFER
        print("empty-crowd: %.2f by time; 1000 sockets x 1500 empty messages%s, this client %.1f s / "
              "baseline client %s %.1f s (aim <= 1.15); resident growth %.1f MB of %.1f MB allowed"
              % (t / base, where, t, args.baseline, base, grown / 1e6, allowed / 1e6), flush=True)

    if "small-scale" in rows:
        many, few = [], []
        for _ in range(args.runs):
            many.append(run_client(args.client, server, 1000, 1000, 16, args.limit))
            few.append(run_client(args.client, server, 10, 100000, 16, args.limit))
        (t, _), (base, _) = medians(many), medians(few)
        print("small-scale: %.2f by time; 1,000,000 16-byte texts%s over 1000 sockets %.1f s / "
              "baseline: the same over 10 sockets %.1f s (aim <= 1.5)" % (t / base, where, t, base), flush=True)


if __name__ == "__main__":
    main()
