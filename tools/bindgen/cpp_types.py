"""C++ spellings of the types written in the class tables.

The tables write engine types as the engine's headers do, without their
namespace ("const Rect&", "Vector<Node*>", "Director::Projection"); the
generated code qualifies every engine name with the module's engine
namespace.

Classes of the engine's inner namespaces are written with that namespace
("ui::Widget*"); they belong to other Lua modules, named in
NAMESPACE_MODULES ("ui::Widget" is the Lua class "ccui.Widget").
"""

import re

# OpenGL's typedefs, written out so generated code needs no GL header.
GL_TYPES = {
    "GLenum": "unsigned int", "GLuint": "unsigned int", "GLint": "int", "GLfloat": "float",
    "GLsizei": "int", "GLboolean": "unsigned char", "GLshort": "short", "GLushort": "unsigned short",
    "GLubyte": "unsigned char", "GLbyte": "signed char", "GLbitfield": "unsigned int",
}

# Inner engine namespace -> the Lua module of its classes.
NAMESPACE_MODULES = {"ui": "ccui", "experimental": "ccexp", "extension": "cc"}

# The Lua module of the classes of the engine namespace itself.
ENGINE_LUA_MODULE = "cc"

SCALARS = {"void", "bool", "char", "signed", "unsigned", "short", "int", "long", "float", "double",
           "ssize_t", "size_t", "const", "std", "true", "false", "nullptr"}

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")

# The engine's C structure tags ("_ccBezierConfig") are engine names too.
ENGINE_TAG = re.compile(r"_cc[A-Z]")


def qualify(text, namespace, own=frozenset()):
    """Prefixes engine names (those starting with a capital, the engine's
    structure tags and the inner namespaces) with the namespace; names in
    `own` (classes outside the engine) stay as written, or become the C++
    name `own` maps them to (the classes of an inner engine namespace)."""
    out, pos = [], 0
    for m in IDENT.finditer(text):
        word = m.group(0)
        out.append(text[pos:m.start()])
        before = text[:m.start()].rstrip()
        after = text[m.end():].lstrip()
        if word in own and not before.endswith("::"):
            out.append(own[word] if isinstance(own, dict) else word)
        elif word in GL_TYPES:
            out.append(GL_TYPES[word])
        elif word in NAMESPACE_MODULES and after.startswith("::") and not before.endswith("::"):
            out.append("%s::%s" % (namespace, word))
        elif (word[0].isupper() or ENGINE_TAG.match(word)) and not before.endswith("::") and not before.endswith("."):
            out.append("%s::%s" % (namespace, word))
        else:
            out.append(word)
        pos = m.end()
    out.append(text[pos:])
    return "".join(out)


POINTER = re.compile(r"^(?:const\s+)?([A-Za-z_][\w:]*)\s*\*$")


def pointee(ctype):
    """The class name of an object pointer type ("Node*" -> "Node"), else None."""
    m = POINTER.match(ctype.strip())
    # A pointer to a standard type ("std::string*", an output text) is no object.
    if not m or m.group(1) in SCALARS or m.group(1) in GL_TYPES or m.group(1).startswith("std::"):
        return None
    return m.group(1)


VECTOR = re.compile(r"Vector\s*<\s*([A-Za-z_][\w:]*)\s*\*\s*>")


def referenced_classes(ctype):
    """Engine class names that a type refers to through pointers."""
    names = []
    p = pointee(ctype)
    if p:
        names.append(p)
    names.extend(VECTOR.findall(ctype))
    return names


def value_type(ctype):
    """The type a value of `ctype` is kept in: no const, no reference."""
    t = ctype.strip()
    if t.endswith("&"):
        t = t[:-1].strip()
    if t.startswith("const ") and not t.endswith("*"):
        t = t[len("const "):].strip()
    return t


def is_void(ctype):
    return ctype.strip() == "void"


def lua_class_of(name, module_name):
    """The Lua class of an engine class named in a table ("Node" -> "cc.Node",
    "ui::Widget" -> "ccui.Widget")."""
    parts = name.split("::")
    if len(parts) > 1 and parts[0] in NAMESPACE_MODULES:
        return "%s.%s" % (NAMESPACE_MODULES[parts[0]], parts[-1])
    return "%s.%s" % (module_name, parts[-1])


# The client's tolua++-style classes test each argument with one of
# binding::ToluaArgs's tests and read it with the runtime's reader (a number
# narrowed by its parameter type's rule); a result is pushed by the runtime's
# pusher. Types as the tables write them.
TOLUA_ARGUMENTS = {
    "int": ("number", "binding::tolua_number<int>"),
    "int32_t": ("number", "binding::tolua_number<std::int32_t>"),
    "std::int32_t": ("number", "binding::tolua_number<std::int32_t>"),
    "unsigned int": ("number", "binding::tolua_number<unsigned int>"),
    "uint32_t": ("number", "binding::tolua_number<std::uint32_t>"),
    "std::uint32_t": ("number", "binding::tolua_number<std::uint32_t>"),
    "float": ("number", "binding::tolua_number<float>"),
    "double": ("number", "binding::tolua_number<double>"),
    "bool": ("boolean", "binding::tolua_bool"),
    "const char*": ("text", "binding::tolua_text"),
    "const std::string&": ("text", "binding::tolua_bytes"),
    "LuaHandler": ("function", "binding::tolua_handler"),
}

TOLUA_NUMBER_RESULTS = {"int", "int32_t", "std::int32_t", "unsigned int", "uint32_t", "std::uint32_t",
                        "int16_t", "std::int16_t", "int64_t", "std::int64_t", "float", "double"}
TOLUA_TEXT_RESULTS = {"const char*": "binding::push_text", "std::string": "binding::push_bytes",
                      "const std::string&": "binding::push_bytes"}


def tolua_result_pusher(ctype):
    """The runtime function that pushes a tolua++-style binding's result of
    `ctype` and returns the result count, or None when there is none (an
    object pointer is pushed under its class's Lua class; a void function
    returns no result, written "void")."""
    t = ctype.strip()
    if t == "void":
        return "void"
    if t in TOLUA_NUMBER_RESULTS:
        return "binding::push_number"
    if t in TOLUA_TEXT_RESULTS:
        return TOLUA_TEXT_RESULTS[t]
    if pointee(t):
        return "binding::push_tolua_object"
    return None
