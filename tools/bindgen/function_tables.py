"""A module's plain function tables: Lua names bound to C functions.

A group file may hold, beside its classes, the functions of a table that is
no class (a global table such as "gl", or a table inside one, such as
"cc.DrawPrimitives"). A line "functions <table>" opens it, optionally naming
the header of the templates its rows instantiate (the group's source
includes it):

    functions gl bindings/manual/lua_veng_gl_support.h
    | Lua name      | Function                           | Upvalue         |
    |---------------|------------------------------------|-----------------|
    | bufferData    | gl_module::bufferData              |                 |
    | activeTexture | gl_module::direct<glActiveTexture> | glActiveTexture |

Function is a C function written by hand, which the group header declares
in its namespace, if it names one (so its definition is checked against
that declaration), or a template instantiation (anything with "<"),
declared by the named header. Upvalue, optional, is a
text the function gets as its one upvalue (the row's Lua value is then a
closure over it): the direct GL wrappers take the name of their OpenGL
function, which their messages give, from it.

The group source defines one function per table,
<native prefix>register_<table with "." as "_"> (lua_veng_gl_register_gl),
that sets the rows, in the order written, into the table at that path from
the global table, making the tables on the way that are missing
(binding::register_functions). The path "_G" names the global table itself:
its rows become globals ("mat4_multiply"), set by
<native prefix>register_<file name> (lua_veng_register_math_globals),
whatever a script has put in the field _G. The module registration calls them after its
classes, in the order the groups describe them (groups in file-name order,
tables in the order of their file). A table described twice in a module,
one without rows, a name listed twice in a table and a table in a "module
global" (whose classes declare themselves) stop the build.
"""

import os
import re

# Imported whole, not by name: description imports this module before it
# defines what is used here.
import description

OPENING = "functions"
GLOBALS = "_G"
TABLE_RE = re.compile(r"^[A-Za-z_]\w*(\.[A-Za-z_]\w*)*$")
LUA_NAME_RE = re.compile(r"^[A-Za-z_]\w*$")
C_NAME_RE = re.compile(r"^[A-Za-z_]\w*(::[A-Za-z_]\w*)*$")
INSTANTIATION_RE = re.compile(r"^[A-Za-z_][\w:]*<.+>$")
UPVALUE_RE = re.compile(r"^[^\"\\]*$")


class FunctionRow:
    def __init__(self, lua_name, function, upvalue, line):
        self.lua_name = lua_name
        self.function = function
        self.upvalue = upvalue      # None: a plain C function
        self.line = line

    @property
    def hand_written(self):
        """A C function the group header declares (not a template's)."""
        return "<" not in self.function


class FunctionTable:
    def __init__(self, path, header, file, line):
        self.path = path            # "gl", "cc.DrawPrimitives"
        self.header = header        # the templates' header, or None
        self.file = file
        self.line = line
        self.rows = []


def tables_of(group):
    return getattr(group, "function_tables", [])


def opens_table(stripped):
    return stripped.split()[0] == OPENING


def open_table(group, stripped, path, number):
    """Reads the line "functions <table> [<header>]" and starts its table;
    returns the parser's name for the rows that follow."""
    words = stripped.split()
    if len(words) not in (2, 3) or not TABLE_RE.match(words[1]):
        raise description.DescriptionError(path, number, "functions reads: functions <table> [<header of the templates>]")
    table = FunctionTable(words[1], words[2] if len(words) == 3 else None, path, number)
    if table.header and table.header not in group.source_includes:
        group.source_includes.append(table.header)
    group.function_tables = tables_of(group) + [table]
    return OPENING


def add_row(group, stripped, path, number):
    """Reads one row of the table opened last (headers and rules pass)."""
    cells = description.table_cells(stripped)
    if cells[0] == "Lua name" or set(cells[0]) <= set("-: "):
        return
    table = tables_of(group)[-1]
    if len(cells) not in (2, 3):
        raise description.DescriptionError(path, number, "a functions row has 2 or 3 cells, found %d" % len(cells))
    lua_name, function = cells[:2]
    upvalue = cells[2] if len(cells) == 3 and cells[2] else None
    if not LUA_NAME_RE.match(lua_name):
        raise description.DescriptionError(path, number, "Lua name %r is not a name" % lua_name)
    if not (C_NAME_RE.match(function) or INSTANTIATION_RE.match(function)):
        raise description.DescriptionError(path, number, "function %r is neither a C function name nor a template "
                                             "instantiation" % function)
    if upvalue is not None and not UPVALUE_RE.match(upvalue):
        raise description.DescriptionError(path, number, "upvalue %r holds a quote or a backslash" % upvalue)
    if any(row.lua_name == lua_name for row in table.rows):
        raise description.DescriptionError(path, number, "%s.%s is listed twice" % (table.path, lua_name))
    table.rows.append(FunctionRow(lua_name, function, upvalue, number))


def check_module(module, problems):
    """Each table is described once in the module and has rows."""
    seen = {}
    for group in module.groups:
        for table in tables_of(group):
            if module.name == "global":
                problems.append("%s:%d: the classes of module global declare themselves; a function table "
                                "belongs to a module's registration" % (table.file, table.line))
            if table.path in seen:
                problems.append("%s:%d: the functions of %s are described twice (first at %s)"
                                % (table.file, table.line, table.path, seen[table.path]))
            seen[table.path] = "%s:%d" % (table.file, table.line)
            if not table.rows:
                problems.append("%s:%d: the functions of %s have no row" % (table.file, table.line, table.path))


def register_name(module, table):
    # Two modules may share a prefix: globals are named after their file.
    if table.path == GLOBALS:
        name = os.path.splitext(os.path.basename(table.file))[0]
    else:
        name = table.path.replace(".", "_")
    return "%sregister_%s" % (module.native_prefix, name)


def declarations(module, group):
    """The group header's lines: each table's registration, then every
    hand-written function its rows name."""
    out = []
    declared = set()
    for table in tables_of(group):
        out.append("void %s(lua_State* L);  // the functions of %s" % (register_name(module, table), table.path))
        for row in table.rows:
            if row.hand_written and row.function not in declared:
                declared.add(row.function)
                out.append(declaration(row.function))
    return out


def declaration(function):
    """A hand-written function's declaration, in its namespace if it names one."""
    namespace, _, name = function.rpartition("::")
    line = "int %s(lua_State* L);" % name
    return "namespace %s { %s }  // hand-written" % (namespace, line) if namespace else line + "  // hand-written"


def definitions(module, group):
    """The group source's lines: one registration per table, its rows in order."""
    out = []
    for table in tables_of(group):
        out += ["// the functions of %s" % table.path,
                "void %s(lua_State* L)" % register_name(module, table), "{",
                "    static const binding::ModuleFunction functions[] = {"]
        for row in table.rows:
            upvalue = '"%s"' % row.upvalue if row.upvalue is not None else "nullptr"
            out.append('        {"%s", %s, %s},' % (row.lua_name, row.function, upvalue))
        out += ["        {nullptr, nullptr, nullptr}};",
                '    binding::register_functions(L, "%s", functions);' % table.path, "}", ""]
    return out


def registrations(module):
    """The module registration's calls, after its classes."""
    return ["    %s(L);" % register_name(module, table) for group in module.groups for table in tables_of(group)]
