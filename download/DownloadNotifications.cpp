// Posting results to the main thread and handing them to the Lua handlers.
#include "download/CDownLoad.h"

#include <utility>

#include "engine/base/Scheduler.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"

// Carries download results to the main thread and hands them to the Lua handlers. A posted call
// runs only while the live service has the same address and generation as the poster, so a later
// service that reuses the address gets no stale results. The notify methods read the front of
// runningTasks under its lock, push the arguments and call the handler of their kind. Error and
// completion remove the record and the other three copy it, so posts must run in order for the
// front record to match.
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

// The lock ends with this call, before a handler runs, so a handler that calls back into the
// service does not meet a held runningMutex.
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

namespace {
void putBytes(LuaStack* stack, const std::string& text) { stack->putBytes(text.data(), text.size()); }
}  // namespace

void CDownLoad::notifyError(int32_t code) {
    DownloadTask record;
    // The record is taken before the handler is tested. In the other order, a task without an
    // error handler would stay at the front and later notifications would name the wrong file.
    if (!takeOldestRecord(record, true) || !handlers[DownloadNotifyError]) return;
    luaStack->putInt(code);
    putBytes(luaStack, record.file);
    putBytes(luaStack, record.name);
    // The count must equal the number of values pushed above: code, file and name.
    handlers[DownloadNotifyError].call(3);
}

void CDownLoad::notifyProgress() {
    DownloadTask record;
    if (!takeOldestRecord(record, false) || !handlers[DownloadNotifyProgress]) return;
    // Plain Lua numbers, not 32-bit integers: sizes of 2 GiB and more stay exact.
    lua_State* L = luaStack->luaState();
    lua_pushnumber(L, record.total);
    lua_pushnumber(L, record.downloaded);
    putBytes(luaStack, record.file);
    putBytes(luaStack, record.name);
    putBytes(luaStack, record.extra);
    handlers[DownloadNotifyProgress].call(5);
}

void CDownLoad::notifyDownloaded() {
    DownloadTask record;
    if (!takeOldestRecord(record, false) || !handlers[DownloadNotifyDownloaded]) return;
    putBytes(luaStack, record.file);
    putBytes(luaStack, record.name);
    handlers[DownloadNotifyDownloaded].call(2);
}

void CDownLoad::notifyProcessed() {
    DownloadTask record;
    if (!takeOldestRecord(record, false) || !handlers[DownloadNotifyProcessed]) return;
    putBytes(luaStack, record.file);
    putBytes(luaStack, record.mark);
    putBytes(luaStack, record.name);
    handlers[DownloadNotifyProcessed].call(3);
}

void CDownLoad::notifyCompleted() {
    DownloadTask record;
    if (!takeOldestRecord(record, true) || !handlers[DownloadNotifyCompleted]) return;
    putBytes(luaStack, record.file);
    putBytes(luaStack, record.name);
    handlers[DownloadNotifyCompleted].call(2);
}

int CDownLoad::registerCallFunc(int32_t kind, int32_t functionId) {
    // An id of -1 leaves the current handler in place; it does not unregister it.
    if (functionId == -1) return -1;
    return registerCallFunc(kind, LuaHandler::adopt(functionId));
}

int CDownLoad::registerCallFunc(int32_t kind, LuaHandler handler) {
    // Kinds 0 to 4 index the handlers; 5 is the count itself and is refused.
    if (kind < 0 || kind >= DownloadNotificationCount) return -1;
    // A replaced handler is released, so re-registering never piles up functions.
    handlers[kind] = std::move(handler);
    return 1;
}
