"""C++ for the bindings, class registrations and module registrations.

Every binding is a few lines calling the runtime's templates
(runtime/BindingFrame.h): one `c.list<...>(...)` per argument list
in trial order, each calling its engine function.
"""

from cpp_types import TOLUA_ARGUMENTS, qualify, tolua_result_pusher
import function_tables
from emit_standins import HEADER_NOTE, forward_declaration, is_nested_class, standins_of

FORMS = {"new": "binding::Form::New", "method": "binding::Form::Method", "static": "binding::Form::Static",
         "static*": "binding::Form::StaticOverloaded", "hand-written": "binding::Form::HandWritten",
         "method of class": "binding::Form::MethodOfClass", "method of class has": "binding::Form::MethodOfClassHas"}


def named_after_engine_function(module, method):
    """Whether the binding takes the name of the engine function it calls:
    marked on the row, or in a module whose renamed rows all do."""
    if method.named_after_engine:
        return True
    return getattr(module, "renamed_after_engine", False) and method.functions[-1].name != method.lua_name


def native_name(module, cls, method):
    if method.binding:
        return method.binding
    if method.form == "new":
        tail = "constructor"
    elif named_after_engine_function(module, method):
        tail = method.functions[-1].name
    else:
        tail = method.lua_name
    return "%s%s_%s" % (module.native_prefix, cls.plain_name, tail)


def addition_message_name(module, cls, addition):
    """The name the addition's messages give: the row's binding name (a
    constructor's, as a generated one's, ends in "constructor")."""
    tail = "constructor" if addition.form == "new" else addition.lua_name
    return "%s%s_%s" % (module.native_prefix, cls.plain_name, tail)


def addition_name(module, cls, addition):
    return addition.binding or addition_message_name(module, cls, addition)


def emit_addition(module, cls, addition):
    """A hand-written addition: its description, then the shared template
    it names, which the frame's pieces inline as in a written-out binding."""
    return "\n".join([
        "int %s(lua_State* L)" % addition_name(module, cls, addition), "{",
        '    static constexpr binding::Binding b{"%s:%s", "%s", %s, true, %d};'
        % (cls.lua_name,
           addition.message_name or (cls.plain_name if addition.form == "new" else addition.lua_name),
           addition_message_name(module, cls, addition),
           FORMS[addition.form], addition.count),
        "    return %s;" % addition.call(cls.cpp_name),
        "}"])


def define_class_name(module, cls):
    return "%s%s_define_class" % (module.native_prefix, cls.plain_name)


def message_name(cls, method):
    if method.form == "new":
        return "%s:%s" % (cls.lua_name, cls.plain_name)
    return "%s:%s" % (cls.lua_name, method.functions[-1].name)


def list_type(param, ns, own):
    """The frame's reader type of a parameter: its own type, or the marked
    reader that stands in for it."""
    if param.unread:
        return "binding::NoReader"
    if param.string_only:
        return "binding::StringOnly"
    return qualify(param.ctype, ns, own)


def emit_list(cls, method, fn, count, ns, own=frozenset()):
    params = fn.params[:count]
    types = ", ".join(list_type(p, ns, own) for p in params)
    if any(p.unread for p in params):
        # Its reader always fails, so the engine function is never called.
        return "c.list<%s>([&](auto&&...) {})" % types
    lambda_params = ", ".join("auto&& a%d" % i for i in range(count))
    args = ["a%d" % i for i in range(count)]
    # Defaults the caller left out are the engine's own.
    args += [qualify(p.default, ns, own) for p in fn.params[count:]]
    arglist = ", ".join(args)
    if method.form == "new":
        call = "binding::Created<%s>{new %s(%s)}" % (cls.cpp_name, cls.cpp_name, arglist)
    elif method.form == "method":
        call = "self->%s(%s)" % (fn.name, arglist)
    else:
        call = "%s::%s(%s)" % (cls.cpp_name, fn.name, arglist)
    if method.unpushed:
        call = "binding::not_pushed(%s)" % call
    if method.nil_when_untyped:
        call = "binding::nil_when_untyped(%s)" % call
    return "c.list<%s>([&](%s) { return %s; })" % (types, lambda_params, call)


def emit_tolua_binding(module, cls, method):
    """A binding in tolua++'s package style: every argument tested first,
    then read; the texts name the Lua method."""
    fn = method.functions[0]
    tests = "".join(".%s()" % TOLUA_ARGUMENTS[p.ctype][0] for p in fn.params)
    args = ", ".join("%s(L, %d)" % (TOLUA_ARGUMENTS[p.ctype][1], i + 2) for i, p in enumerate(fn.params))
    out = ["int %s(lua_State* L)" % native_name(module, cls, method), "{"]
    if method.form == "method":
        out.append('    auto* self = binding::ToluaArgs::method<%s>(L, "%s")%s.self<%s>();'
                   % (cls.cpp_name, method.lua_name, tests, cls.cpp_name))
        call = "self->%s(%s)" % (fn.name, args)
    else:
        out.append('    binding::ToluaArgs::static_call(L, "%s", "%s")%s.check();' % (cls.lua_name, method.lua_name, tests))
        call = "%s::%s(%s)" % (cls.cpp_name, fn.name, args)
    pusher = tolua_result_pusher(method.result)
    if pusher == "void":
        out += ["    %s;" % call, "    return 0;"]
    else:
        out.append("    return %s(L, %s);" % (pusher, call))
    out.append("}")
    return "\n".join(out)


def emit_binding(module, cls, method):
    if module.message_style == "tolua":
        return emit_tolua_binding(module, cls, method)
    ns = module.engine_namespace
    name = native_name(module, cls, method)
    own = module.own_names()
    lists = [emit_list(cls, method, fn, n, ns, own) for fn, n in method.lists()]
    one_function = "true" if len(method.functions) == 1 else "false"
    out = ["int %s(lua_State* L)" % name, "{",
           '    static constexpr binding::Binding b{"%s", "%s", %s, %s, %d};'
           % (message_name(cls, method), name, FORMS[method.form], one_function, method.expected_count())]
    body = "\n            || ".join(lists)
    if method.form == "method":
        # A method whose every list holds a parameter no reader takes never
        # calls the engine, so its self goes unused.
        reachable = any(not any(p.unread for p in fn.params[:n]) for fn, n in method.lists())
        out.append("    return binding::method<%s>(L, b, [](binding::Call& c, %s*%s) {"
                   % (cls.cpp_name, cls.cpp_name, " self" if reachable else ""))
    else:
        out.append("    return binding::call(L, b, [](binding::Call& c) {")
    out.append("        return %s;" % body)
    out.append("    });")
    out.append("}")
    return "\n".join(out)


def written_by_addition(cls, method):
    """Whether an additions row of the class writes the binding of this
    hand-written row (the registration lists it in the row's place)."""
    return method.hand_written and any(a.lua_name == method.lua_name for a in cls.additions)


def emit_variables(cls):
    """The class's C variables, in the runtime's list form."""
    rows = ['        {"%s", %s, %s},' % (v.lua_name, v.getter, v.setter or "nullptr") for v in cls.variables]
    return ["    static const binding::Variable variables[] = {", *rows, "        {nullptr, nullptr, nullptr}};"]


def emit_registration(module, cls):
    rows = []
    for method in cls.methods:
        rows.append('        {"%s", %s},' % (method.lua_name, native_name(module, cls, method)))
    rows.append("        {nullptr, nullptr}};")
    rows += emit_variables(cls) if cls.variables else []
    variables = ", variables" if cls.variables else ""
    if module.message_style == "tolua":
        if cls.lua_owned:
            declare = '    binding::declare_owned_tolua_class<%s>(L, "%s", methods);' % (cls.cpp_name, cls.base)
        else:
            declare = '    binding::declare_tolua_class(L, "%s", "%s", nullptr, methods);' % (cls.lua_name, cls.base)
        return "\n".join(["int %s(lua_State* L)" % define_class_name(module, cls), "{",
                          "    static const luaL_Reg methods[] = {", *rows, declare, "    return 1;", "}"])
    names = '"%s", "%s", "%s"' % (cls.plain_name, cls.lua_name, cls.base)
    if cls.ownership_collector or cls.recorded_nowhere:
        if cls.ownership_collector:
            declare = ("binding::declare_class(L, %s, binding::tolua_collector<%s>, methods%s);"
                       % (names, cls.cpp_name, variables))
        else:
            declare = "binding::declare_class_of<%s>(L, %s, methods%s);" % (cls.cpp_name, names, variables)
        body = ["    " + declare]
        if not cls.recorded_nowhere:
            body.append(class_record(cls))
        body.append("    return 1;")
    else:
        define = "define_rtti_class" if cls.plain_name_unrecorded else "define_class"
        body = ["    return binding::%s<%s>(L, %s, methods%s);" % (define, cls.cpp_name, names, variables)]
    return "\n".join(["int %s(lua_State* L)" % define_class_name(module, cls), "{",
                      "    static const luaL_Reg methods[] = {", *rows, *body, "}"])


def class_record(cls):
    """What a registration that declares its class itself records."""
    if cls.plain_name_unrecorded:
        return '    record_lua_rtti_type<%s>(L, "%s");' % (cls.cpp_name, cls.lua_name)
    return '    record_lua_type<%s>(L, "%s", "%s");' % (cls.cpp_name, cls.plain_name, cls.lua_name)


def emit_group_header(module, group, traits, source, standin_header=None):
    """`traits`: the class_traits entries of the classes the group names;
    `standin_header`: the header declaring the group's stand-in classes."""
    out = [HEADER_NOTE % source, "#pragma once", "", '#include "runtime/BindingFrame.h"',
           '#include "runtime/LuaClass.h"']
    if module.message_style == "tolua" or any(cls.ownership_collector for cls in group.classes):
        out.append('#include "runtime/ToluaStyle.h"')
    if standins_of(group):
        out.append('#include "%s"' % standin_header)
    for inc in group.includes:
        out.append('#include "%s"' % inc)
    out.append("")
    out += emit_trait_entries(traits)
    out.append("")
    # Every binding is declared, so hand-written code can hand a call on to
    # a generated binding of the same method.
    for cls in group.classes:
        out.append("int %s(lua_State* L);" % define_class_name(module, cls))
        for method in cls.methods:
            if written_by_addition(cls, method):
                continue
            note = "  // hand-written" if method.hand_written else ""
            out.append("int %s(lua_State* L);%s" % (native_name(module, cls, method), note))
        for addition in cls.additions:
            out.append("int %s(lua_State* L);  // added by hand" % addition_name(module, cls, addition))
        for variable in cls.variables:
            out += [hand_written_declaration(f, "variable %s" % variable.lua_name)
                    for f in variable.declared_by_hand()]
    out += function_tables.declarations(module, group)
    return "\n".join(out) + "\n"


def hand_written_declaration(function, note):
    """Declares a lua_CFunction written by hand, in its namespace if its
    name has one."""
    namespace, _, name = function.rpartition("::")
    declaration = "int %s(lua_State* L);" % name
    if namespace:
        declaration = "namespace %s { %s }" % (namespace, declaration)
    return "%s  // %s" % (declaration, note)


def emit_group_source(module, group, header_include, source):
    out = [HEADER_NOTE % source, '#include "%s"' % header_include]
    out += ['#include "%s"' % h for h in group.source_includes]
    out.append("")
    for cls in group.classes:
        out.append("// %s" % cls.lua_name)
        for method in cls.methods:
            if not method.hand_written:
                out.append(emit_binding(module, cls, method))
                out.append("")
        for addition in cls.additions:
            out.append(emit_addition(module, cls, addition))
            out.append("")
        out.append(emit_registration(module, cls))
        out.append("")
    out += function_tables.definitions(module, group)
    return "\n".join(out)


def declared_usertypes(module):
    return ['    tolua_usertype(L, "%s");' % name for name in module.usertypes]


def emit_module_source(module, described, group_headers, source, additions_header=None):
    """`additions_header`: the module's additions.h, when its groups have
    fields tables."""
    out = [HEADER_NOTE % source]
    extra = [additions_header, FIELDS_INCLUDE] if module.additions_entry else []
    for h in group_headers + module.includes + extra:
        out.append('#include "%s"' % h)
    if module.name == "global":
        # Each class declares itself in the global table.
        out += ["", "int %s(lua_State* L)" % module.registration, "{"]
        if module.usertypes:
            out.append("    tolua_open(L);")
        out += declared_usertypes(module)
        out += ["    %s(L);" % call for call in module.before_classes]
        out += ["    %s(L);" % define_class_name(module, described[name]) for name in module.order if name in described]
        out += ["    return 1;", "}", ""]
        return "\n".join(out)
    out += ["", "int %s(lua_State* L)" % module.registration, "{",
            "    tolua_open(L);",
            "    lua_pushvalue(L, LUA_GLOBALSINDEX);",
            '    tolua_module(L, "%s", 0);' % module.name,
            '    tolua_beginmodule(L, "%s");' % module.name]
    out += declared_usertypes(module)
    out += ["    %s(L);" % call for call in module.before_classes]
    for name in module.order:
        cls = described.get(name)
        if cls is not None:
            out.append("    %s(L);" % define_class_name(module, cls))
    out += function_tables.registrations(module)
    out += ["    tolua_endmodule(L);", "    lua_pop(L, 1);", "    return 1;", "}", ""]
    if module.additions_entry:
        out += emit_additions(module)
    out += emit_module_entry(module)
    return "\n".join(out)


# Declares manual::Field, manual::Row and manual::add_fields, which the
# additions' tables and functions use.
FIELDS_INCLUDE = "bindings/manual/lua_veng_manual.h"
FIELD_KINDS = {"method": "Method", "variable": "Variable", "collector": "Collector"}


def addition_function_name(module, cls):
    return "%s%s_add_methods" % (module.native_prefix, cls.plain_name)


def fields_table_name(cls):
    return "k%sFields" % cls.plain_name


def classes_with_fields(module):
    """The classes of the module's fields tables, in additions order."""
    tables = {cls.lua_name: cls for group in module.groups
              for cls in group.classes + group.fields_elsewhere if cls.fields}
    out = []
    for name in module.additions_order:
        if name in tables and tables[name] not in out:
            out.append(tables[name])
    return out


def group_declared_functions(module):
    """Every lua_CFunction that a group header of the module declares."""
    names = set()
    for group in module.groups:
        for cls in group.classes:
            names.update(native_name(module, cls, method) for method in cls.methods)
            names.update(addition_name(module, cls, addition) for addition in cls.additions)
    return names


def emit_additions_header(module, source):
    """Declares the additions' functions and the hand-written functions their
    fields name, those that no group header declares (the bodies written by
    hand include this header)."""
    out = [HEADER_NOTE % source, "#pragma once", "", "struct lua_State;", ""]
    out.append("// What %s sets, class by class." % module.additions_entry)
    out.append("int %s(lua_State* L);" % module.additions_entry)
    classes = classes_with_fields(module)
    out += ["void %s(lua_State* L);" % addition_function_name(module, cls) for cls in classes]
    declared = group_declared_functions(module)
    for cls in classes:
        out += ["", "// %s" % cls.lua_name]
        for field in cls.fields:
            for function in field.functions:
                if function not in declared:
                    declared.add(function)
                    out.append("int %s(lua_State* L);" % function)
    return "\n".join(out) + "\n"


def emit_field(field):
    kind = FIELD_KINDS[field.kind]
    setter = field.functions[1] if len(field.functions) > 1 else "nullptr"
    return '    {manual::Field::Kind::%s, "%s", %s, %s},' % (kind, field.lua_name, field.functions[0], setter)


def additions_namespace(module):
    """Where a module's fields tables and rows live: named after its entry,
    so two modules' tables never meet when their sources are compiled as one."""
    return "%s_fields" % module.additions_entry


def emit_additions(module):
    """The fields tables, the named function of each class, the rows in
    order and the entry that runs them."""
    classes = classes_with_fields(module)
    ns = additions_namespace(module)
    out = ["namespace %s {" % ns, ""]
    for cls in classes:
        out.append("const manual::Field %s[] = {" % fields_table_name(cls))
        out += [emit_field(field) for field in cls.fields]
        out += ["    {},", "};", ""]
    out.append("const manual::Row kRows[] = {")
    for name in module.additions_order:
        cls = next(c for c in classes if c.lua_name == name)
        out.append('    {"%s", %s, %s},' % (name, addition_function_name(module, cls), fields_table_name(cls)))
    out += ["};", "", "}  // namespace %s" % ns, ""]
    for cls in classes:
        out += ["void %s(lua_State* L) { manual::add_fields(L, \"%s\", %s::%s); }"
                % (addition_function_name(module, cls), cls.lua_name, ns, fields_table_name(cls)), ""]
    if module.additions_rows:
        namespace, _, function = module.additions_rows.rpartition("::")
        body = ["const manual::Row* %s(std::size_t* count) {" % function,
                "    if (count) *count = sizeof %s::kRows / sizeof %s::kRows[0];" % (ns, ns),
                "    return %s::kRows;" % ns, "}"]
        out += (["namespace %s {" % namespace, ""] + body + ["", "}  // namespace %s" % namespace]
                if namespace else body)
        out.append("")
    out += ["int %s(lua_State* L) {" % module.additions_entry,
            "    if (!L) return 0;",
            "    for (const manual::Row& r : %s::kRows) r.add(L);" % ns,
            "    return 0;", "}", ""]
    return out


def emit_module_entry(module):
    """The module entry its file lists (`entry f: a, b`): while "_G" is a
    table it calls a, then b; it leaves the Lua stack as found."""
    if not module.entry:
        return []
    name, calls, _ = module.entry
    out = ["int %s(lua_State* L);" % c for c in calls if c != module.registration]
    out += ["", "int %s(lua_State* L)" % name, "{",
            '    lua_getfield(L, LUA_GLOBALSINDEX, "_G");',
            "    if (lua_istable(L, -1)) {"]
    out += ["        %s(L);" % c for c in calls]
    out += ["    }", "    lua_settop(L, -2);", "    return 1;", "}", ""]
    return out


def trait_guard(cpp):
    return "VELTRINE_LUA_CLASS_" + cpp.replace("::", "_")


def emit_trait_entries(entries):
    """Specialisations of binding::LuaClass, each guarded so that several
    generated headers naming one class can meet in one source file."""
    out = []
    for cpp, lua, registered in entries:
        guard = trait_guard(cpp)
        out.append("#ifndef %s" % guard)
        out.append("#define %s" % guard)
        declared = forward_declaration(cpp)
        if declared:
            out.append(declared)
        out.append("BINDING_LUA_CLASS(%s, \"%s\", %s);" % (cpp, lua, "true" if registered else "false"))
        out.append("#endif")
    return out


def emit_traits(entries, base_include, source):
    """The Lua class of every engine class the descriptions name, for
    hand-written code (the generated groups carry their own)."""
    out = [HEADER_NOTE % source, "#pragma once", "", '#include "runtime/LuaClass.h"']
    if base_include:
        out.append('#include "%s"' % base_include)
    out.append("")
    # A class nested in an engine class ("RenderState::StateBlock") needs its
    # outer class's header, which this header does not include: only the
    # group that names it (and includes that header) declares its Lua class.
    out += emit_trait_entries([e for e in entries if not is_nested_class(e[0])])
    return "\n".join(out) + "\n"
