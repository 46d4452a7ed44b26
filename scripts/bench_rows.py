#!/usr/bin/env python3
"""Runs the hot-path benchmarks of a built tree and prints one line per row:

    <row>: <time ratio> by time[, <instruction ratio> by instructions]; <measured> / <baseline> (aim ...)

Usage: bench_rows.py BUILD_DIR [--instructions] [--keep LOG_DIR] [--physics-baseline BUILD COMMIT]

Time ratios are of each benchmark's best CPU time per iteration over five
repetitions run interleaved in random order, so a busy spell on a shared
machine does not fall on one side alone. Instruction ratios come from
callgrind: each benchmark runs twice under it with a fixed count of
iterations (VELTRINE_BENCH_ITERATIONS, N and 2N), and the difference between
the two runs' totals, over N, is the cost of one iteration alone.
Start-up is the client (`veltrine`, headless, every module registered) from
exec to exit with a main.lua that only exits, against an empty C program
linked against the same shared libraries: best wall time of twenty
alternated runs.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

# row, binary, measured, baseline, callgrind iterations, what is measured, baseline, aim
ROWS = [
    ("member-call", "bench/bindings/bench_bindings", "BM_CallPair_Generated", "BM_CallPair_Checked", 100,
     "generated set+get pair", "the same through hand-checked lua_CFunctions whose class finds its methods in its own table",
     "<= 1.0"),
    ("tolua++", "bench/bindings/bench_bindings", "BM_CallPair_Toluapp", "BM_CallPair_Generated", 100,
     "tolua++'s generated set+get pair", "ours (generated)", ">= 3"),
    ("delivery", "bench/script/bench_script", "CallHandlerDelivery", "BareLuaPcallWithTraceback", 20000,
     "handler delivery (LuaStack::callHandler)",
     "a bare lua_pcall of the registry-referenced function with the same traceback message handler", "<= 1.3"),
    ("window-message", "bench/app/bench_app", "BM_WindowProcToLua", "BM_BareLuaCall", 20000,
     "window message to a Lua handler (AppShell::windowProc)",
     "a bare lua_pcall of the registry-referenced handler with three integers and the traceback message handler",
     "<= 1.3"),
    ("object-push", "bench/conversions/bench_conversions", "BM_PushObject", "BM_PushObject_BareTolua", 50000,
     "object push through the host (push_object_to_lua)", "tolua++'s tolua_pushusertype", "<= 1.1"),
    ("stream-message", "bench/net/bench_net", "Message20_CNetStream", "Message20_PlainLua", 2000,
     "20-field message through CNetStream",
     "plain Lua (writers and readers made once, the bit library)", "<= 1.5"),
]


def run_times(build, binary, names, log):
    """Best CPU time per iteration of each named benchmark."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([os.path.join(build, binary), "--benchmark_filter=^(%s)$" % "|".join(names),
                        "--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                        "--benchmark_min_time=0.2", "--benchmark_out=" + out.name,
                        "--benchmark_out_format=json"],
                       stdout=log, stderr=subprocess.STDOUT, check=True, cwd=build)
        report = json.load(open(out.name))
    best = {}
    for b in report["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        best[name] = min(best.get(name, float("inf")), b["cpu_time"])
    return best


def callgrind_total(command, log, env=None):
    """Instructions a whole run of `command` executes, from callgrind's summary."""
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command,
                            stdout=log, stderr=subprocess.PIPE, text=True, env=env)
    log.write(result.stderr)
    found = re.search(r"Collected\s*:\s*(\d+)", result.stderr)
    if not found:
        raise RuntimeError("callgrind gave no total for " + " ".join(command))
    return int(found.group(1))


def instructions_per_iteration(build, binary, name, iterations, log):
    totals = []
    for count in (iterations, 2 * iterations):
        env = dict(os.environ, VELTRINE_BENCH_ITERATIONS=str(count))
        totals.append(callgrind_total([os.path.join(build, binary), "--benchmark_filter=^%s(/|$)" % name], log, env))
    return (totals[1] - totals[0]) / iterations


def startup_baseline(build, client):
    """An empty C program linked against the client's shared libraries."""
    dynamic = subprocess.run(["readelf", "-d", client], capture_output=True, text=True, check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dynamic)
    program = os.path.join(build, "startup-baseline")
    subprocess.run(["cc", "-x", "c", "-", "-o", program, "-Wl,--no-as-needed"] + ["-l:" + n for n in needed],
                   input="int main(void) { return 0; }\n", text=True, check=True)
    return program, len(needed)


def timed_run(command, env):
    """Wall seconds and peak resident KiB of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        raise RuntimeError("%s ended with status %d" % (command[0], status))
    return elapsed, usage.ru_maxrss


def startup_row(build, instructions, log):
    client = os.path.join(build, "veltrine")
    baseline, libraries = startup_baseline(build, client)
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "platform"))
        with open(os.path.join(work, "platform", "main.lua"), "w") as main:
            main.write("os.exit(0)\n")
        env = dict(os.environ, VELTRINE_HEADLESS="1", VELTRINE_WORKDIR=work + "/", VELTRINE_LOCK_DIR=work)
        ours, theirs, peak = [], [], 0
        for _ in range(20):
            t, rss = timed_run([client], env)
            ours.append(t)
            peak = max(peak, rss)
            theirs.append(timed_run([baseline], env)[0])
        line = "start-up: %.2f by time" % (min(ours) / min(theirs))
        if instructions:
            i_ours = callgrind_total([client], log, env)
            i_theirs = callgrind_total([baseline], log, env)
            line += ", %.2f by instructions (%.1fM / %.1fM)" % (i_ours / i_theirs, i_ours / 1e6, i_theirs / 1e6)
        line += ("; veltrine headless with every module, exec to exit (%.1f ms, %.1f MiB peak) / an empty C "
                 "program linked against the same %d shared libraries (%.1f ms) (aim <= 1.1 and <= 60 ms)"
                 % (min(ours) * 1e3, peak / 1024, libraries, min(theirs) * 1e3))
    print(line, flush=True)


# The scale rows: each program times 10,000 items (the baseline) and then
# 100,000, and prints its rows itself.
SCALE_PROGRAMS = [
    # action-scale, remove-self-scale, schedule-scale, listener-death-scale, tag-scale, manager-death-scale
    "bench/engine/bench_step_scale",
    "bench/stage/bench_stage_scale",  # stage-scale
]


def scale_rows(build):
    for program in SCALE_PROGRAMS:
        result = subprocess.run([os.path.join(build, program)], capture_output=True, text=True, check=True,
                                cwd=build)
        print(result.stdout.strip(), flush=True)


# The physics-step rows: bench_physics_step built here and in BUILD, a tree
# of the engine of COMMIT (scripts/bench.sh), each run in turn a few times;
# the best frame time of each side counts.
PHYSICS_STEP = "bench/physics/bench_physics_step"


def physics_step_times(program):
    result = subprocess.run([program], capture_output=True, text=True, check=True)
    return {name: float(seconds) for name, seconds in re.findall(r"^(none|moved) (\S+)$", result.stdout, re.M)}


def physics_rows(build, baseline_build, commit):
    ours, theirs = {}, {}
    for _ in range(3):
        for best, program in ((ours, os.path.join(build, PHYSICS_STEP)),
                              (theirs, os.path.join(baseline_build, PHYSICS_STEP))):
            for name, seconds in physics_step_times(program).items():
                best[name] = min(best.get(name, float("inf")), seconds)
    for row, name, what, aim in (
            ("physics-step", "none", "a scene's physics step with 2,000 bodies on nodes, none moved by a script",
             "<= 1.1"),
            ("physics-step-moved", "moved", "the same with 200 of them moved by a script each frame", "<= 1.3")):
        print("%s: %.2f by time; %s (%.0f us a frame) / the same step on %s (%.0f us) (aim %s)"
              % (row, ours[name] / theirs[name], what, ours[name] * 1e6, commit, theirs[name] * 1e6, aim),
              flush=True)


def main():
    args = sys.argv[1:]
    build = os.path.abspath(args[0])
    instructions = "--instructions" in args
    log_dir = os.path.join(build, "bench-logs")
    os.makedirs(log_dir, exist_ok=True)
    with open(os.path.join(log_dir, "bench.log"), "w") as log:
        by_binary = {}
        for row in ROWS:
            by_binary.setdefault(row[1], set()).update(row[2:4])
        times = {}
        for binary, names in by_binary.items():
            times.update(run_times(build, binary, sorted(names), log))
        for row, binary, measured, baseline, iterations, what, against, aim in ROWS:
            if measured not in times or baseline not in times:
                print("%s: not measured (%s or %s did not run)" % (row, measured, baseline), flush=True)
                continue
            line = "%s: %.2f by time" % (row, times[measured] / times[baseline])
            if instructions:
                a = instructions_per_iteration(build, binary, measured, iterations, log)
                b = instructions_per_iteration(build, binary, baseline, iterations, log)
                line += ", %.2f by instructions (%.0f / %.0f per iteration)" % (a / b, a, b)
            print("%s; %s / %s (aim %s)" % (line, what, against, aim), flush=True)
        scale_rows(build)
        if "--physics-baseline" in args:
            at = args.index("--physics-baseline")
            physics_rows(build, os.path.abspath(args[at + 1]), args[at + 2])
        startup_row(build, instructions, log)


if __name__ == "__main__":
    main()
