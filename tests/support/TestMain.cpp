// The main of every test program. Sound goes to OpenAL Soft's null output,
// never to a real device (unless the environment already chose one), and
// each case ends with the engine it used and the environment it changed put
// back: a case finds the same process whether it runs alone or after others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tests/support/FreshEngine.h"

extern char** environ;

namespace {

std::map<std::string, std::string> environment() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals) variables.emplace(std::string(*entry, static_cast<size_t>(equals - *entry)), equals + 1);
    }
    return variables;
}

class FreshCases : public ::testing::EmptyTestEventListener {
public:
    FreshCases() : _started(environment()) {}

    void OnTestEnd(const ::testing::TestInfo&) override {
        test_support::endEngine();
        restoreEnvironment();
    }

private:
    void restoreEnvironment() const {
        for (const auto& [name, value] : environment())
            if (!_started.count(name)) ::unsetenv(name.c_str());
        for (const auto& [name, value] : _started) ::setenv(name.c_str(), value.c_str(), 1);
    }

    const std::map<std::string, std::string> _started;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshCases());
    return RUN_ALL_TESTS();
}
