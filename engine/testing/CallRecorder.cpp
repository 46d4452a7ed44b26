#include "engine/testing/CallRecorder.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

namespace veng {

bool CallRecorder::_enabled = false;

namespace {
std::vector<std::string>& noted() {
    static std::vector<std::string> calls;
    return calls;
}

void describeFloat(std::ostringstream& out, double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    out << text;
}
}  // namespace

void CallRecorder::enable(bool on) { _enabled = on; }
void CallRecorder::clear() { noted().clear(); }
const std::vector<std::string>& CallRecorder::calls() { return noted(); }
std::string CallRecorder::last() { return noted().empty() ? std::string() : noted().back(); }
void CallRecorder::add(std::string line) { noted().push_back(std::move(line)); }
std::string CallRecorder::typeName(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && readable) ? readable : type.name();
    std::free(readable);
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void CallRecorder::describe(std::ostringstream& out, float v) { describeFloat(out, v); }
void CallRecorder::describe(std::ostringstream& out, double v) { describeFloat(out, v); }

}  // namespace veng
