// A note of which engine function the stand-in was asked to run, with which
// arguments, for tests that check what a binding passed on ("passes -1 and
// -1 to the engine"). Off unless a test turns it on, so normal runs pay one
// branch per call and keep nothing.
//
// Each call is noted as one line: "Node::addChild(<Node>, 1, 5)". Numbers
// print as numbers (floats with %g), booleans as true/false, texts quoted,
// engine objects as <Class> with the class's type name, null as null.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace veng {

class CallRecorder {
    // Parameters may point to classes the stand-in only declares.
    template <class T, class = void>
    struct IsComplete : std::false_type {};
    template <class T>
    struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

public:
    static void enable(bool on);
    static bool enabled() { return _enabled; }
    static void clear();
    static const std::vector<std::string>& calls();
    // The last call noted, or "" when there is none.
    static std::string last();

    template <class... A>
    static void record(const char* function, const A&... args) {
        if (!_enabled) return;
        std::ostringstream line;
        line << function << '(';
        const char* sep = "";
        ((line << sep, describe(line, args), sep = ", "), ...);
        (void)sep;
        line << ')';
        add(line.str());
    }

private:
    static void add(std::string line);
    static void describe(std::ostringstream& out, bool v) { out << (v ? "true" : "false"); }
    static void describe(std::ostringstream& out, const std::string& v) { out << '"' << v << '"'; }
    static void describe(std::ostringstream& out, const char* v) {
        if (v)
            out << '"' << v << '"';
        else
            out << "null";
    }
    // The class name without its namespace ("Node").
    static std::string typeName(const std::type_info& type);
    template <class R, class... A>
    static void describe(std::ostringstream& out, const std::function<R(A...)>& f) {
        out << (f ? "function" : "empty");
    }
    static void describe(std::ostringstream& out, float v);
    static void describe(std::ostringstream& out, double v);
    template <class T>
    static void describe(std::ostringstream& out, const T& v) {
        if constexpr (std::is_pointer<T>::value) {
            using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
            if (!v)
                out << "null";
            else if constexpr (!IsComplete<Pointee>::value || std::is_void<Pointee>::value)
                out << "<object>";
            else if constexpr (std::is_polymorphic<Pointee>::value)
                out << '<' << typeName(typeid(*v)) << '>';
            else
                out << "<object>";
        } else if constexpr (std::is_enum<T>::value) {
            out << static_cast<long long>(v);
        } else if constexpr (std::is_same<T, unsigned char>::value || std::is_same<T, signed char>::value) {
            out << static_cast<int>(v);
        } else if constexpr (std::is_arithmetic<T>::value) {
            out << v;
        } else {
            out << "{...}";
        }
    }

    static bool _enabled;
};

}  // namespace veng
