// Where the stand-in says which engine function it was asked to run, with
// which arguments: noteCall("Node::addChild", child, 1, 5). Tests check
// through it what a binding passed on ("passes -1 and -1 to the engine");
// their recorder (engine/testing, linked into test programs only) installs
// itself as the observer and writes each call down as text.
//
// Nobody observes in the shipped program: a noted call costs one test of a
// null pointer, and the arguments are looked at only when an observer is
// installed. The engine does not describe them as text itself; it hands
// each on as what it is (a number, a text, an engine object's class).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace veng {

// One argument of a noted call. A text points into the caller's argument
// and lives as long as the call.
struct NotedArgument {
    enum class Kind : unsigned char {
        Boolean,        // boolean
        Signed,         // integer (enumerations too)
        Unsigned,       // natural
        Character,      // character (a plain char)
        Real,           // real
        Text,           // text, length
        Null,           // a null pointer or null C text
        Object,         // a pointer whose class cannot be named
        Instance,       // an object of a polymorphic class: type, its dynamic class
        Function,       // a callable std::function
        EmptyFunction,  // an empty std::function
        Value,          // any other value (a struct, a container)
    };
    Kind kind = Kind::Value;
    bool boolean = false;
    char character = 0;
    long long integer = 0;
    unsigned long long natural = 0;
    double real = 0;
    const char* text = nullptr;
    std::size_t length = 0;
    const std::type_info* type = nullptr;

    static NotedArgument of(bool v) {
        NotedArgument a{Kind::Boolean};
        a.boolean = v;
        return a;
    }
    static NotedArgument of(const std::string& v) { return textOf(v.data(), v.size()); }
    static NotedArgument of(const char* v) {
        return v ? textOf(v, std::char_traits<char>::length(v)) : NotedArgument{Kind::Null};
    }
    template <class R, class... A>
    static NotedArgument of(const std::function<R(A...)>& f) {
        return NotedArgument{f ? Kind::Function : Kind::EmptyFunction};
    }
    static NotedArgument of(float v) { return realOf(v); }
    static NotedArgument of(double v) { return realOf(v); }
    template <class T>
    static NotedArgument of(const T& v) {
        if constexpr (std::is_pointer<T>::value) {
            using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
            if (!v) return NotedArgument{Kind::Null};
            if constexpr (IsComplete<Pointee>::value && !std::is_void<Pointee>::value) {
                if constexpr (std::is_polymorphic<Pointee>::value) {
                    NotedArgument a{Kind::Instance};
                    a.type = &typeid(*v);
                    return a;
                }
            }
            return NotedArgument{Kind::Object};
        } else if constexpr (std::is_enum<T>::value) {
            return signedOf(static_cast<long long>(v));
        } else if constexpr (std::is_same<T, unsigned char>::value || std::is_same<T, signed char>::value) {
            return signedOf(static_cast<int>(v));
        } else if constexpr (std::is_same<T, char>::value) {
            NotedArgument a{Kind::Character};
            a.character = v;
            return a;
        } else if constexpr (std::is_floating_point<T>::value) {
            return realOf(static_cast<double>(v));
        } else if constexpr (std::is_integral<T>::value && std::is_signed<T>::value) {
            return signedOf(v);
        } else if constexpr (std::is_integral<T>::value) {
            NotedArgument a{Kind::Unsigned};
            a.natural = v;
            return a;
        } else {
            return NotedArgument{};
        }
    }

private:
    // Parameters may point to classes the stand-in only declares.
    template <class T, class = void>
    struct IsComplete : std::false_type {};
    template <class T>
    struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

    static NotedArgument textOf(const char* text, std::size_t length) {
        NotedArgument a{Kind::Text};
        a.text = text;
        a.length = length;
        return a;
    }
    static NotedArgument realOf(double v) {
        NotedArgument a{Kind::Real};
        a.real = v;
        return a;
    }
    static NotedArgument signedOf(long long v) {
        NotedArgument a{Kind::Signed};
        a.integer = v;
        return a;
    }
};

class CallObserver {
public:
    virtual ~CallObserver() = default;
    // `function` names the engine function ("Node::addChild"); `arguments`
    // holds `count` arguments in the order they were passed.
    virtual void called(const char* function, const NotedArgument* arguments, std::size_t count) = 0;
};

// The installed observer, or null. One at a time; installing null removes it.
void setCallObserver(CallObserver* observer);
CallObserver* callObserver();

namespace call_notes {
extern CallObserver* installed;

// Out of the caller's way: only tests get here.
template <class... A>
[[gnu::noinline, gnu::cold]] void tell(CallObserver& observer, const char* function, const A&... args) {
    const NotedArgument arguments[sizeof...(A) + 1] = {NotedArgument::of(args)..., NotedArgument{}};
    observer.called(function, arguments, sizeof...(A));
}
}  // namespace call_notes

template <class... A>
inline void noteCall(const char* function, const A&... args) {
    if (CallObserver* observer = call_notes::installed) call_notes::tell(*observer, function, args...);
}

}  // namespace veng
