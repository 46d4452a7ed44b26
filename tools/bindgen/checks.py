"""What the class tables repeat, checked before anything is generated.

Every failure names the file and line and says what to change; the build
stops on the first run that finds any.
"""

from cpp_types import TOLUA_ARGUMENTS, tolua_result_pusher
import function_tables

# The module header that declares the hand-written fields (additions.h).
ADDITIONS_HEADER = "additions"


class ConsistencyError(Exception):
    pass


def check_method(cls, method, problems):
    where = "%s:%d: %s:%s" % (cls.path, method.line, cls.lua_name, method.lua_name)
    expected = method.expected_count()
    if method.count != expected:
        problems.append("%s: Count says %d but the argument lists expect %d "
                        "(the required count of the last engine function in trial order)"
                        % (where, method.count, expected))
    engine_names = {fn.name for fn in method.functions}
    if method.form == "static" and len(method.functions) != 1:
        problems.append("%s: form static calls one engine function, but %d are listed: write static*"
                        % (where, len(method.functions)))
    if method.form == "static*" and len(method.functions) < 2:
        problems.append("%s: form static* chooses among several engine functions, but one is listed: write static"
                        % where)
    if method.form == "new":
        if method.lua_name != "new":
            problems.append("%s: form new belongs to the Lua method \"new\"" % where)
        if method.result not in ("new", "the new object"):
            problems.append("%s: a constructor's result is \"new\"" % where)
        if engine_names != {"new"}:
            problems.append("%s: constructor lists carry no engine function name" % where)
    elif method.result in ("new", "the new object"):
        problems.append("%s: only form new returns the new object" % where)
    counts = [n for _, n in method.lists()]
    if not counts:
        problems.append("%s: no argument list" % where)
    if method.binding and not method.hand_written:
        problems.append("%s: only a hand-written row names its binding" % where)


def check_tolua_method(cls, method, problems):
    """A tolua++-style row calls one engine function with exactly its
    arguments, each of a type the runtime tests and reads."""
    if method.hand_written:
        return
    where = "%s:%d: %s:%s" % (cls.path, method.line, cls.lua_name, method.lua_name)
    if method.form not in ("method", "static"):
        problems.append("%s: a tolua-style row is a method or a static (new and delete come with [lua owned])"
                        % where)
        return
    if len(method.functions) != 1 or any(p.default is not None for p in method.functions[0].params):
        problems.append("%s: a tolua-style row calls one engine function without defaults" % where)
        return
    for p in method.functions[0].params:
        if p.string_only:
            problems.append("%s: a tolua-style test reads a number as text; [string only] is the frame's "
                            "(mark the row hand-written)" % where)
        elif p.ctype not in TOLUA_ARGUMENTS:
            problems.append("%s: no tolua-style test reads %r (mark the row hand-written)" % (where, p.ctype))
    if tolua_result_pusher(method.result) is None:
        problems.append("%s: no tolua-style pusher takes %r (mark the row hand-written)" % (where, method.result))


def check_modules(modules, reference_classes):
    """Returns the problems found, as texts."""
    problems = []
    known = dict(reference_classes)      # Lua class -> Class, registered by earlier modules
    for module in modules:
        if module.order_count is not None and module.order_count != len(module.order):
            problems.append("%s:%d: the order names %d classes but says %d"
                            % (module.path, module.order_line, len(module.order), module.order_count))
        seen = set()
        for name in module.order:
            if name in seen:
                problems.append("%s:%d: %s appears twice in the order" % (module.path, module.order_line, name))
            seen.add(name)
        if (module.name == "global") != (module.message_style == "tolua"):
            problems.append("%s: tolua-style classes declare themselves in the global table: "
                            "write both \"module global\" and \"message-style tolua\", or neither" % module.path)
        described = {}
        for group in module.groups:
            for cls in group.classes:
                if cls.lua_name in described or cls.lua_name in known:
                    problems.append("%s:%d: class %s is described twice" % (cls.path, cls.line, cls.lua_name))
                described[cls.lua_name] = cls
                if cls.lua_name not in seen:
                    problems.append("%s:%d: class %s is not in the registration order of %s"
                                    % (cls.path, cls.line, cls.lua_name, module.path))
                names = set()
                for method in cls.methods:
                    if method.lua_name in names:
                        problems.append("%s:%d: %s:%s is listed twice"
                                        % (cls.path, method.line, cls.lua_name, method.lua_name))
                    names.add(method.lua_name)
                    check_method(cls, method, problems)
                    if module.message_style == "tolua":
                        check_tolua_method(cls, method, problems)
                check_additions(cls, names, module.message_style, problems)
                # C variables are the engine registration's: each named once.
                check_table_rows(cls, cls.variables, "variable", "variables", module.message_style, problems)
        check_fields(module, problems)
        function_tables.check_module(module, problems)
        registered = set(known) | set(module.elsewhere)
        for name in module.order:
            cls = described.get(name)
            if cls is None:
                continue
            if cls.base_unregistered:
                check_unregistered_base(cls, registered, described, problems)
            elif cls.base and cls.base not in registered:
                if cls.base in described:
                    problems.append("%s:%d: %s comes before its Lua base %s in the registration order"
                                    % (cls.path, cls.line, cls.lua_name, cls.base))
                else:
                    problems.append("%s:%d: the Lua base %s of %s is described nowhere "
                                    "(a base that no registration declares is marked [unregistered base])"
                                    % (cls.path, cls.line, cls.base, cls.lua_name))
            registered.add(name)
        known.update(described)
    return problems


def check_table_rows(cls, rows, kind, tolua_refusal, message_style, problems, tolua_allows=frozenset()):
    """The rows of an additions or variables table: a tolua-style class has
    none but those named in `tolua_allows`, and none is listed twice.
    Returns where each row is, for the row's own checks."""
    places, names = [], set()
    for row in rows:
        separator = ":" if kind == "addition" else "."
        where = "%s:%d: %s%s%s" % (cls.path, row.line, cls.lua_name, separator, row.lua_name)
        if message_style == "tolua" and row.lua_name not in tolua_allows:
            problems.append("%s: a tolua-style class has no %s" % (where, tolua_refusal))
        if row.lua_name in names:
            problems.append("%s: the %s is listed twice" % (where, kind))
        names.add(row.lua_name)
        places.append(where)
    return places


def check_additions(cls, row_names, message_style, problems):
    """An addition has a binding of its own: one that replaces a row of the
    class table needs a name besides the generated binding's. One that
    writes a hand-written row of the table is that row's binding: same
    name, form and count. A tolua-style class has only such additions
    (through the runtime's tolua-style templates, which speak its
    messages)."""
    hand_written = {m.lua_name: m for m in cls.methods if m.hand_written}
    places = check_table_rows(cls, cls.additions, "addition", "additions but those writing its hand-written rows",
                              message_style, problems, tolua_allows=set(hand_written))
    for addition, where in zip(cls.additions, places):
        row = hand_written.get(addition.lua_name)
        if row is not None:
            if row.binding or addition.binding:
                problems.append("%s: the addition writes its hand-written row, under the generated name: "
                                "drop the binding note" % where)
            if (row.form, row.count) != (addition.form, addition.count):
                problems.append("%s: the addition writes its hand-written row, whose form and count are "
                                "%s %d, not %s %d" % (where, row.form, row.count, addition.form, addition.count))
        elif addition.lua_name in row_names and addition.binding is None:
            problems.append("%s: the addition replaces the generated binding of its table's row: "
                            "name its own in Notes (binding <name>)" % where)


def check_fields(module, problems):
    """The fields tables against the module's additions order: every row is
    a class with a fields table here, every such class has a row, and no
    function is set by two rows."""
    tables = {}
    for group in module.groups:
        if group.name == ADDITIONS_HEADER:
            problems.append("%s: a group may not be called %s: the module's additions take that name"
                            % (group.path, ADDITIONS_HEADER))
        for cls in group.classes + group.fields_elsewhere:
            if cls.fields:
                tables[cls.lua_name] = cls
    for group in module.groups:
        for cls in group.fields_elsewhere:
            if cls.lua_name in module.order:
                problems.append("%s:%d: fields for %s, which this module registers: its fields table follows "
                                "its class's tables" % (cls.path, cls.fields_line, cls.lua_name))
    where = "%s:%d" % (module.path, module.additions_line)
    if module.additions_count is not None and module.additions_count != len(module.additions_order):
        problems.append("%s: the additions order names %d rows but says %d"
                        % (where, len(module.additions_order), module.additions_count))
    for name in module.additions_order:
        if name not in tables:
            problems.append("%s: the additions order names %s, which has no fields table in this module"
                            % (where, name))
    named = {}
    for cls in tables.values():
        if cls.lua_name not in module.additions_order:
            problems.append("%s:%d: the fields of %s are set by no row: add the class to additions-order in %s"
                            % (cls.path, cls.fields_line, cls.lua_name, module.path))
        for field in cls.fields:
            for function in field.functions:
                if function in named:
                    problems.append("%s:%d: %s is named twice (first as %s)"
                                    % (cls.path, field.line, function, named[function]))
                else:
                    named[function] = "%s.%s" % (cls.lua_name, field.lua_name)


def check_unregistered_base(cls, registered, described, problems):
    """A class marked [unregistered base] names a Lua base that no
    registration declares, in this module or an earlier one."""
    if not cls.base:
        problems.append("%s:%d: %s is marked [unregistered base] but names no base"
                        % (cls.path, cls.line, cls.lua_name))
    elif cls.base in registered or cls.base in described:
        problems.append("%s:%d: the Lua base %s of %s is registered: drop the [unregistered base] mark"
                        % (cls.path, cls.line, cls.base, cls.lua_name))


def fail_on(problems):
    if problems:
        raise ConsistencyError("the descriptions disagree with themselves:\n  " + "\n  ".join(problems))
