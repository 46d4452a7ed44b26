#!/usr/bin/env python3
"""Runs every GoogleTest case of a build tree in a process of its own.

Usage: scripts/test-cases.py [--jobs N] [--filter REGEX] BUILD_DIR

Each case must pass alone as well as in the whole program: a case that only
passes after another one has run leans on what that one left behind. The
programs and their environment are the ones CTest runs (without its
sharding); run this under xvfb-run, as the test command runs CTest, so the
window tests find a display. Prints one line per program and every case that
failed, with its output; the status is 1 when any failed.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys


def programs(build):
    """(program path, environment) of every GoogleTest program CTest runs."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True,
                             capture_output=True, text=True).stdout
    found = {}
    for test in json.loads(listing)["tests"]:
        command = test.get("command") or []
        if len(command) != 1 or command[0] in found:
            continue  # not a GoogleTest program (the generator's unit tests), or seen
        env = {}
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                for item in prop["value"]:
                    name, _, value = item.partition("=")
                    if not name.startswith("GTEST_"):
                        env[name] = value
        found[command[0]] = env
    return found


def cases(program, env):
    listing = subprocess.run([program, "--gtest_list_tests"], env=env, check=True,
                             capture_output=True, text=True).stdout
    names, suite = [], ""
    for line in listing.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split()[0]
        else:
            names.append(suite + line.split()[0])
    return names


def run_case(program, env, name):
    try:
        done = subprocess.run([program, "--gtest_filter=" + name], env=env, capture_output=True,
                              text=True, errors="replace", timeout=300)
    except subprocess.TimeoutExpired as timeout:
        return name, "timeout", str(timeout.stdout or "")
    return name, done.returncode, done.stdout + done.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--filter", default="", help="only programs whose name matches")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for program, extra in sorted(programs(build).items()):
            name = os.path.basename(program)
            if args.filter and not re.search(args.filter, name):
                continue
            env = dict(os.environ, **extra)
            names = cases(program, env)
            results = list(pool.map(lambda case: run_case(program, env, case), names))
            bad = [(case, code, out) for case, code, out in results if code != 0]
            print(f"{name}: {len(names) - len(bad)} of {len(names)} cases pass alone", flush=True)
            for case, code, out in bad:
                print(f"  FAILED {case} (status {code})\n" + out[-4000:], flush=True)
            failed += len(bad)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
