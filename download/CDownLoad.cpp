// The service object, its queues, the worker thread and cancellation.
#include "download/CDownLoad.h"

#include <curl/curl.h>

#include "download/HttpTransfer.h"
#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"

namespace {
CDownLoad* serviceInstance = nullptr;
uint64_t lastGeneration = 0;
}  // namespace

CDownLoad* CDownLoad::liveInstance() { return serviceInstance; }

CDownLoad* CDownLoad::getInstance() {
    if (serviceInstance) return serviceInstance;
    serviceInstance = new CDownLoad();
    serviceInstance->startWorker();
    return serviceInstance;
}

CDownLoad::CDownLoad()
    : unzipBuffer(new unsigned char[unzipBufferSize]()),
      luaStack(LuaEngine::instance()->luaStack()),
      mainScheduler(veng::Director::getInstance()->getScheduler()),
      generation(++lastGeneration) {
    mainScheduler->retain();
}

CDownLoad::~CDownLoad() { mainScheduler->release(); }

void CDownLoad::startWorker() {
    curl_global_init(CURL_GLOBAL_ALL);
    if (workerThread) return;
    stopRequested = false;
    workerThread.reset(new std::thread(&CDownLoad::workerLoop, this));
}

void CDownLoad::destroyInstance() {
    CDownLoad* service = serviceInstance;
    if (!service) return;
    {
        std::lock_guard<std::mutex> lock(service->sleepMutex);
        service->stopRequested = true;
    }
    service->wakeUp.notify_all();
    service->terminateAllTask();  // also wakes a transfer that waits on a silent server
    if (service->workerThread) service->workerThread->join();
    {
        std::lock_guard<std::mutex> lock(service->pendingMutex);
        service->pendingTasks.clear();
    }
    curl_global_cleanup();
    serviceInstance = nullptr;
    delete service;
}

int CDownLoad::sumbitTask(const char* url, const char* file, const char* dir, int32_t type, const char* mark,
                          const char* name, const char* extra) {
    if (!url || !file || !dir) return -1;
    DownloadTask task;
    task.type = type;
    task.url = url;
    task.file = file;
    task.dir = dir;
    task.mark = mark ? mark : "";
    task.name = name ? name : "";
    task.extra = extra ? extra : "";
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingTasks.push_back(std::move(task));
    }
    std::lock_guard<std::mutex> lock(sleepMutex);
    wakeUp.notify_one();
    return 0;
}

void CDownLoad::workerLoop() {
    DownloadTask task;
    for (;;) {
        if (takeNextTask(task)) {
            runTask(task);
            continue;
        }
        if (stopRequested) return;
        sleepUntilWoken();
    }
}

bool CDownLoad::takeNextTask(DownloadTask& task) {
    // Both queues are locked for the move, so a cancellation request can never
    // fall between them and miss the task.
    std::lock_guard<std::mutex> pendingLock(pendingMutex);
    if (pendingTasks.empty()) return false;
    std::lock_guard<std::mutex> runningLock(runningMutex);
    runningTasks.push_back(std::move(pendingTasks.front()));
    pendingTasks.pop_front();
    task = runningTasks.back();
    return true;
}

void CDownLoad::sleepUntilWoken() {
    std::unique_lock<std::mutex> sleepLock(sleepMutex);
    {
        std::lock_guard<std::mutex> pendingLock(pendingMutex);
        if (!pendingTasks.empty()) return;
    }
    if (stopRequested) return;
    wakeUp.wait(sleepLock);
}

int CDownLoad::terminateAllTask() {
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        for (DownloadTask& task : pendingTasks) task.cancelled = true;
    }
    {
        std::lock_guard<std::mutex> lock(runningMutex);
        for (DownloadTask& task : runningTasks) task.cancelled = true;
    }
    wakeTransfer();
    return 1;
}

int CDownLoad::terminateCurrentTask() {
    {
        std::lock_guard<std::mutex> lock(runningMutex);
        if (runningTasks.empty()) return -1;
        runningTasks.back().cancelled = true;
    }
    wakeTransfer();
    return 1;
}

int CDownLoad::terminateTask(const char* name) {
    if (!name) return -1;
    const std::string key(name);
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        for (DownloadTask& task : pendingTasks)
            if (task.name == key) task.cancelled = true;
    }
    {
        std::lock_guard<std::mutex> lock(runningMutex);
        for (DownloadTask& task : runningTasks) {
            if (task.name == key) {
                task.cancelled = true;
                break;
            }
        }
    }
    wakeTransfer();
    return 1;
}

void CDownLoad::wakeTransfer() {
    std::lock_guard<std::mutex> lock(transferMutex);
    if (activeTransfer) activeTransfer->wake();
}

bool CDownLoad::isCurrentTaskCancelled() {
    bool cancelled;
    {
        std::lock_guard<std::mutex> lock(runningMutex);
        cancelled = !runningTasks.empty() && runningTasks.back().cancelled;
    }
    if (cancelled) postError(DownloadErrorCancelled);
    return cancelled;
}

size_t CDownLoad::runningTaskCount() {
    std::lock_guard<std::mutex> lock(runningMutex);
    return runningTasks.size();
}
