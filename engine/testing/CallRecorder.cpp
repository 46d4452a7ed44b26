/*
 * Turns each call the engine reports to its call observer into one line of text and keeps the
 * lines, oldest first, in one list for the whole program. Enabling installs a single static
 * observer; each note that then reaches it is formatted, name first and arguments after, and
 * appended. Disabling stops new lines but keeps those already written until they are cleared.
 */
#include "engine/testing/CallRecorder.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <typeinfo>

#include "engine/base/CallObserver.h"

namespace veng {

namespace {
// Built on first use, so the list exists however early in the program's start it is asked for.
std::vector<std::string>& noted() {
    static std::vector<std::string> calls;
    return calls;
}

// The class name without its namespace ("Node").
std::string typeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below; on failure it gives
    // null, which free accepts, and the raw type name is used.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && readable) ? readable : type.name();
    std::free(readable);
    const auto colon = name.rfind("::");
    // For "veng::Node" the last "::" is at 4, so the name starts at 6: "Node".
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void describe(std::ostringstream& out, const NotedArgument& argument) {
    using Kind = NotedArgument::Kind;
    switch (argument.kind) {
        case Kind::Boolean:
            out << (argument.boolean ? "true" : "false");
            break;
        case Kind::Signed:
            out << argument.integer;
            break;
        case Kind::Unsigned:
            out << argument.natural;
            break;
        case Kind::Character:
            out << argument.character;
            break;
        case Kind::Real: {
            char text[32];
            // Six significant digits: 0.5 prints as 0.5, 1234567 as 1.23457e+06.
            std::snprintf(text, sizeof text, "%g", argument.real);
            out << text;
            break;
        }
        case Kind::Text:
            out << '"' << std::string(argument.text, argument.length) << '"';
            break;
        case Kind::Null:
            out << "null";
            break;
        case Kind::Object:
            out << "<object>";
            break;
        case Kind::Instance:
            out << '<' << typeName(*argument.type) << '>';
            break;
        case Kind::Function:
            out << "function";
            break;
        case Kind::EmptyFunction:
            out << "empty";
            break;
        case Kind::Value:
            out << "{...}";
            break;
    }
}

class Recorder : public CallObserver {
public:
    void called(const char* function, const NotedArgument* arguments, std::size_t count) override {
        std::ostringstream line;
        line << function << '(';
        for (std::size_t i = 0; i < count; ++i) {
            if (i) line << ", ";
            describe(line, arguments[i]);
        }
        line << ')';
        noted().push_back(line.str());
    }
};

Recorder recorder;
}  // namespace

// Turning off clears the observer only when it is this recorder, so one installed by other code
// stays in place.
void CallRecorder::enable(bool on) {
    if (on)
        setCallObserver(&recorder);
    else if (enabled())
        setCallObserver(nullptr);
}
bool CallRecorder::enabled() { return callObserver() == &recorder; }
void CallRecorder::clear() { noted().clear(); }
// The live list, not a copy: later calls and clear change what the caller sees.
const std::vector<std::string>& CallRecorder::calls() { return noted(); }
std::string CallRecorder::last() { return noted().empty() ? std::string() : noted().back(); }

}  // namespace veng
