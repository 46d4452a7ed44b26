#!/usr/bin/env python3
"""Generates Lua bindings from class descriptions.

    bindgen.py --descriptions DIR --out-root GENERATED --prefix PATH
               [--standin-prefix PATH] [--only bindings|standins]
               [--reference DIR --reference-prefix PATH] [--list]

Every folder under DIR that holds a module.bind is a module; each other
.bind file of the folder is a group of classes and becomes
GENERATED/PATH/<module folder>/<group>.{h,cpp}; the module registration
becomes GENERATED/PATH/<module folder>/module.cpp, and the Lua class of each
engine class GENERATED/PATH/lua_class_names.h. The stand-in classes a group
declares (those whose engine is not hand-written) become
GENERATED/STANDIN-PATH/<module folder>/<group>.{h,cpp} (STANDIN-PATH is
PATH/standin unless given), which the target of the engine compiles: the
group's bindings include that header. `--only` writes and lists one of the
two parts. Descriptions under the reference folder (generated elsewhere)
are read for their classes only.

Files are rewritten only when their text changes, so an unchanged group is
not recompiled. Each group header carries the Lua class of every engine
class it names, so adding a class touches its own group, the module
registration and lua_class_names.h (which no generated group includes), not
the other groups. `--group FILE` writes only that group's files and
`--modules` only the module registrations and lua_class_names.h; the build
runs one command that writes everything. `--list` prints one line per group: "group
<description>|<header>|<source>[|<stand-in header>|<stand-in source>]", then
"modules <file>|<file>..." (not with `--only standins`). Any
inconsistency in the descriptions stops the build with a message naming the
file and line. Paths written into the generated files are relative to the
project root, so the output does not depend on where the tree lives.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
PROJECT_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from description import DescriptionError, load_tree  # noqa: E402
from checks import ADDITIONS_HEADER, ConsistencyError, check_modules, fail_on  # noqa: E402
from cpp_types import ENGINE_LUA_MODULE, lua_class_of, qualify, referenced_classes, value_type  # noqa: E402
import emit_bindings  # noqa: E402
from emit_standins import emit_standin_header, emit_standin_source, standins_of  # noqa: E402

PARTS = {"bindings": ("bindings",), "standins": ("standins",), None: ("bindings", "standins")}


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    # Written aside and renamed, so a compiler never reads half a file even if
    # two builds run the generator at once.
    temp = "%s.%d.tmp" % (path, os.getpid())
    with open(temp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temp, path)


def shown_path(path):
    """`path` as the generated files name it: relative to the project root
    when inside it, else only its last part."""
    full = os.path.abspath(path)
    rel = os.path.relpath(full, PROJECT_ROOT)
    return os.path.basename(full) if rel.startswith("..") else rel


def group_outputs(module, group, out_dir, standin_dir, parts):
    files = []
    if "bindings" in parts:
        files += [os.path.join(out_dir, module.rel_dir, group.name + ext) for ext in (".h", ".cpp")]
    if "standins" in parts and standins_of(group):
        files += [os.path.join(standin_dir, module.rel_dir, group.name + ext) for ext in (".h", ".cpp")]
    return [os.path.normpath(f) for f in files]


def module_outputs(modules, out_dir):
    files = []
    for module in modules:
        files.append(os.path.join(out_dir, module.rel_dir, "module.cpp"))
        if module.additions_entry:
            files.append(os.path.join(out_dir, module.rel_dir, ADDITIONS_HEADER + ".h"))
    files.append(os.path.join(out_dir, "lua_class_names.h"))
    return [os.path.normpath(f) for f in files]


def listing(modules, out_dir, standin_dir, parts):
    lines = []
    for module in modules:
        for group in module.groups:
            files = group_outputs(module, group, out_dir, standin_dir, parts)
            if files:
                lines.append("group %s|%s" % (os.path.abspath(group.path), "|".join(files)))
    if "bindings" in parts:
        lines.append("modules %s" % "|".join(module_outputs(modules, out_dir)))
    return "\n".join(lines)


def assign_cpp_names(modules):
    for module in modules:
        for group in module.groups:
            for cls in group.classes:
                if cls.cpp_name is None:
                    ns = module.classes_namespace()
                    cls.cpp_name = "%s::%s" % (ns, cls.plain_name) if ns else cls.plain_name


def class_traits(modules, known_classes, skip=()):
    """[(C++ class, Lua class, registered)] for every class the code names.

    `known_classes` maps the C++ name of every described class (here or in
    the reference) to its Lua class; names in `skip` already have their
    entry in the reference's header.
    """
    entries, seen = [], set(skip)
    for module in modules:
        for group in module.groups:
            for entry in group_traits(module, group, known_classes):
                if entry[0] not in seen:
                    seen.add(entry[0])
                    entries.append(entry)
    return entries


def group_traits(module, group, known_classes):
    """class_traits for the classes one group describes or names."""
    ns = module.engine_namespace
    own = module.own_names()
    entries, seen = [], set()
    for cls in group.classes:
        if cls.cpp_name not in seen:
            seen.add(cls.cpp_name)
            entries.append((cls.cpp_name, cls.lua_name, True))
        for method in cls.methods:
            types = [method.result] + [p.ctype for fn in method.functions for p in fn.params]
            for t in types:
                for name in referenced_classes(t) + classes_by_reference(t, ns, own, known_classes):
                    cpp = qualify(name, ns, own)
                    if cpp in seen:
                        continue
                    seen.add(cpp)
                    if cpp in known_classes:
                        entries.append((cpp, known_classes[cpp], True))
                    else:
                        entries.append((cpp, lua_class_of(name, lua_module_naming(name, module, own)), False))
    return entries


def lua_module_naming(name, module, own):
    """The Lua module of a class that no description registers: the
    module's own, unless the module's classes live in an inner namespace and
    the name is not one of them (a core class, "cc")."""
    if module.inner_namespace_names() and name.split("::")[0] not in own:
        return ENGINE_LUA_MODULE
    return module.name


def classes_by_reference(ctype, ns, own, known_classes):
    """A described class that a parameter takes by reference ("const
    CCBReader&", a copy constructor's): its object test refuses nil."""
    t = ctype.strip()
    if not t.endswith("&"):
        return []
    name = value_type(t)
    return [name] if qualify(name, ns, own) in known_classes else []


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--descriptions", required=True)
    ap.add_argument("--out-root", required=True)
    ap.add_argument("--prefix", required=True)
    ap.add_argument("--standin-prefix", help="where the stand-in classes go (default: PREFIX/standin)")
    ap.add_argument("--only", choices=["bindings", "standins"], help="write only the bindings or the stand-ins")
    ap.add_argument("--reference")
    ap.add_argument("--reference-prefix")
    ap.add_argument("--list", action="store_true", help="print the files that would be generated")
    ap.add_argument("--group", help="write only the files of this description")
    ap.add_argument("--modules", action="store_true", help="write only the module registrations and class names")
    args = ap.parse_args(argv)

    try:
        modules = load_tree(args.descriptions)
        reference_modules = load_tree(args.reference) if args.reference else []
    except DescriptionError as e:
        print("bindgen: %s" % e, file=sys.stderr)
        return 1
    assign_cpp_names(reference_modules)
    assign_cpp_names(modules)
    out_dir = os.path.join(args.out_root, args.prefix)
    standin_prefix = args.standin_prefix or os.path.join(args.prefix, "standin")
    standin_dir = os.path.join(args.out_root, standin_prefix)
    parts = PARTS[args.only]
    if args.list:
        print(listing(modules, out_dir, standin_dir, parts))
        return 0

    reference = {}
    for module in reference_modules:
        for group in module.groups:
            for cls in group.classes:
                reference[cls.lua_name] = cls
    try:
        fail_on(check_modules(modules, reference))
    except ConsistencyError as e:
        print("bindgen: %s" % e, file=sys.stderr)
        return 1

    classes_by_lua = dict(reference)
    for module in modules:
        for group in module.groups:
            for cls in group.classes:
                classes_by_lua[cls.lua_name] = cls

    base_traits = "%s/lua_class_names.h" % args.reference_prefix if args.reference_prefix else None
    known = {cls.cpp_name: cls.lua_name for cls in classes_by_lua.values()}
    for module in reference_modules + modules:
        known.update({cpp: lua for lua, cpp in module.elsewhere.items() if cpp})
    # One Lua class per engine class across both trees, the first naming winning.
    reference_traits = class_traits(reference_modules, known)
    in_reference = {cpp for cpp, _, _ in reference_traits}
    tree_traits = class_traits(modules, known, in_reference)
    traits = {cpp: (cpp, lua, registered) for cpp, lua, registered in reference_traits + tree_traits}
    only_group = os.path.abspath(args.group) if args.group else None
    everything = not only_group and not args.modules
    if only_group and all(os.path.abspath(g.path) != only_group for m in modules for g in m.groups):
        print("bindgen: %s is no group description under %s" % (args.group, args.descriptions), file=sys.stderr)
        return 1

    bindings = "bindings" in parts
    if bindings and (everything or args.modules):
        write_if_changed(os.path.join(out_dir, "lua_class_names.h"),
                         emit_bindings.emit_traits(tree_traits, base_traits, shown_path(args.descriptions)))

    for module in modules:
        mdir = os.path.join(out_dir, module.rel_dir)
        standin_mdir = os.path.join(standin_dir, module.rel_dir)
        inc_dir = os.path.normpath(os.path.join(args.prefix, module.rel_dir))
        standin_inc_dir = os.path.normpath(os.path.join(standin_prefix, module.rel_dir))
        headers = []
        described = {}
        for group in module.groups:
            source = shown_path(group.path)
            header = "%s/%s.h" % (inc_dir, group.name)
            standin_header = "%s/%s.h" % (standin_inc_dir, group.name)
            headers.append(header)
            for cls in group.classes:
                described[cls.lua_name] = cls
            if not everything and os.path.abspath(group.path) != only_group:
                continue
            needed = [traits[cpp] for cpp, _, _ in group_traits(module, group, known)]
            if bindings:
                write_if_changed(os.path.join(mdir, group.name + ".h"),
                                 emit_bindings.emit_group_header(module, group, needed, source, standin_header))
                write_if_changed(os.path.join(mdir, group.name + ".cpp"),
                                 emit_bindings.emit_group_source(module, group, header, source))
            if "standins" in parts and standins_of(group):
                named = [cpp for cpp, _, _ in needed]
                declared_only = frozenset(cpp for cpp, _, registered in needed if not registered)
                write_if_changed(os.path.join(standin_mdir, group.name + ".h"),
                                 emit_standin_header(module, group, classes_by_lua, named, source, declared_only))
                write_if_changed(os.path.join(standin_mdir, group.name + ".cpp"),
                                 emit_standin_source(module, group, classes_by_lua, standin_header, source,
                                                     declared_only))
        if bindings and (everything or args.modules):
            additions_header = "%s/%s.h" % (inc_dir, ADDITIONS_HEADER)
            if module.additions_entry:
                write_if_changed(os.path.join(mdir, ADDITIONS_HEADER + ".h"),
                                 emit_bindings.emit_additions_header(module, shown_path(module.path)))
            write_if_changed(os.path.join(mdir, "module.cpp"),
                             emit_bindings.emit_module_source(module, described, headers, shown_path(module.path),
                                                              additions_header))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
