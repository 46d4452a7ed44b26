"""Stand-in engine classes for descriptions whose engine is not hand-written.

Each stand-in derives from the engine class of its Lua base (Ref when it has
none) and declares every engine function its table names:
- an accessor pair (setX(T) with getX() or isX() returning the same type)
  keeps its value in a member of the declared type, so narrowing shows;
- creators (static create...() returning the class, and createInstance()
  returning Ref*) and clone/reverse make a real object of the class; a clone
  carries the stored values (see clone_override);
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


def stored_cpp(stored, ns, own=frozenset()):
    # A C text handed to a setter must outlive the call: keep a copy. An
    # object is retained while kept, so the getter never returns one that is
    # gone.
    if stored == "const char*":
        return "std::string"
    if pointee(stored):
        return "%s::RetainedPointer<%s>" % (ns, qualify(stored.strip()[:-1].strip(), ns, own))
    return qualify(stored, ns, own)


def default_return(result, ns, own=frozenset()):
    r = result.strip()
    q = qualify(r, ns, own)
    if r.endswith("*"):
        return "return nullptr;"
    if r.endswith("&"):
        return "static %s value{};\n        return value;" % qualify(value_type(r), ns, own)
    return "return %s{};" % q


def emit_class(cls, classes_by_lua, ns, own=frozenset()):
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
            d = " = %s" % qualify(p.default, ns, own) if p.default is not None else ""
            params.append("%s a%d%s" % (qualify(p.ctype, ns, own), i, d))
        args = ", ".join("a%d" % i for i in range(len(fn.params)))
        result = qualify(method.result, ns, own)
        head = "    %s%s %s(%s)" % ("static " if is_static else "virtual ", result, fn.name, ", ".join(params))
        record = 'veng::CallRecorder::record("%s::%s"%s);' % (plain, fn.name, (", " + args) if args else "")
        if fn.name in pairs and len(fn.params) == 1:
            prop, stored = pairs[fn.name]
            members.append("    %s %s{};" % (stored_cpp(stored, ns, own), member_name(prop)))
            body = "%s = a0;" % member_name(prop)
        elif fn.name in getters_done and not fn.params and not is_static:
            prop = fn.name[3:] if fn.name.startswith("get") else fn.name[2:]
            stored = value_type(method.result)
            body = "return %s%s;" % (member_name(prop), ".c_str()" if stored == "const char*" else "")
        elif is_clone(method, fn):
            body = "%s\n%s" % (record, clone_body(cls, classes_by_lua, plain, ns, own))
        elif pointee(method.result) in (plain, cls.base.split(".")[-1] if cls.base else None) and (
                (is_static and fn.name.startswith("create")) or (not is_static and fn.name == "reverse")) \
                or is_instance_creator(method, fn):
            made = "new %s()" % plain
            release = "\n        object->autorelease();" if cls.is_ref else ""
            body = "%s\n        auto* object = %s;%s\n        return object;" % (record, made, release)
        elif is_void(method.result):
            body = record
        else:
            body = "%s\n        %s" % (record, default_return(method.result, ns, own))
        lines.append("%s {\n        %s\n    }" % (head, body))
    inherited = inherited_clone(cls, classes_by_lua)
    if inherited is not None:
        lines.append(clone_override(cls, classes_by_lua, inherited, plain, ns, own))
    if members:
        lines.append("protected:")
        lines.extend(sorted(set(members)))
    lines.append("};")
    return "\n".join(lines)


def is_instance_creator(method, fn):
    """The readers' factory: a static createInstance() declared to return
    Ref* makes an object of the class."""
    return method.form in ("static", "static*") and fn.name == "createInstance" and not fn.params \
        and pointee(method.result) == "Ref"


def is_clone(method, fn):
    return method.form == "method" and fn.name == "clone" and not fn.params and pointee(method.result) is not None


def standin_chain(cls, classes_by_lua):
    """The class and its stand-in bases, nearest first, up to the first
    hand-written one (excluded)."""
    chain, current = [], cls
    while current is not None and not current.hand_written_engine and current not in chain:
        chain.append(current)
        current = classes_by_lua.get(current.base)
    return chain


def ancestors(cls, classes_by_lua):
    """The class's Lua bases that are described, nearest first."""
    seen, current, out = {cls.lua_name}, classes_by_lua.get(cls.base), []
    while current is not None and current.lua_name not in seen:
        seen.add(current.lua_name)
        out.append(current)
        current = classes_by_lua.get(current.base)
    return out


def inherited_clone(cls, classes_by_lua):
    """(base, clone row) of the nearest base whose table names clone, when
    the class's own table does not: a stand-in overrides it so that its clone
    keeps the class (a Button's clone is a Button)."""
    if any(is_clone(m, fn) for m in cls.methods for fn in m.functions):
        return None
    for base in ancestors(cls, classes_by_lua):
        for method in base.methods:
            if any(is_clone(method, fn) for fn in method.functions):
                return base, method
    return None


def inherited_result(base, method, classes_by_lua, ns, own):
    """The clone row's result as C++, named from the base's side: the class
    it returns is that base or one of its own bases, whatever module's
    namespace they live in."""
    returned = pointee(method.result)
    for candidate in [base] + ancestors(base, classes_by_lua):
        if candidate.plain_name == returned and candidate.cpp_name:
            return "%s*" % candidate.cpp_name
    return qualify(method.result, ns, own)


def clone_body(cls, classes_by_lua, plain, ns, own):
    """A new object of the class itself that carries what the source keeps:
    the properties of the nearest hand-written base (its copyClonedState,
    where it has one) and the values every stand-in in between stores."""
    lines = ["        auto* object = new %s();" % plain]
    if cls.is_ref:
        lines.append("        object->autorelease();")
    lines.append("        veng::copy_cloned_state(*object, *this);")
    for standin in standin_chain(cls, classes_by_lua):
        owner = standin.cpp_name.split("::")[-1]
        for prop, stored in accessor_pairs(standin, None).values():
            member = "%s::%s" % (owner, member_name(prop))
            if pointee(stored):
                # A kept object is shared with the clone, retained again.
                value = "static_cast<%s>(this->%s)" % (qualify(stored, ns, own), member)
            else:
                value = "this->%s" % member
            lines.append("        object->%s = %s;" % (member, value))
    lines.append("        return object;")
    return "\n".join(lines)


def clone_override(cls, classes_by_lua, inherited, plain, ns, own):
    result = inherited_result(inherited[0], inherited[1], classes_by_lua, ns, own)
    record = 'veng::CallRecorder::record("%s::clone");' % plain
    return "    %s clone() override {\n        %s\n%s\n    }" % (
        result, record, clone_body(cls, classes_by_lua, plain, ns, own))
