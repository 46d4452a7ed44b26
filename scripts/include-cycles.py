#!/usr/bin/env python3
"""Checks that the sources of the given folders include one another one way.

A file pair (X.h and X.cpp) is one unit. The check prints every group of
units that reach each other through the project's includes (two units that
include each other, or a longer circle), and every source that defines
members of a class its own header does not declare (a class spread over
several files). It prints nothing and exits 0 when there is neither.

Usage: scripts/include-cycles.py FOLDER...   (run from the project's root)
"""
import os
import re
import sys

ROOT = os.getcwd()
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# An out-of-line member definition, unindented: "Type Class::name(".
MEMBER = re.compile(r'^(?:[\w:<>,]+[ *&]+)*(\w+)::~?\w+\s*\(', re.M)
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')


def unit_of(path):
    return os.path.splitext(path)[0]


def read(path):
    with open(os.path.join(ROOT, path), encoding='utf-8', errors='replace') as f:
        return f.read()


def sources(folders):
    for folder in folders:
        for dirpath, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, name), ROOT)


def include_graph(files):
    units = {unit_of(f) for f in files}
    graph = {u: set() for u in units}
    for f in files:
        for included in INCLUDE.findall(read(f)):
            target = unit_of(included)
            if target in units and target != unit_of(f):
                graph[unit_of(f)].add(target)
    return graph


def circles(graph):
    """The strongly connected groups of more than one unit (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(u):
        index[u] = low[u] = len(index)
        stack.append(u)
        on_stack.add(u)
        for v in sorted(graph[u]):
            if v not in index:
                visit(v)
                low[u] = min(low[u], low[v])
            elif v in on_stack:
                low[u] = min(low[u], index[v])
        if low[u] == index[u]:
            group = []
            while True:
                v = stack.pop()
                on_stack.discard(v)
                group.append(v)
                if v == u:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for u in sorted(graph):
        if u not in index:
            visit(u)
    return found


def declared_classes(header):
    text = read(header)
    return set(re.findall(r'\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?[:{]', text))


def spread_classes(files):
    """Sources defining members of a class that their own header does not declare."""
    headers = {unit_of(f): f for f in files if f.endswith(('.h', '.hpp'))}
    declared_in = {}
    for header in headers.values():
        for name in declared_classes(header):
            declared_in.setdefault(name, set()).add(header)
    found = []
    for f in files:
        if f.endswith(('.h', '.hpp')):
            continue
        own = headers.get(unit_of(f))
        own_classes = declared_classes(own) if own else set()
        for name in sorted(set(MEMBER.findall(read(f)))):
            if name in declared_in and name not in own_classes:
                found.append((f, name, sorted(declared_in[name])))
    return found


def main(folders):
    files = list(sources(folders))
    problems = 0
    for group in circles(include_graph(files)):
        print('include each other: ' + ', '.join(group))
        problems += 1
    for source, name, headers in spread_classes(files):
        print(f'{source} defines members of {name}, declared in {", ".join(headers)}')
        problems += 1
    return 1 if problems else 0


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
