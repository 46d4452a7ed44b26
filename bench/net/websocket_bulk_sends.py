"""Measures how long a quiet WebSocket's small messages wait beside other
sockets' bulk sends, by hand (not part of any test or of scripts/bench.sh).
The real client runs a start script that opens --bulk sockets to slow
readers (loopback servers that read --pace bytes a second of what comes) and
one quiet socket to an echo server. Once all are open, each bulk socket sends
one message of 16 MiB, and from then on the quiet socket sends a 20-byte text
every 100 ms (--every), each once the last one's echo has come, so it holds
no unsent bytes of its own as it sends (or, with --unanswered, whether or not
it has come). With --frame-sends every bulk socket, past its share of the
bound of unsent bytes from its 16 MiB on, also sends a 1 KiB text every
frame while it reads open, and the script notes the longest a frame's sends
took (a send judges its socket's peer from what the loop saw, never waiting:
one that waited on a socket's peer made that frame long). After the run's
seconds the script prints the quiet socket's longest wait for an echo (a
text still unanswered counts what it has waited), its echoes, whether the
quiet socket or a bulk one failed, the longest frame's sends, and the
process's peak memory (VmHWM), then exits.

Over wss:// (--tls, the default) the servers speak TLS with a certificate
from a CA made for the run. Nothing in the client relaxes its check of the
server, so the client runs in a mount namespace of its own (unshare) in which
a CA bundle holding that CA is bound over the system's.

With --baseline another build's client runs each run right after this one.
With --core N every process (the servers, the clients) runs on that one core.

Usage: python3 bench/net/websocket_bulk_sends.py [--client veltrine]
       [--baseline veltrine] [--core N] [--runs 1] [--bulk 9] [--pace 65536]
       [--every 0.1] [--unanswered] [--frame-sends] [--seconds 10] [--plain]
"""

import asyncio
import os
import re
import ssl
import statistics
import subprocess
import tempfile

from client_run import ROOT, client_options, parse_client_options, run_start_script
from loopback_server import LoopbackServer

SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"

SCRIPT = r"""
local socket = require('socket')
local BULK, SECONDS, bulkUrl, quietUrl = %(bulk)d, %(seconds)d, '%(bulk_url)s', '%(quiet_url)s'
local EVERY, ANSWERED, FRAME_SENDS = %(every)f, %(answered)s, %(frame_sends)s
local opened, bulkFailed, quietFailed, longestFrameSends = 0, 0, 0, 0
local frameText = string.rep('f', 1024)
local sentAt, sent, echoes, longestWait = {}, 0, 0, 0
local startedAt, nextAt
local bulks, quiet = {}, cc.WebSocket:create(quietUrl)
local function sendQuiet()
  sent = sent + 1
  local text = sent .. ':'
  sentAt[sent] = socket.gettime()
  quiet:sendString(text .. string.rep('q', 20 - #text))
  nextAt = sentAt[sent] + EVERY
end
local function opens()
  opened = opened + 1
  if opened < BULK + 1 then return end
  local longest = string.rep('b', 16 * 1048576)
  for _, ws in ipairs(bulks) do ws:sendString(longest) end
  startedAt = socket.gettime()
  sendQuiet()
end
for i = 1, BULK do
  local ws = cc.WebSocket:create(bulkUrl)
  ws:registerScriptHandler(opens, 0)
  ws:registerScriptHandler(function() bulkFailed = bulkFailed + 1 end, 3)
  bulks[i] = ws
end
quiet:registerScriptHandler(opens, 0)
quiet:registerScriptHandler(function(m)
  local k = tonumber(m:match('^(%%d+):'))
  longestWait, echoes = math.max(longestWait, socket.gettime() - sentAt[k]), echoes + 1
  sentAt[k] = nil
end, 1)
quiet:registerScriptHandler(function() quietFailed = 1 end, 3)
cc.Director:getInstance():getScheduler():scheduleScriptFunc(function()
  local now = socket.gettime()
  if not startedAt then return end
  if FRAME_SENDS then
    for _, ws in ipairs(bulks) do if ws:getReadyState() == 1 then ws:sendString(frameText) end end
    longestFrameSends = math.max(longestFrameSends, socket.gettime() - now)
  end
  if quietFailed == 0 and now >= nextAt and (not ANSWERED or echoes == sent) then sendQuiet() end
  if now - startedAt < SECONDS then return end
  for _, at in pairs(sentAt) do longestWait = math.max(longestWait, now - at) end
  local f = io.open('/proc/self/status') local status = f:read('*a') f:close()
  local out = io.open(CFileTools:getWorkDir() .. 'result', 'w')
  out:write(string.format('quietLongestWait=%%.1fms quietEchoes=%%d/%%d quietFailed=%%d bulkFailed=%%d ' ..
                          'frameSendsLongest=%%.1fms peak=%%.1fMB\n', longestWait * 1000, echoes, sent,
                          quietFailed, bulkFailed, longestFrameSends * 1000,
                          tonumber(status:match('VmHWM:%%s*(%%d+)')) / 1024))
  out:close()
  os.exit(0)
end, 0, false)
"""


class SlowReaders(LoopbackServer):
    """The bulk sockets' servers: each reads `pace` bytes a second of what
    its client sends, and sends nothing."""

    def __init__(self, pace, tls):
        self.pace = pace
        super().__init__(tls)

    async def opened(self, path, reader, writer):
        loop = asyncio.get_running_loop()
        start, taken = loop.time(), 0
        while True:
            owed = int(self.pace * (loop.time() - start)) - taken
            if owed < 4096:
                await asyncio.sleep(0.01)
                continue
            data = await reader.read(min(owed, 65536))
            if not data:
                return
            taken += len(data)


def make_certificates(directory):
    """A CA, a certificate it issued for 127.0.0.1 (with its key, as the
    servers load it) and a CA bundle: the system's and the CA."""
    def openssl(*words):
        subprocess.run(["openssl", *words], cwd=directory, check=True, capture_output=True)

    openssl("genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "ca.key")
    openssl("req", "-x509", "-new", "-key", "ca.key", "-subj", "/CN=bench-ca", "-days", "2", "-out", "ca.crt")
    openssl("genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "server.key")
    openssl("req", "-new", "-key", "server.key", "-subj", "/CN=127.0.0.1", "-out", "server.csr")
    with open(os.path.join(directory, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "2", "-extfile", "server.ext", "-out", "server.crt")
    pem = os.path.join(directory, "server.pem")
    bundle = os.path.join(directory, "bundle.crt")
    with open(pem, "w") as out:
        out.write(open(os.path.join(directory, "server.key")).read())
        out.write(open(os.path.join(directory, "server.crt")).read())
    with open(bundle, "w") as out:
        out.write(open(SYSTEM_BUNDLE).read())
        out.write(open(os.path.join(directory, "ca.crt")).read())
    return pem, bundle


def trusting(bundle):
    """The command prefix that runs a client trusting `bundle` as the
    system's CA bundle."""
    namespace = ["unshare", "--mount"] if os.geteuid() == 0 else ["unshare", "--user", "--map-root-user",
                                                                   "--mount"]
    return namespace + ["--", "sh", "-c", 'mount --bind "$0" %s && exec "$@"' % SYSTEM_BUNDLE, bundle]


def run_client(client, prefix, args, bulk_url, quiet_url):
    """The client's result line, or why there is none."""
    script = SCRIPT % {"bulk": args.bulk, "seconds": args.seconds, "bulk_url": bulk_url,
                       "quiet_url": quiet_url, "every": args.every,
                       "answered": "false" if args.unanswered else "true",
                       "frame_sends": "true" if args.frame_sends else "false"}
    result, status, errors = run_start_script(client, script, args.seconds + 120, prefix)
    if result is not None:
        return result.strip() + " status=%d" % status
    return "no result, status %d: %s" % (status, errors)


def longest_wait(line):
    found = re.search(r"quietLongestWait=([\d.]+)ms", line)
    return float(found.group(1)) if found else float("nan")


def main():
    parser = client_options("another client, run after this one in each run")
    parser.add_argument("--bulk", type=int, default=9, help="sockets sending 16 MiB each")
    parser.add_argument("--pace", type=int, default=64 << 10, help="bytes a second a slow reader reads")
    parser.add_argument("--every", type=float, default=0.1, help="seconds between the quiet socket's texts")
    parser.add_argument("--unanswered", action="store_true",
                        help="the quiet socket sends on time whether or not its last echo came")
    parser.add_argument("--frame-sends", action="store_true",
                        help="every bulk socket also sends 1 KiB a frame while it reads open")
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--plain", action="store_true", help="ws:// rather than wss://")
    args = parse_client_options(parser)

    with tempfile.TemporaryDirectory() as directory:
        prefix, tls, echo_arguments = [], None, []
        if not args.plain:
            pem, bundle = make_certificates(directory)
            prefix = trusting(bundle)
            tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            tls.load_cert_chain(pem)
            echo_arguments = [pem]
        readers = SlowReaders(args.pace, tls)
        echo = subprocess.Popen(["/usr/bin/python3", str(ROOT / "tests/support/ws_echo_server.py"),
                                 *echo_arguments], stdout=subprocess.PIPE, text=True)
        try:
            scheme = "ws" if args.plain else "wss"
            bulk_url = "%s://127.0.0.1:%d/" % (scheme, readers.port)
            quiet_url = "%s://127.0.0.1:%d/" % (scheme, int(echo.stdout.readline()))
            peers = "readers of %d KiB/s" % (args.pace >> 10) if args.pace else "peers that read nothing"
            where = "a text every %g s%s beside %d x 16 MiB over %s:// to %s%s" % (
                args.every, ", answered or not" if args.unanswered else "", args.bulk, scheme, peers,
                " on core %d" % args.core if args.core is not None else "")
            ours, theirs = [], []
            for _ in range(args.runs):
                line = run_client(args.client, prefix, args, bulk_url, quiet_url)
                print(line, flush=True)
                ours.append(longest_wait(line))
                if args.baseline:
                    base = run_client(args.baseline, prefix, args, bulk_url, quiet_url)
                    print("baseline: " + base, flush=True)
                    theirs.append(longest_wait(base))
            summary = "quiet-beside-bulk: the quiet socket's longest wait %.0f ms (median of %d; %s)" % (
                statistics.median(ours), len(ours), where)
            if theirs:
                summary += ", baseline client %s %.0f ms" % (args.baseline, statistics.median(theirs))
            print(summary, flush=True)
        finally:
            echo.kill()
            echo.wait()


if __name__ == "__main__":
    main()
