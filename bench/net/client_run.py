"""Runs the real client headless on a start script of the bench's own, in a
work directory of its own, for the scripts beside this one."""

import os
import subprocess
import tempfile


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
