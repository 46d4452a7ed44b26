"""Stand-in engine classes for descriptions whose engine is not hand-written.

Each stand-in derives from the engine class of its Lua base (Ref when it has
none) and declares every engine function its table names:
- an accessor pair (setX(T) with getX() or isX() returning the same type)
  keeps its value in a member of the declared type, so narrowing shows;
- creators (static create...() returning the class) and clone/reverse make a
  real object of the class;
- every other function notes its call in the test-only call recorder and
  returns zero, false, null or empty.
"""

from cpp_types import qualify, value_type, is_void, pointee


def member_name(prop):
    return "_" + prop[0].lower() + prop[1:]


def functions_of(cls):
    """(method, function) pairs in table order, each engine signature once."""
    seen, out = set(), []
    for method in cls.methods:
        if method.form == "new":
            continue
        for fn in method.functions:
            key = (fn.name, tuple(p.ctype.replace(" ", "") for p in fn.params))
            if key not in seen:
                seen.add(key)
                out.append((method, fn))
    return out


def accessor_pairs(cls, ns):
    """{setter name: (property, stored type)} for the pairs found."""
    pairs = {}
    fns = functions_of(cls)
    getters = {}
    for method, fn in fns:
        if method.form == "method" and not fn.params and (fn.name.startswith("get") or fn.name.startswith("is")):
            prop = fn.name[3:] if fn.name.startswith("get") else fn.name[2:]
            getters[prop] = value_type(method.result)
    for method, fn in fns:
        if method.form == "method" and fn.name.startswith("set") and len(fn.params) == 1 \
                and fn.params[0].default is None:
            prop = fn.name[3:]
            stored = value_type(fn.params[0].ctype)
            if prop and getters.get(prop) == stored:
                pairs[fn.name] = (prop, stored)
    return pairs


def stored_cpp(stored, ns):
    # A C text handed to a setter must outlive the call: keep a copy. An
    # object is retained while kept, so the getter never returns one that is
    # gone.
    if stored == "const char*":
        return "std::string"
    if pointee(stored):
        return "%s::RetainedPointer<%s>" % (ns, qualify(stored.strip()[:-1].strip(), ns))
    return qualify(stored, ns)


def default_return(result, ns):
    r = result.strip()
    q = qualify(r, ns)
    if r.endswith("*"):
        return "return nullptr;"
    if r.endswith("&"):
        return "static %s value{};\n        return value;" % qualify(value_type(r), ns)
    return "return %s{};" % q


def emit_class(cls, classes_by_lua, ns):
    """C++ declaration (with inline bodies) of a stand-in class."""
    plain = cls.cpp_name.split("::")[-1]
    base = classes_by_lua.get(cls.base)
    if base is not None:
        base_decl = " : public %s" % base.cpp_name
    elif cls.is_ref:
        base_decl = " : public %s::Ref" % ns
    else:
        base_decl = ""
    pairs = accessor_pairs(cls, ns)
    lines = ["class %s%s {" % (plain, base_decl), "public:", "    %s() = default;" % plain]
    if not base_decl:
        lines.append("    virtual ~%s() = default;" % plain)
    members = []
    getters_done = set()
    for prop, stored in pairs.values():
        getters_done.add("get" + prop)
        getters_done.add("is" + prop)
    for method, fn in functions_of(cls):
        is_static = method.form in ("static", "static*")
        params = []
        for i, p in enumerate(fn.params):
            d = " = %s" % qualify(p.default, ns) if p.default is not None else ""
            params.append("%s a%d%s" % (qualify(p.ctype, ns), i, d))
        args = ", ".join("a%d" % i for i in range(len(fn.params)))
        result = qualify(method.result, ns)
        head = "    %s%s %s(%s)" % ("static " if is_static else "virtual ", result, fn.name, ", ".join(params))
        record = 'veng::CallRecorder::record("%s::%s"%s);' % (plain, fn.name, (", " + args) if args else "")
        if fn.name in pairs:
            prop, stored = pairs[fn.name]
            members.append("    %s %s{};" % (stored_cpp(stored, ns), member_name(prop)))
            body = "%s = a0;" % member_name(prop)
        elif fn.name in getters_done and not fn.params and not is_static:
            prop = fn.name[3:] if fn.name.startswith("get") else fn.name[2:]
            stored = value_type(method.result)
            body = "return %s%s;" % (member_name(prop), ".c_str()" if stored == "const char*" else "")
        elif pointee(method.result) in (plain, cls.base.split(".")[-1] if cls.base else None) and (
                (is_static and fn.name.startswith("create")) or (not is_static and fn.name in ("clone", "reverse"))):
            made = "new %s()" % plain
            release = "\n        object->autorelease();" if cls.is_ref else ""
            body = "%s\n        auto* object = %s;%s\n        return object;" % (record, made, release)
        elif is_void(method.result):
            body = record
        else:
            body = "%s\n        %s" % (record, default_return(method.result, ns))
        lines.append("%s {\n        %s\n    }" % (head, body))
    if members:
        lines.append("protected:")
        lines.extend(sorted(set(members)))
    lines.append("};")
    return "\n".join(lines)
