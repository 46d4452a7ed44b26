/*
 * Drives the download service the way a script would. SetUp selects a private work directory,
 * starts the server, defines the Lua class and registers recorders that append lines to the Lua
 * table `events`. submit then calls the Lua method, the pump functions run frames so that
 * notifications can arrive, and events() copies the table back into C++. Counting and filtering
 * both work on those text lines, so they rely on the kind being the first word.
 */
#include "DownloadTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "bindings/app/lua_CDownLoad.h"
#include "download/CDownLoad.h"
#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "script/LuaEngine.h"
#include "tests/support/Frames.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/LuaSnippet.h"

namespace fs = std::filesystem;

namespace dltest {

pid_t deadPid() {
    const pid_t child = fork();
    // _exit skips exit handlers and stdio flushing, so the child does not repeat output buffered
    // by the test process.
    if (child == 0) _exit(0);
    // Until it is waited for, an ended child stays a zombie and its pid still counts as existing.
    waitpid(child, nullptr, 0);
    return child;
}

std::string fromSibling(const std::string& dir) {
    // Relies on the closing slash: for "/tmp/x1/" parent_path() drops just the slash, filename()
    // gives "x1" and the result is "../x1/". Without the slash it would name the parent instead.
    return "../" + fs::path(dir).parent_path().filename().string() + "/";
}

namespace {
// Every handler records "<kind> <arg> <arg> ..." into the global `events`.
const char* const recorderPrelude = R"(
dl = CDownLoad:getInstance()
events = {}
local function recorder(kind)
    return function(...)
        local line = { kind }
        for i = 1, select("#", ...) do line[#line + 1] = tostring((select(i, ...))) end
        events[#events + 1] = table.concat(line, " ")
    end
end
for kind, name in ipairs({ "error", "progress", "downloaded", "processed", "completed" }) do
    assert(dl:registerCallFunc(kind - 1, recorder(name)) == 1)
end
)";
}  // namespace

void DownloadFixture::SetUp() {
    test_support::useWorkDirectory(_work.path());
    ASSERT_EQ(veng::FileUtils::getInstance()->getWorkDirectory(), _work.path());
    _server = new test_support::HttpTestServer(_served.path());
    // Has to precede the prelude, which calls CDownLoad:getInstance(). There ipairs counts from 1,
    // so `kind - 1` gives the kinds 0 to 4.
    lua_CDownLoad_define_classes(L());
    lua(recorderPrelude);
}

void DownloadFixture::TearDown() {
    // The service goes while its server still exists; functions left waiting for the engine thread
    // are dropped next, so that none runs in a later test.
    CDownLoad::destroyInstance();
    veng::Director::getInstance()->getScheduler()->removeAllFunctionsToBePerformedInEngineThread();
    // Also reached when the assertion in SetUp fails; the pointer is then null and delete does
    // nothing.
    delete _server;
    _server = nullptr;
}

lua_State* DownloadFixture::L() const { return LuaEngine::instance()->luaStack()->luaState(); }

void DownloadFixture::lua(const std::string& code) {
    const test_support::SnippetResult result = test_support::runSnippet(L(), code);
    if (!result.ok) ADD_FAILURE() << "Lua error: " << result.error;
    EXPECT_EQ(lua_gettop(L()), 0);
}

int DownloadFixture::submit(const std::string& url, const std::string& file, const std::string& dir, int type,
                            const std::string& mark, const std::string& name, const std::string& extra) {
    lua_State* state = L();
    lua_getglobal(state, "dl");
    lua_getfield(state, -1, "sumbitTask");
    // Turns "dl, function" into "function, dl", so that dl becomes the self argument.
    lua_insert(state, -2);
    for (const std::string* text : {&url, &file, &dir}) lua_pushlstring(state, text->data(), text->size());
    lua_pushnumber(state, type);
    for (const std::string* text : {&mark, &name, &extra}) lua_pushlstring(state, text->data(), text->size());
    // Eight arguments: self and the seven values pushed above.
    if (lua_pcall(state, 8, 1, 0) != 0) {
        ADD_FAILURE() << "sumbitTask: " << lua_tostring(state, -1);
        lua_pop(state, 1);
        // Keeps a raised error apart from the -1 of a refused task.
        return -99;
    }
    const int result = int(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return result;
}

std::vector<std::string> DownloadFixture::events() const {
    lua_State* state = L();
    std::vector<std::string> lines;
    lua_getglobal(state, "events");
    // If `events` is not a table the loop does not start and the result is empty; otherwise it
    // ends at the first nil.
    for (int i = 1; lua_istable(state, -1); ++i) {
        lua_rawgeti(state, -1, i);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            break;
        }
        // Copies the text before the pop, after which Lua may free it.
        lines.emplace_back(lua_tostring(state, -1));
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return lines;
}

std::vector<std::string> DownloadFixture::eventsWithoutProgress() const {
    std::vector<std::string> lines = events();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.rfind("progress ", 0) == 0; }),
                lines.end());
    return lines;
}

// Depends on the recorders for "error" and "completed": a test that replaces one of them hides
// those endings from the count and from pumpUntilFinished.
size_t DownloadFixture::finishedCount() const {
    size_t count = 0;
    for (const std::string& line : events())
        if (line.rfind("error ", 0) == 0 || line.rfind("completed ", 0) == 0) ++count;
    return count;
}

bool DownloadFixture::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return test_support::runFramesUntil(L(), done, limit);
}

bool DownloadFixture::pumpUntilFinished(size_t count, std::chrono::milliseconds limit) {
    return pumpUntil([&] { return finishedCount() >= count; }, limit);
}

}  // namespace dltest
