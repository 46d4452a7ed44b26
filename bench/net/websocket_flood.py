"""Measures the client under WebSocket floods, by hand (not part of any test
or of scripts/bench.sh): for each count of flooded sockets, the real client
runs a start script that opens that many sockets to the loopback echo server,
each asking for 1 MiB messages without end, plus one quiet socket that sends a
small message every 100 ms to a server of its own and waits for its echo. After the run's seconds the
script prints the process's peak memory (VmHWM), the longest gap between two
frames, and the quiet socket's longest wait for an echo, then exits.

With --baseline another build's client (such as 1cbfce3's) runs each count
right after this one, and a line gives the ratio of what this client
delivered to what the baseline did.

Usage: python3 bench/net/websocket_flood.py [veltrine] [--sockets 1,8,64,300]
       [--seconds 15] [--runs 1] [--baseline veltrine]
"""

import argparse
import pathlib
import re
import subprocess

from client_run import run_start_script

ROOT = pathlib.Path(__file__).resolve().parents[2]

SCRIPT = r"""
local socket = require('socket')
local N, SECONDS, url, quietUrl = %(sockets)d, %(seconds)d, '%(url)s', '%(quiet_url)s'
local delivered, floods = 0, {}
for i = 1, N do
  local ws = cc.WebSocket:create(url)
  ws:registerScriptHandler(function() ws:sendString('?flood 100000000 1048576') end, 0)
  ws:registerScriptHandler(function(m) delivered = delivered + #m end, 1)
  floods[i] = ws
end
local quiet, sentAt, nextAt, longestWait, echoes = cc.WebSocket:create(quietUrl), nil, nil, 0, 0
local function send() sentAt, nextAt = socket.gettime(), nil quiet:sendString('quiet') end
quiet:registerScriptHandler(function() nextAt = socket.gettime() + 0.1 end, 0)
quiet:registerScriptHandler(function()
  local now = socket.gettime()
  longestWait, echoes = math.max(longestWait, now - sentAt), echoes + 1
  nextAt = now + 0.1
end, 1)
local start, last, longestGap, frames = socket.gettime(), nil, 0, 0
local scheduler = cc.Director:getInstance():getScheduler()
scheduler:scheduleScriptFunc(function()
  local now = socket.gettime()
  frames = frames + 1
  if last then longestGap = math.max(longestGap, now - last) end
  last = now
  if nextAt and now >= nextAt then send() end
  if now - start >= SECONDS then
    local f = io.open('/proc/self/status') local status = f:read('*a') f:close()
    local out = io.open(CFileTools:getWorkDir() .. 'result', 'w')
    out:write(string.format('sockets=%%d peak=%%.1fMB longestFrameGap=%%.1fms quietLongestWait=%%.1fms ' ..
                            'quietEchoes=%%d delivered=%%dMiB frames=%%d\n',
                            N, tonumber(status:match('VmHWM:%%s*(%%d+)')) / 1024, longestGap * 1000,
                            longestWait * 1000, echoes, delivered / 1048576, frames))
    out:close()
    os.exit(0)
  end
end, 0, false)
"""


def run_client(client, count, seconds, url, quiet_url):
    """The client's result line, or why there is none."""
    script = SCRIPT % {"sockets": count, "seconds": seconds, "url": url, "quiet_url": quiet_url}
    result, status, errors = run_start_script(client, script, seconds + 60)
    if result is not None:
        return result.strip() + " status=%d" % status
    return "sockets=%d no result, status %d: %s" % (count, status, errors)


def delivered(line):
    found = re.search(r"delivered=(\d+)MiB", line)
    return int(found.group(1)) if found else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("client", nargs="?", default=str(ROOT / "build" / "veltrine"))
    parser.add_argument("--sockets", default="1,8,64,300")
    parser.add_argument("--seconds", type=int, default=15)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--baseline", help="another client, run after this one for each count")
    args = parser.parse_args()

    # The floods' server and the quiet socket's own.
    servers = [subprocess.Popen(["/usr/bin/python3", str(ROOT / "tests/support/ws_echo_server.py")],
                                stdout=subprocess.PIPE, text=True) for _ in range(2)]
    try:
        url, quiet_url = ["ws://127.0.0.1:%d/" % int(server.stdout.readline()) for server in servers]
        for count in [int(n) for n in args.sockets.split(",")]:
            for _ in range(args.runs):
                line = run_client(args.client, count, args.seconds, url, quiet_url)
                print(line, flush=True)
                if args.baseline:
                    base = run_client(args.baseline, count, args.seconds, url, quiet_url)
                    print("baseline: " + base, flush=True)
                    print("sockets=%d delivered %.2f of the baseline's (%s)"
                          % (count, delivered(line) / max(delivered(base), 1), args.baseline), flush=True)
    finally:
        for server in servers:
            server.kill()
            server.wait()


if __name__ == "__main__":
    main()
