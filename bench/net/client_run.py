"""Runs the real client headless on a start script of the bench's own, in a
work directory of its own, for the scripts beside this one."""

import argparse
import os
import pathlib
import subprocess
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]


def client_options(baseline_help):
    """A parser of the options each script that times the client takes:
    the client, a baseline client (`baseline_help` says how it is run), the
    one core everything runs on, and the runs. The script adds its own."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", default=str(ROOT / "build" / "veltrine"))
    parser.add_argument("--baseline", help=baseline_help)
    parser.add_argument("--core", type=int, help="run the servers and the clients on this core alone")
    parser.add_argument("--runs", type=int, default=1)
    return parser


def parse_client_options(parser):
    """Parses them; with --core, this process (its servers' threads) and
    every process it starts run on that core from now on."""
    args = parser.parse_args()
    if args.core is not None:
        os.sched_setaffinity(0, {args.core})
    return args


def run_start_script(client, script, timeout, prefix=()):
    """Runs `client` on `script` (its platform/main.lua), which writes its
    result to the file "result" in the work directory; `prefix`, a command
    that runs the client, comes before it. Answers the result's text (None
    when there is none), the client's exit status and the end of its
    standard error."""
    with tempfile.TemporaryDirectory() as work, tempfile.TemporaryDirectory() as lock:
        os.makedirs(os.path.join(work, "platform"))
        with open(os.path.join(work, "platform", "main.lua"), "w") as main_lua:
            main_lua.write(script)
        env = dict(os.environ, VELTRINE_HEADLESS="1", VELTRINE_WORKDIR=work + "/", VELTRINE_LOCK_DIR=lock)
        run = subprocess.run([*prefix, client], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True, timeout=timeout)
        result = os.path.join(work, "result")
        text = open(result).read() if os.path.exists(result) else None
        return text, run.returncode, run.stderr[-500:]
