// The generator refuses descriptions that disagree with themselves, naming
// the file, the line and what is wrong; a consistent one generates.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The number after "order" must equal the number of names that follow. The text is three lines
// long, so a line appended by a test is reported as module.bind:4. cc.Other may be listed here
// without being described in classes.bind.
const char* kModule =
    "module cc\n"
    "registration lua_veng_check_define_classes\n"
    "order 3: cc.Base, cc.Derived, cc.Other\n";

const char* kGoodClasses =
    "class cc.Base : cc.Ref\n"
    "| Lua method | Form    | Argument lists, in trial order  | Result | Count | Notes |\n"
    "| get        | method  | ()                              | int    | 0     |       |\n"
    "| make       | static* | (int); (const std::string&, int) | Base*  | 2     |       |\n"
    "class cc.Derived : cc.Base\n";

// What one run of the generator left behind. A status of -1 means that it could not be started or
// did not exit by itself, and matches neither the 0 nor the 1 the tests expect.
struct GeneratorRun {
    int status;
    std::string output;
};

// Gives each test its own temporary tree: descriptions go under in/, generated files under out/,
// and the generator runs as a separate process.
class GeneratorChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Puts the default module file in place; a test that needs another one writes over it.
        write("module.bind", kModule);
        // cc.Ref comes from a small reference tree, read for reference.
    }
    // The folder name check is the name of the module, which comes back in the output paths and in
    // modules.bind.
    void write(const std::string& name, const std::string& text) { temp.write("in/check/" + name, text); }

    // -S: the generator needs the standard library only, and an interpreter's
    // site start-up can cost more than the checks themselves.
    GeneratorRun generate() {
        // The closing 2>&1 matters: popen reads standard output only, and the messages the tests
        // look for may be written to standard error.
        const std::string command =
            std::string(VELTRINE_PYTHON) + " -S " + VELTRINE_SOURCE_DIR +
            "/tools/bindgen/bindgen.py --descriptions " + (dir / "in").string() + " --out-root " +
            (dir / "out").string() + " --prefix gen --reference " + VELTRINE_SOURCE_DIR +
            "/tests/bindings/fixtures/bindgen_reference --reference-prefix bindings/auto 2>&1";
        // Starts as a failure, so a popen that fails can't pass for a run.
        GeneratorRun run{-1, ""};
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
        // Called only once the output has been read to its end. Closing earlier could cut the
        // generator off while it still writes; here pclose waits for it and returns its wait
        // status.
        const int status = pclose(pipe);
        // pclose gives an encoded wait status, so the exit code has to be taken out of it; a
        // generator ended by a signal counts as -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // Must stay above dir: members are initialised in the order of their declaration, and dir is
    // built from temp.path().
    test_support::TempDir temp;
    const fs::path dir{temp.path()};
};

TEST_F(GeneratorChecksTest, ConsistentDescriptionsGenerate) {
    write("classes.bind", kGoodClasses);
    const GeneratorRun run = generate();
    EXPECT_EQ(0, run.status) << run.output;
    // A description file gives a source file of the same name in its module's folder, module.bind
    // gives module.cpp, and the header of class names lies above the module folders.
    EXPECT_TRUE(fs::exists(dir / "out" / "gen" / "check" / "classes.cpp"));
    EXPECT_TRUE(fs::exists(dir / "out" / "gen" / "check" / "module.cpp"));
    EXPECT_TRUE(fs::exists(dir / "out" / "gen" / "lua_class_names.h"));
}

// A base that no registration declares is marked, and only such a base; a
// module entry lists its calls after a colon.
TEST_F(GeneratorChecksTest, BaseMarksAndEntriesAreChecked) {
    // cc.ProcessBase is not described in these files, so the mark is right and the run succeeds.
    write("classes.bind",
          std::string(kGoodClasses) + "class cc.Other : cc.ProcessBase  [unregistered base]\n");
    GeneratorRun run = generate();
    EXPECT_EQ(0, run.status) << run.output;

    // The same mark on cc.Base, which the module does register, must be refused.
    write("classes.bind", std::string(kGoodClasses) + "class cc.Other : cc.Base  [unregistered base]\n");
    run = generate();
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.output.find("classes.bind:6: the Lua base cc.Base of cc.Other is "
                                                 "registered: drop the [unregistered base] mark"))
        << run.output;

    // Puts the valid classes back, so that the module file is the only thing wrong in the next
    // run.
    write("classes.bind", kGoodClasses);
    // The colon after the function name is left out on purpose.
    write("module.bind", std::string(kModule) + "entry lua_veng_check_open lua_veng_check_define_classes\n");
    run = generate();
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos,
              run.output.find("module.bind:4: entry reads: entry <function>: <call>, <call>, ..."))
        << run.output;
}

// Modules are checked in the order the program registers them, which
// modules.bind gives: a class may name a base of an earlier module whatever
// the folders' names.
TEST_F(GeneratorChecksTest, ModulesFollowTheStartUpOrder) {
    write("classes.bind", kGoodClasses);
    temp.write("in/addon/module.bind", "module cc\nword addon\norder 1: cc.Later\n");
    temp.write("in/addon/later.bind", "class cc.Later : cc.Derived\n");

    // Without modules.bind, addon is checked before check, so cc.Derived is not known yet when
    // cc.Later names it as its base.
    GeneratorRun run = generate();
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos,
              run.output.find("later.bind:1: the Lua base cc.Derived of cc.Later is described nowhere"))
        << run.output;

    // Once there is a start-up order it has to name the module folders: leaving addon out is an
    // error of its own.
    temp.write("in/modules.bind", "startup-order check\n");
    run = generate();
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos,
              run.output.find("modules.bind:1: module folder addon is not in the start-up order"))
        << run.output;

    // A trailing comma carries the list on to the next line. With check first, cc.Derived is known
    // by the time addon is checked.
    temp.write("in/modules.bind", "startup-order check,\n    addon\n");
    run = generate();
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(fs::exists(dir / "out" / "gen" / "addon" / "later.cpp"));
}

TEST_F(GeneratorChecksTest, InconsistentDescriptionsStopTheBuild) {
    struct Case {
        const char* classes;
        // Set only by the cases whose fault lies in the order line or needs a shorter one.
        const char* module;  // null: the default module file
        const char* message;
    };
    // Each case breaks one rule and gives part of the message it must cause. For example, (int,
    // bool = true) expects a Count of 1, since only the parameter without a default counts, so
    // writing 2 is refused.
    const Case cases[] = {
        {"class cc.Base : cc.Ref\n| get | method | () | int | 1 | |\n", nullptr,
         "classes.bind:2: cc.Base:get: Count says 1 but the argument lists expect 0"},
        {"class cc.Base : cc.Ref\n| make | static | (int); (bool, int) | Base* | 2 | |\n", nullptr,
         "form static calls one engine function, but 2 are listed: write static*"},
        {"class cc.Base : cc.Ref\n| make | static* | (int) | Base* | 1 | |\n", nullptr,
         "form static* chooses among several engine functions, but one is listed: write static"},
        {"class cc.Base : cc.Ref\n| f | method | (int, bool = true) | void | 2 | |\n", nullptr,
         "Count says 2 but the argument lists expect 1"},
        {"class cc.Derived : cc.Base\nclass cc.Base : cc.Ref\n",
         "module cc\nregistration r\norder 2: cc.Derived, cc.Base\n",
         "cc.Derived comes before its Lua base cc.Base in the registration order"},
        {"class cc.Derived : cc.Missing\n", nullptr,
         "classes.bind:1: the Lua base cc.Missing of cc.Derived is described nowhere"},
        {"class cc.Stray : cc.Ref\n", nullptr, "class cc.Stray is not in the registration order"},
        {"class cc.Base : cc.Ref\n", "module cc\nregistration r\norder 4: cc.Base\n",
         "the order names 1 classes but says 4"},
        {"class cc.Base : cc.Ref\n| get | method | () | int |\n", nullptr, "a row has 5 or 6 cells, found 4"},
        {"class cc.Base : cc.Ref\n| get | member | () | int | 0 | |\n", nullptr,
         "form 'member' is none of new, method, static, static*"},
        {"class cc.Base : cc.Ref\n| new | new | () | Base* | 0 | |\n", nullptr,
         "a constructor's result is \"new\""},
        {"class cc.Base : cc.Ref\n| f | method | (int = 1, bool) | void | 0 | |\n", nullptr,
         "a parameter without default follows one with a default"},
    };
    for (const Case& c : cases) {
        // Both files are written anew each round, so a module text from one case doesn't carry
        // over into the next.
        write("module.bind", c.module ? c.module : kModule);
        write("classes.bind", c.classes);
        const GeneratorRun run = generate();
        // Expectations and not assertions, so that one failing case doesn't hide the results of
        // those after it.
        EXPECT_EQ(1, run.status) << c.classes;
        // A search and not a comparison, because the output may hold more than the message, such
        // as the path of the file.
        EXPECT_NE(std::string::npos, run.output.find(c.message))
            << "expected: " << c.message << "\ngot: " << run.output;
    }
}

}  // namespace
