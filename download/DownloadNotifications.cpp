// Posting results to the main thread and handing them to the Lua handlers.
#include "download/CDownLoad.h"

#include "engine/base/Scheduler.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"

void CDownLoad::post(void (*deliver)(CDownLoad*, int32_t), int32_t code) {
    CDownLoad* self = this;
    const uint64_t postedBy = generation;
    postToMainThread([self, postedBy, deliver, code] {
        // After the stop at exit (or for an older service) there is nothing
        // left to report to.
        CDownLoad* live = liveInstance();
        if (live == self && live->generation == postedBy) deliver(live, code);
    });
}

void CDownLoad::postToMainThread(std::function<void()> work) {
    mainScheduler->performFunctionInEngineThread(std::move(work));
}

void CDownLoad::postError(int32_t code) {
    post([](CDownLoad* service, int32_t c) { service->notifyError(c); }, code);
}

bool CDownLoad::takeOldestRecord(DownloadTask& record, bool remove) {
    std::lock_guard<std::mutex> lock(runningMutex);
    if (runningTasks.empty()) return false;
    if (remove) {
        record = std::move(runningTasks.front());
        runningTasks.pop_front();
    } else {
        record = runningTasks.front();
    }
    return true;
}

void CDownLoad::callHandler(int32_t functionId, int argCount) {
    luaStack->callHandler(functionId, argCount);
}

namespace {
void putBytes(LuaStack* stack, const std::string& text) { stack->putBytes(text.data(), text.size()); }
}  // namespace

void CDownLoad::notifyError(int32_t code) {
    DownloadTask record;
    if (!takeOldestRecord(record, true) || handlers[DownloadNotifyError] == -1) return;
    luaStack->putInt(code);
    putBytes(luaStack, record.file);
    putBytes(luaStack, record.name);
    callHandler(handlers[DownloadNotifyError], 3);
}

void CDownLoad::notifyProgress() {
    DownloadTask record;
    if (!takeOldestRecord(record, false) || handlers[DownloadNotifyProgress] == -1) return;
    // Plain Lua numbers, not 32-bit integers: sizes of 2 GiB and more stay exact.
    lua_State* L = luaStack->luaState();
    lua_pushnumber(L, record.total);
    lua_pushnumber(L, record.downloaded);
    putBytes(luaStack, record.file);
    putBytes(luaStack, record.name);
    putBytes(luaStack, record.extra);
    callHandler(handlers[DownloadNotifyProgress], 5);
}

void CDownLoad::notifyDownloaded() {
    DownloadTask record;
    if (!takeOldestRecord(record, false) || handlers[DownloadNotifyDownloaded] == -1) return;
    putBytes(luaStack, record.file);
    putBytes(luaStack, record.name);
    callHandler(handlers[DownloadNotifyDownloaded], 2);
}

void CDownLoad::notifyProcessed() {
    DownloadTask record;
    if (!takeOldestRecord(record, false) || handlers[DownloadNotifyProcessed] == -1) return;
    putBytes(luaStack, record.file);
    putBytes(luaStack, record.mark);
    putBytes(luaStack, record.name);
    callHandler(handlers[DownloadNotifyProcessed], 3);
}

void CDownLoad::notifyCompleted() {
    DownloadTask record;
    if (!takeOldestRecord(record, true) || handlers[DownloadNotifyCompleted] == -1) return;
    putBytes(luaStack, record.file);
    putBytes(luaStack, record.name);
    callHandler(handlers[DownloadNotifyCompleted], 2);
}

int CDownLoad::registerCallFunc(int32_t kind, int32_t functionId) {
    if (functionId == -1 || kind < 0 || kind >= DownloadNotificationCount) return -1;
    int32_t previous = handlers[kind];
    handlers[kind] = functionId;
    // A replaced handler is released, so re-registering never piles up functions.
    if (previous != -1 && previous != functionId) LuaEngine::instance()->releaseHandler(previous);
    return 1;
}
