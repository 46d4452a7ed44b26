"""Reading binding descriptions.

A description file transcribes class tables. It holds, in any order:

    # a comment (also after any line)
    include engine/actions/Action.h      headers the generated code needs

    class cc.Follow : cc.Action  [engine: hand-written]
    | Lua method     | Form   | Argument lists, in trial order        | Result  | Count | Notes |
    |----------------|--------|---------------------------------------|---------|-------|-------|
    | new            | new    | ()                                    | new     | 0     |       |
    | initWithTarget | method | (Node*, const Rect& = Rect::ZERO)     | bool    | 1     |       |
    | removeAll      | method | removeAllChildrenWithCleanup(bool); removeAllChildren() | void | 0 | |

Each row is one Lua method. Its argument lists are grouped by engine
function: one parenthesised parameter list per engine function, separated by
";", in trial order. A function whose name differs from the Lua method's is
written with its name in front of the list. A parameter with "= value" has an
engine default; the function then accepts every count from its required count
up, tried shortest first. A parameter type may end in "[no reader]" or
"[string only]" and a result in "[not pushed]" or "[nil when untyped]" (see
NO_READER below).

The module file (module.bind) of a folder names the module instead:

    module cc
    registration lua_veng_define_classes
    native-prefix lua_veng_
    order 258:
        cc.Ref, cc.RenderState, ...

A module whose classes are not the engine's (the client's own, registered
by a hand-written entry's name) may also say:

    class-namespace global         the C++ namespace of its classes (default:
                                   the engine namespace); "global" for none;
                                   an inner engine namespace ("veng::ui")
                                   holds every class of the order, while
                                   the other engine names stay the engine's
    registered-elsewhere ccui.RichItem RichItem
                                   a Lua class that a hand-written
                                   registration declares, usable as a base,
                                   with the C++ class that signatures name
    include bindings/app/lua_widget_support.h
                                   a header the module registration needs
    before-classes widget_binding::declare_least_scroll_view
                                   a function of the Lua state that the
                                   registration calls in the open module
                                   before declaring its classes
    usertype ScheduleHandlerDelegate
                                   a Lua type name that no class describes,
                                   which the registration declares ahead of
                                   its classes (tolua_usertype), so argument
                                   tests know it
    message-style tolua            the bindings test their arguments the
                                   tolua++ package way and raise "#ferror in
                                   function '<Lua method>'." (default:
                                   engine, the generated bindings' texts)

"module global" registers the classes in the global table instead of a
namespace table. A class of a tolua-style module may carry the option "lua
owned": Lua makes its objects (new, new_local, a call on the class table)
and deletes or collects them.

C++ names of the module's own classes and of the classes registered
elsewhere are written without a namespace in the tables and left as they
stand; every other capitalised name is still the engine's.

Class options, in brackets after the class line: "engine: hand-written" (the
engine class is written by hand in the included headers), "engine: stand-in"
(the default: the generator declares the engine class), "engine class:
veng::ParticleSystem3D" (the C++ class, where it is not the module's
namespace and the plain name; a stand-in is declared in its namespace),
"not ref" (the
engine class does not derive from Ref: objects made by "new" belong to Lua
and are destroyed by its collector), "unregistered base" (the Lua base is a
name no registration declares, "ccs.ProcessBase": the class is declared with
it and inherits nothing), "plain name unrecorded" (the registration records
the class under its run-time type only, so a lookup by the plain C++ name
does not find it), "recorded nowhere" (in neither type-name map: the
class's objects reach Lua only under the name hand-written code gives),
"ownership collector" (Lua's collector deletes the objects as the class's
LuaOwnership allows, binding::tolua_collector). A Notes cell containing
"hand-written"
marks a binding whose lua_CFunction is written by hand under the same name;
a hand-written row's Notes may name its function where it is not the
generated name ("hand-written, binding tolua_Veng_Mgr_getInstance00"); one
containing "binding named after the engine function" names the binding
after the engine function it calls (lua_veng_Cache_getFrameByName for the Lua
method getFrame) instead of after the Lua method.

After a class table, a line "additions" opens the table of the class's
hand-written additions: methods that a hand-written entry installs in the
class table after the registrations (lua_veng_add_manual), each one calling a
template that several rows share, from the header the line names (included by
the group's source only). The generator writes the named binding and its
description; the registration leaves it out.

    additions bindings/manual/lua_veng_blend_setters.h
    | Lua method   | Form        | Through                                           | Count | Notes |
    |--------------|-------------|---------------------------------------------------|-------|-------|
    | setBlendFunc | method      | blend_setters::set_factors<lua_veng_Sprite_setBlendFunc> | 1 | binding lua_veng_Sprite_setBlendFunc_factors |
    | create       | hand-written | event_listeners::create                          | 0     |       |

Form is the message form of the binding's description: new, method, static,
static*, hand-written (the count message without a blank around its line
break), or an older class's count message that names the method and the
class: method of class ("'setDelegate' function of TableView wrong number
...") or method of class has ("... has wrong number ..."). Through names the template; the binding calls it with the engine
class as its first template argument, then those written, and with the Lua
state and the description: `blend_setters::set_factors<veng::Sprite,
lua_veng_Sprite_setBlendFunc>(L, b)`. The binding is named
`<native prefix><Class>_<Lua method>` (a new row's as a generated
constructor's), or as a Notes entry "binding <name>" says. Its messages name
"<Lua class>:<Lua method>", or what a Notes entry "message name <text>" gives
in place of the method (the text some older messages carry).

After a class's tables (its class table, and its additions table if any), a
line "fields" opens the table of the hand-written functions that the
module's additions entry sets into the class table ("fields for cc.X" opens
one for a class that an earlier module registers, whose table this module's
entry extends):

    fields
    | Lua name     | Kind      | Function                                           | Notes |
    |--------------|-----------|----------------------------------------------------|-------|
    | setBlendFunc | method    | lua_veng_Sprite_setBlendFunc_factors               |       |
    | rect         | variable  | lua_veng_PolygonInfo_getRect, lua_veng_PolygonInfo_setRect |
    | .collector   | collector | lua_veng_PolygonInfo_collect                       |       |

Kind is method (the function under its Lua name), variable (a getter and an
optional setter, in the class's ".get" and ".set" tables) or collector
(named ".collector"). A method whose Notes contain "on the class" is called
on the class table (a constructor or another static) and takes no object as
self; the generator registers it as any method, and the binding sweep does
not expect it to refuse an object of another class. The rows keep their order; a Lua name may come twice
(the later one replaces the earlier). The module file names the entry and
the order of its rows (additions-entry, additions-rows, additions-order;
see ADDITIONS_KEYS); the generator writes the tables, a function
<native prefix><Class>_add_methods per class, the rows and the entry into
the module registration, and declares them with the functions the fields
name in the module's additions.h.

A class whose registration gives it C variables (obj.name read and assigned
through functions) follows its class table with a variables table; the line
may name the header of the functions' templates (included by the group's
source only):

    variables bindings/manual/lua_veng_3d_bound_templates.h
    | Lua name | Getter                                 | Setter                                 |
    |----------|----------------------------------------|----------------------------------------|
    | _min     | bounds::vec3_getter<&veng::AABB::_min> | bounds::vec3_setter<&veng::AABB::_min> |
    | status   | xhr_properties::getStatus              |                                        |

Getter and Setter name lua_CFunctions: a name without template arguments
(lua_veng_Box_status, xhr_properties::getStatus) is a function written by
hand, which the group header declares in its namespace; one with template
arguments is used as written. An empty setter makes the variable
read-only. The registration declares the variables in their order before
the methods, as tolua_variable does, so the class's metatables are those of
a class with C variables.

A row of the class table may be hand-written where the generator writes no
binding: a constructor ("new") whose body is written by hand, or a row that
an additions row of the same Lua method writes through its template. The
registration lists such a row in its place, under the generated name.

A line "functions <table>" opens the rows of a plain function table, one that
is no class ("gl", "cc.DrawPrimitives"): see function_tables.py.
"""

import os
import re

import function_tables


class DescriptionError(Exception):
    def __init__(self, path, line, message):
        super().__init__("%s:%d: %s" % (path, line, message))


# Markers for the types that the frame cannot convert: a parameter that no
# reader takes ("GLContextAttrs& [no reader]": a list holding one never
# fits, so the engine function is never called through it) and a result
# that nothing pushes ("GLContextAttrs [not pushed]": the engine function is
# called and its value dropped; the binding's one result is then whatever is
# on top of the stack, its last argument). The marker is not part of the
# engine type, which the stand-ins declare as written.
NO_READER = "[no reader]"
NOT_PUSHED = "[not pushed]"
# A text parameter that a number does not fit ("const std::string& [string
# only]"): a number is not read as its text, so the row's next list that
# takes a number gets it (an audio id where a profile name comes first).
STRING_ONLY = "[string only]"
STRING_TYPES = ("std::string", "const std::string&", "std::string&")
# A Value result that has no type (or is a byte) gives nil instead of
# nothing, so the binding never hands back its own last argument
# ("Value [nil when untyped]", for a property that is missing).
NIL_WHEN_UNTYPED = "[nil when untyped]"
NAMED_AFTER_FUNCTION = "binding named after the engine function"
BINDING_NOTE_RE = re.compile(r"\bbinding\s+(?!named after\b)([A-Za-z_]\w*)")
# An addition whose messages name the method otherwise than its row
# ("message name getUniform:getUniform" gives "cc.GLProgram:getUniform:getUniform").
MESSAGE_NAME_NOTE_RE = re.compile(r"\bmessage name\s+([A-Za-z_][\w:]*)")
UNREGISTERED_BASE = "unregistered base"
UNNAMED = "plain name unrecorded"
RECORDED_NOWHERE = "recorded nowhere"
OWNERSHIP_COLLECTOR = "ownership collector"


def take_marker(text, marker):
    """(text without the marker, whether it was there)."""
    if text.endswith(marker):
        return text[:-len(marker)].strip(), True
    return text, False


class Param:
    def __init__(self, ctype, default):
        self.ctype, self.unread = take_marker(ctype, NO_READER)  # as written: "const Rect&"
        self.ctype, self.string_only = take_marker(self.ctype, STRING_ONLY)
        self.default = default      # as written, or None


class EngineFunction:
    def __init__(self, name, params):
        self.name = name
        self.params = params

    def required(self):
        return sum(1 for p in self.params if p.default is None)

    def counts(self):
        return range(self.required(), len(self.params) + 1)


class Method:
    FORMS = ("new", "method", "static", "static*")

    def __init__(self, lua_name, form, functions, result, count, notes, line):
        self.lua_name = lua_name
        self.form = form
        self.functions = functions
        self.result, self.unpushed = take_marker(result, NOT_PUSHED)
        self.result, self.nil_when_untyped = take_marker(self.result, NIL_WHEN_UNTYPED)
        self.count = count
        self.notes = notes
        self.line = line
        self.hand_written = "hand-written" in notes
        # A hand-written row may name its lua_CFunction ("binding
        # tolua_Veng_ScriptHandlerMgr_getInstance00") where it is not the
        # generated name.
        m = BINDING_NOTE_RE.search(notes)
        self.binding = m.group(1) if m else None
        # The binding's own name follows the engine function it calls (its
        # last one) instead of the Lua method.
        self.named_after_engine = NAMED_AFTER_FUNCTION in notes

    def lists(self):
        """(function, count) pairs in trial order."""
        for fn in self.functions:
            for n in fn.counts():
                yield fn, n

    def expected_count(self):
        """The count named by the wrong-count message."""
        return self.functions[-1].required()


class Addition:
    """A hand-written addition's row: a binding calling a shared template."""

    FORMS = ("new", "method", "static", "static*", "hand-written", "method of class", "method of class has")

    def __init__(self, lua_name, form, through, count, notes, line):
        self.lua_name = lua_name
        self.form = form
        self.through = through
        self.count = count
        self.notes = notes
        self.line = line
        m = BINDING_NOTE_RE.search(notes)
        self.binding = m.group(1) if m else None
        m = MESSAGE_NAME_NOTE_RE.search(notes)
        self.message_name = m.group(1) if m else None

    def call(self, cpp_class):
        """The template call with the engine class put first among its
        template arguments."""
        name, bracket, rest = self.through.partition("<")
        if not bracket:
            return "%s<%s>(L, b)" % (name, cpp_class)
        return "%s<%s, %s(L, b)" % (name, cpp_class, rest)


class Variable:
    """A row of a class's variables table: a C variable of the class table,
    read through the getter and assigned through the setter (None:
    read-only)."""

    def __init__(self, lua_name, getter, setter, line):
        self.lua_name = lua_name
        self.getter = getter
        self.setter = setter
        self.line = line

    def declared_by_hand(self):
        """The functions written by hand, named without template arguments,
        which the group header declares."""
        return [f for f in (self.getter, self.setter) if f and QUALIFIED_RE.match(f)]


class Field:
    """A row of a class's fields table: a hand-written lua_CFunction (two for
    a variable) that the module's additions entry sets into the class table."""

    KINDS = ("method", "variable", "collector")
    COLLECTOR_NAME = ".collector"

    def __init__(self, lua_name, kind, functions, notes, line):
        self.lua_name = lua_name
        self.kind = kind
        self.functions = functions      # [function], or [getter] / [getter, setter] for a variable
        self.notes = notes
        self.line = line


THROUGH_RE = re.compile(r"^[A-Za-z_][\w:]*(<.*>)?$")


class Class:
    def __init__(self, lua_name, base, options, path, line):
        self.lua_name = lua_name
        self.base = base or ""
        self.path = path
        self.line = line
        self.methods = []
        self.additions = []
        self.fields = []                # the hand-written fields the additions entry sets
        self.variables = []             # C variables the registration declares
        self.fields_line = None
        self.hand_written_engine = False
        self.is_ref = True
        self.lua_owned = False
        self.cpp_name = None
        # The Lua base is a name no registration declares ("ccs.ProcessBase"):
        # the class is declared with it and inherits nothing.
        self.base_unregistered = False
        # Found by its run-time type only: the registration leaves the plain
        # name out of the type-name maps.
        self.plain_name_unrecorded = False
        # In neither type-name map: its objects reach Lua only under the
        # class the hand-written code names.
        self.recorded_nowhere = False
        # Lua's collector deletes the objects as their LuaOwnership allows.
        self.ownership_collector = False
        for opt in options:
            if opt == "engine: hand-written":
                self.hand_written_engine = True
            elif opt == "engine: stand-in":
                self.hand_written_engine = False
            elif opt == "not ref":
                self.is_ref = False
            elif opt == "lua owned":
                self.lua_owned = True
            elif opt == UNREGISTERED_BASE:
                self.base_unregistered = True
            elif opt == UNNAMED:
                self.plain_name_unrecorded = True
            elif opt == RECORDED_NOWHERE:
                self.recorded_nowhere = True
            elif opt == OWNERSHIP_COLLECTOR:
                self.ownership_collector = True
            elif opt.startswith("engine class:"):
                self.cpp_name = opt.split(":", 1)[1].strip()
            else:
                raise DescriptionError(path, line, "unknown class option [%s]" % opt)
        # Named on the class line ("engine class: veng::ParticleSystem3D"):
        # the class keeps it in a module whose classes live in an inner
        # namespace.
        self.cpp_name_given = self.cpp_name is not None

    @property
    def plain_name(self):
        return self.lua_name.split(".")[-1]


class Group:
    """One description file: a group of classes generated into one C++ file."""

    def __init__(self, path, module_dir):
        self.path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.module_dir = module_dir
        self.includes = []
        self.source_includes = []   # the headers of the additions' templates
        self.fields_elsewhere = []  # classes of "fields for": registered by another module
        self.classes = []


class Module:
    def __init__(self, path):
        self.path = path
        self.name = None
        self.registration = None
        self.native_prefix = "lua_veng_"
        self.engine_namespace = "veng"
        self.class_namespace = None     # None: the engine namespace; "": the global one
        self.elsewhere = {}             # Lua class -> C++ class (or None), declared by hand
        self.includes = []
        self.before_classes = []
        self.usertypes = []             # Lua type names declared ahead of the classes
        self.message_style = "engine"
        self.order = []
        self.order_count = None
        self.order_line = 0
        self.groups = []
        self.word = None                # "studio": names the bindings, registration and entry
        self.renamed_after_engine = False
        self.entry = None               # (entry function, [calls in order], line) or None
        # The hand-written fields: the entry that sets them, class by class
        # in this order (a class may come more than once), and the function
        # that lists those rows, if any.
        self.additions_entry = None
        self.additions_rows = None
        self.additions_order = []
        self.additions_count = None
        self.additions_line = 0


    def classes_namespace(self):
        return self.engine_namespace if self.class_namespace is None else self.class_namespace

    def own_names(self):
        """C++ class names the tables write as they stand: the module's own
        classes outside any namespace and the classes registered elsewhere."""
        names = {cpp for cpp in self.elsewhere.values() if cpp}
        for group in self.groups:
            for cls in group.classes:
                if cls.cpp_name and "::" not in cls.cpp_name:
                    names.add(cls.cpp_name)
        inner = self.inner_namespace_names()
        if inner:
            return {**{name: name for name in names}, **inner}
        return frozenset(names)

    def inner_namespace_names(self):
        """{name as the tables write it: C++ name} for a module whose classes
        live in an inner engine namespace ("class-namespace veng::ui"). Every
        class of its registration order, described yet or not, is declared
        there, so its tables write `Widget*` for veng::ui::Widget while the
        other engine names (`Size`, `Touch*`) stay in the engine namespace."""
        ns = self.class_namespace
        if not ns or ns == self.engine_namespace:
            return {}
        given = {cls.lua_name: cls.cpp_name for group in self.groups for cls in group.classes
                 if cls.cpp_name_given}
        names = {}
        for lua_name in self.order:
            plain = lua_name.split(".")[-1]
            names[plain] = given.get(lua_name, "%s::%s" % (ns, plain))
        return names


def split_top(text, sep):
    """Splits at `sep` outside (), <> and quotes."""
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "(<":
            depth += 1
        elif ch in ")>":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return [p.strip() for p in parts]


FUNCTION_RE = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)?\s*\((.*)\)$", re.S)


def parse_functions(cell, default_name, path, line):
    functions = []
    for text in split_top(cell, ";"):
        m = FUNCTION_RE.match(text)
        if not m:
            raise DescriptionError(path, line, "argument list %r is not of the form name(T, ...) or (T, ...)" % text)
        name = m.group(1) or default_name
        params = []
        inner = m.group(2).strip()
        if inner:
            for p in split_top(inner, ","):
                if not p:
                    raise DescriptionError(path, line, "empty parameter in %r" % text)
                ctype, _, default = p.partition("=")
                param = Param(ctype.strip(), default.strip() or None)
                if param.string_only and param.ctype not in STRING_TYPES:
                    raise DescriptionError(path, line, "%s: only a std::string parameter is %s, not %r"
                                           % (name, STRING_ONLY, param.ctype))
                params.append(param)
        seen_default = False
        for p in params:
            if p.default is not None:
                seen_default = True
            elif seen_default:
                raise DescriptionError(path, line, "%s: a parameter without default follows one with a default" % name)
        functions.append(EngineFunction(name, params))
    return functions


def table_cells(line):
    body = line.strip()
    if not body.endswith("|"):
        body += "|"
    return [c.strip() for c in split_cells(body[1:-1])]


def split_cells(body):
    # "|" never appears inside a C++ type, so a plain split suffices.
    return body.split("|")


def strip_comment(line):
    i = line.find("#")
    return line if i < 0 else line[:i]


def parse_addition(cells, path, number):
    if len(cells) not in (4, 5):
        raise DescriptionError(path, number, "an addition row has 4 or 5 cells, found %d" % len(cells))
    lua_name, form, through, count = cells[:4]
    notes = cells[4] if len(cells) == 5 else ""
    if form not in Addition.FORMS:
        raise DescriptionError(path, number, "form %r is none of %s" % (form, ", ".join(Addition.FORMS)))
    if not THROUGH_RE.match(through):
        raise DescriptionError(path, number, "through %r is not a template name, with or without arguments"
                               % through)
    try:
        count_value = int(count)
    except ValueError:
        raise DescriptionError(path, number, "count %r is not a number" % count)
    return Addition(lua_name, form, through, count_value, notes, number)


IDENT_RE = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


VARIABLE_FUNCTION_RE = re.compile(r"^[A-Za-z_][\w:]*(<.*>)?(::[A-Za-z_]\w*)?$")


def parse_variable(cells, path, number):
    if len(cells) != 3:
        raise DescriptionError(path, number, "a variables row has 3 cells, found %d" % len(cells))
    lua_name, getter, setter = cells
    if not IDENT_RE.match(lua_name):
        raise DescriptionError(path, number, "variable name %r is no Lua name" % lua_name)
    for function in (getter, setter):
        if function and not VARIABLE_FUNCTION_RE.match(function):
            raise DescriptionError(path, number, "%r names no C function" % function)
    if not getter:
        raise DescriptionError(path, number, "the variable %s has no getter" % lua_name)
    return Variable(lua_name, getter, setter or None, number)


def parse_field(cells, path, number):
    if len(cells) not in (3, 4):
        raise DescriptionError(path, number, "a fields row has 3 or 4 cells, found %d" % len(cells))
    lua_name, kind, functions = cells[:3]
    notes = cells[3] if len(cells) == 4 else ""
    if kind not in Field.KINDS:
        raise DescriptionError(path, number, "kind %r is none of %s" % (kind, ", ".join(Field.KINDS)))
    names = [f.strip() for f in functions.split(",")]
    if not all(IDENT_RE.match(n) for n in names):
        raise DescriptionError(path, number, "functions %r are not C function names separated by commas"
                               % functions)
    wanted = {"method": (1,), "variable": (1, 2), "collector": (1,)}[kind]
    if len(names) not in wanted:
        raise DescriptionError(path, number, "a %s names %s function%s"
                               % (kind, " or ".join(str(n) for n in wanted), "" if wanted == (1,) else "s"))
    if (kind == "collector") != (lua_name == Field.COLLECTOR_NAME):
        raise DescriptionError(path, number, "the collector, and only it, is named %s" % Field.COLLECTOR_NAME)
    return Field(lua_name, kind, names, notes, number)


CLASS_RE = re.compile(r"^class\s+([A-Za-z_][\w.]*)\s*(?::\s*([A-Za-z_][\w.]*))?\s*((?:\[[^\]]*\]\s*)*)$")


def parse_group(path, module_dir):
    group = Group(path, module_dir)
    current = None
    table = None        # the table the rows belong to: "methods", "additions" or "fields"
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, raw in enumerate(lines, 1):
        line = strip_comment(raw).rstrip()
        if not line.strip():
            continue
        stripped = line.strip()
        if stripped.startswith("|"):
            if table == function_tables.OPENING:
                function_tables.add_row(group, stripped, path, number)
                continue
            if current is None:
                raise DescriptionError(path, number, "table row outside a class")
            cells = table_cells(stripped)
            if cells[0] in ("Lua method", "Lua name") or set(cells[0]) <= set("-: "):
                continue
            if table == "additions":
                current.additions.append(parse_addition(cells, path, number))
                continue
            if table == "fields":
                current.fields.append(parse_field(cells, path, number))
                continue
            if table == "variables":
                current.variables.append(parse_variable(cells, path, number))
                continue
            if len(cells) not in (5, 6):
                raise DescriptionError(path, number, "a row has 5 or 6 cells, found %d" % len(cells))
            lua_name, form, lists, result, count = cells[:5]
            notes = cells[5] if len(cells) == 6 else ""
            if form not in Method.FORMS:
                raise DescriptionError(path, number, "form %r is none of %s" % (form, ", ".join(Method.FORMS)))
            try:
                count_value = int(count)
            except ValueError:
                raise DescriptionError(path, number, "count %r is not a number" % count)
            functions = parse_functions(lists, lua_name, path, number)
            current.methods.append(Method(lua_name, form, functions, result, count_value, notes, number))
        elif stripped.startswith("include "):
            group.includes.append(stripped.split(None, 1)[1].strip())
        elif stripped.startswith("class "):
            m = CLASS_RE.match(stripped)
            if not m:
                raise DescriptionError(path, number, "class line must read: class ns.Name [: ns.Base] [options]")
            options = [o.strip() for o in re.findall(r"\[([^\]]*)\]", m.group(3) or "")]
            flat = []
            for o in options:
                flat.extend(x.strip() for x in o.split(",") if x.strip())
            current = Class(m.group(1), m.group(2), flat, path, number)
            group.classes.append(current)
            table = "methods"
        elif stripped.split()[0] == "additions":
            words = stripped.split()
            if current is None or table not in ("methods", "variables"):
                raise DescriptionError(path, number, "an additions table follows its class's table")
            if len(words) != 2:
                raise DescriptionError(path, number, "additions names the header of their templates")
            if words[1] not in group.source_includes:
                group.source_includes.append(words[1])
            table = "additions"
        elif stripped.split()[0] == "variables":
            words = stripped.split()
            if current is None or table != "methods" or current not in group.classes:
                raise DescriptionError(path, number, "a variables table follows its class's table")
            if len(words) > 2:
                raise DescriptionError(path, number, "variables names at most the header of their templates")
            if len(words) == 2 and words[1] not in group.source_includes:
                group.source_includes.append(words[1])
            table = "variables"
        elif stripped == "fields":
            if current is None or table == "fields":
                raise DescriptionError(path, number, "a fields table follows its class's tables")
            current.fields_line = number
            table = "fields"
        elif stripped.split()[0] == "fields":
            words = stripped.split()
            if len(words) != 3 or words[1] != "for":
                raise DescriptionError(path, number, "fields for names one class: fields for <Lua class>")
            # A class that an earlier module registers, whose table this
            # module's entry extends.
            current = Class(words[2], None, [], path, number)
            current.fields_line = number
            group.fields_elsewhere.append(current)
            table = "fields"
        elif function_tables.opens_table(stripped):
            current, table = None, function_tables.open_table(group, stripped, path, number)
        else:
            raise DescriptionError(path, number, "unrecognised line: %s" % stripped)
    return group


MODULE_KEYS = ("module", "registration", "native-prefix", "engine-namespace", "class-namespace",
               "registered-elsewhere", "include", "before-classes", "message-style", "usertype")
MESSAGE_STYLES = ("engine", "tolua")

# The keys of the editor and optional modules, whose functions carry a module
# word after the prefix ("lua_veng_studio_Frame_setTween"):
#     word studio                      native-prefix lua_veng_studio_ and
#                                      registration lua_veng_studio_define_classes,
#                                      unless the file names them itself
#     renamed-bindings engine-function a row that calls an engine function of
#                                      another name is named after it, in the
#                                      native function and both messages
#     entry lua_veng_studio_open: lua_veng_studio_define_classes, lua_veng_studio_add_manual
#                                      the module entry: while "_G" is a
#                                      table it makes these calls, in order
WORD_MODULE_KEYS = ("word", "renamed-bindings", "entry")

# The keys of a module whose classes receive hand-written fields (the
# "fields" tables of its groups):
#     additions-entry lua_veng_add_manual   the function that sets them, row
#                                           by row, into the class tables
#     additions-rows manual::rows           a function that lists those rows
#                                           (optional)
#     additions-order 54: cc.Node, ...      the rows: a class whose fields are
#                                           set, in order (one may come twice)
ADDITIONS_KEYS = ("additions-entry", "additions-rows", "additions-order")
QUALIFIED_RE = re.compile(r"^[A-Za-z_]\w*(::[A-Za-z_]\w*)*$")


def parse_word_module_key(module, key, value, path, number):
    if key == "word":
        if not re.match(r"^[a-z0-9]+$", value):
            raise DescriptionError(path, number, "a module word is lower-case letters and digits")
        module.word = value
    elif key == "renamed-bindings":
        if value not in ("engine-function", "lua-method"):
            raise DescriptionError(path, number, "renamed-bindings is engine-function or lua-method")
        module.renamed_after_engine = value == "engine-function"
    else:
        name, colon, calls = value.partition(":")
        names = [c.strip() for c in calls.split(",") if c.strip()]
        ident = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
        if not colon or not ident.match(name.strip()) or not names or not all(ident.match(c) for c in names):
            raise DescriptionError(path, number, "entry reads: entry <function>: <call>, <call>, ...")
        module.entry = (name.strip(), names, number)


def apply_module_word(module):
    """Fills what the module word names unless the file names it itself."""
    if not module.word:
        return
    if module.native_prefix == "lua_veng_":
        module.native_prefix = "lua_veng_%s_" % module.word
    if not module.registration:
        module.registration = "lua_veng_%s_define_classes" % module.word


def counted_list(value, path, number, form):
    """(count, names) of "<count>: a, b, ..." (the names may go on over the
    following lines)."""
    m = re.match(r"^(\d+)\s*:\s*(.*)$", value)
    if not m:
        raise DescriptionError(path, number, form)
    return int(m.group(1)), [x.strip() for x in m.group(2).split(",") if x.strip()]


def parse_module(path):
    module = Module(path)
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    in_order = None     # the list that continuation lines extend
    keys = re.compile(r"^(%s)\b" % "|".join(MODULE_KEYS + WORD_MODULE_KEYS + ADDITIONS_KEYS))
    for number, raw in enumerate(lines, 1):
        line = strip_comment(raw).strip()
        if not line:
            continue
        if in_order is not None and not keys.match(line):
            in_order.extend(x.strip() for x in line.split(",") if x.strip())
            continue
        in_order = None
        key, _, value = line.partition(" ")
        value = value.strip()
        if key == "module":
            module.name = value
        elif key == "registration":
            module.registration = value
        elif key == "native-prefix":
            module.native_prefix = value
        elif key == "engine-namespace":
            module.engine_namespace = value
        elif key == "class-namespace":
            module.class_namespace = "" if value == "global" else value
        elif key == "registered-elsewhere":
            words = value.split()
            if len(words) not in (1, 2):
                raise DescriptionError(path, number, "registered-elsewhere reads: <Lua class> [<C++ class>]")
            module.elsewhere[words[0]] = words[1] if len(words) == 2 else None
        elif key == "include":
            module.includes.append(value)
        elif key == "before-classes":
            module.before_classes.append(value)
        elif key == "usertype":
            if not re.match(r"^[A-Za-z_][\w.]*$", value):
                raise DescriptionError(path, number, "usertype names one Lua type")
            module.usertypes.append(value)
        elif key == "message-style":
            if value not in MESSAGE_STYLES:
                raise DescriptionError(path, number, "message-style is one of %s" % ", ".join(MESSAGE_STYLES))
            module.message_style = value
        elif key in WORD_MODULE_KEYS:
            parse_word_module_key(module, key, value, path, number)
        elif key == "order":
            module.order_count, names = counted_list(value, path, number,
                                                     "order line must read: order <count>: a, b, ...")
            module.order_line = number
            module.order.extend(names)
            in_order = module.order
        elif key in ("additions-entry", "additions-rows"):
            if not QUALIFIED_RE.match(value) or (key == "additions-entry" and "::" in value):
                raise DescriptionError(path, number, "%s names a function" % key)
            if key == "additions-entry":
                module.additions_entry = value
            else:
                module.additions_rows = value
        elif key == "additions-order":
            module.additions_count, names = counted_list(
                value, path, number, "additions-order reads: additions-order <count>: a, b, ...")
            module.additions_line = number
            module.additions_order.extend(names)
            in_order = module.additions_order
        else:
            raise DescriptionError(path, number, "unrecognised line: %s" % line)
    apply_module_word(module)
    if bool(module.additions_entry) != bool(module.additions_order) or (module.additions_rows
                                                                         and not module.additions_entry):
        raise DescriptionError(path, module.additions_line or 1,
                               "additions-entry and additions-order come together (additions-rows with them)")
    if not module.name or not module.registration:
        raise DescriptionError(path, 1, "a module file names its module and its registration function")
    return module


STARTUP_FILE = "modules.bind"


def startup_order(root):
    """The module folders of `root` in the order the program starts them, as
    its modules.bind lists them ("startup-order core, experimental, ..."),
    with the file's path and the line; None when there is no such file."""
    path = os.path.join(root, STARTUP_FILE)
    if not os.path.exists(path):
        return None
    folders, line_of, in_list = [], 0, False
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, raw in enumerate(lines, 1):
        line = strip_comment(raw).strip()
        if not line:
            continue
        if line.startswith("startup-order ") or line == "startup-order":
            line_of, in_list = number, True
            line = line[len("startup-order"):]
        elif not in_list:
            raise DescriptionError(path, number, "unrecognised line: %s" % line)
        folders.extend(x.strip() for x in line.split(",") if x.strip())
    return path, folders, line_of


def order_by_startup(root, modules):
    """Modules in start-up order: a class may name a base of an earlier
    module, so they are checked and generated in the order they register.
    Without a modules.bind the folders stay in alphabetical order."""
    listed = startup_order(root)
    if listed is None:
        return modules
    path, folders, line = listed
    by_folder = {m.rel_dir: m for m in modules}
    for module in modules:
        if module.rel_dir not in folders:
            raise DescriptionError(path, line, "module folder %s is not in the start-up order" % module.rel_dir)
    return [by_folder[f] for f in folders if f in by_folder]


def load_tree(root):
    """Every module folder under root: [Module] with their groups, in
    start-up order."""
    modules = []
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        if "module.bind" not in filenames:
            continue
        module = parse_module(os.path.join(dirpath, "module.bind"))
        module.dir = dirpath
        module.rel_dir = os.path.relpath(dirpath, root)
        for name in sorted(filenames):
            if name.endswith(".bind") and name != "module.bind":
                module.groups.append(parse_group(os.path.join(dirpath, name), dirpath))
        modules.append(module)
    return order_by_startup(root, modules)
