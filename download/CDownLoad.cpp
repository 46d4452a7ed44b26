/*
 * Downloads files on one background thread and reports each stage on the main thread. A submitted
 * task waits in the pending queue until the worker moves it to the back of the running queue,
 * transfers it and runs its completion step, posting notifications on the way. Deliveries read the
 * front of the running queue while the worker uses the back, so a finished task's record stays
 * until its final notification removes it. Cancelling sets a flag in the record and wakes the
 * transfer; the worker acts on the flag at its own checks.
 */
#include "download/CDownLoad.h"

#include <curl/curl.h>

#include <utility>

#include "download/DownloadPaths.h"
#include "download/HttpTransfer.h"
#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"

namespace {
CDownLoad* serviceInstance = nullptr;
// Counts the services made. A new service may be allocated at the address of a deleted one, and
// the number still tells their posts apart.
uint64_t lastGeneration = 0;

// Every update archive is fetched to this one staging file under the work directory.
const char* const updateStagingFile = "tmp_update/tmp_download_file.zip";
}  // namespace

CDownLoad* CDownLoad::liveInstance() { return serviceInstance; }

CDownLoad* CDownLoad::getInstance() {
    if (serviceInstance) return serviceInstance;
    serviceInstance = new CDownLoad();
    serviceInstance->startWorker();
    return serviceInstance;
}

CDownLoad::CDownLoad()
    : completion({[this] { return currentTaskCancelled(); },
                  [this](int32_t code) { post(DownloadNotifyError, code); },
                  [this](std::function<void()> work) { postToMainThread(std::move(work)); }}),
      mainScheduler(veng::Director::getInstance()->getScheduler()),
      generation(++lastGeneration) {}

CDownLoad::~CDownLoad() = default;

void CDownLoad::startWorker() {
    // Runs before the worker exists, because libcurl's global setup is not guaranteed to be
    // thread-safe; destroyInstance makes the matching cleanup call after the join.
    curl_global_init(CURL_GLOBAL_ALL);
    if (workerThread) return;
    stopRequested = false;
    workerThread.reset(new std::thread(&CDownLoad::workerLoop, this));
}

void CDownLoad::destroyInstance() {
    CDownLoad* service = serviceInstance;
    if (!service) return;
    {
        // Setting the flag under sleepMutex keeps it from falling between the worker's last check
        // and its wait, where the wake-up would be lost and the join would hang.
        std::lock_guard<std::mutex> lock(service->sleepMutex);
        service->stopRequested = true;
    }
    service->wakeUp.notify_all();
    // The worker leaves its loop only once the pending queue is empty, so waiting tasks are
    // cancelled here and pass through runTask without a download. The stop flag is already set,
    // which lets nameless transfers abort too.
    service->terminateAllTask();  // also wakes a transfer that waits on a silent server
    if (service->workerThread) service->workerThread->join();
    {
        std::lock_guard<std::mutex> lock(service->pendingMutex);
        service->pendingTasks.clear();
    }
    curl_global_cleanup();
    // Cleared before the delete, so posts still waiting on the main thread find no live service
    // and do nothing.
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
    // The task is already queued when this lock is taken. A worker about to sleep therefore either
    // sees the task in its check or is already waiting when the notification comes.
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
    // The worker reads this copy without a lock. Later cancellations and progress go to the record
    // in the queue, so those must be looked up there.
    task = runningTasks.back();
    return true;
}

void CDownLoad::sleepUntilWoken() {
    // sleepMutex is held from the checks until the wait releases it, so neither a submission nor a
    // stop can slip in between. A spurious wake-up does no harm, since workerLoop looks at the
    // queue again.
    std::unique_lock<std::mutex> sleepLock(sleepMutex);
    {
        std::lock_guard<std::mutex> pendingLock(pendingMutex);
        if (!pendingTasks.empty()) return;
    }
    if (stopRequested) return;
    wakeUp.wait(sleepLock);
}

// Pending is marked before running: a task that moves across between the two steps carries its
// mark along, while the reverse order could miss it. Tasks are marked, not removed, so that the
// worker still reports them.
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

// Returns 1 whether or not a task had the name; -1 means only a null name. Every pending task of
// that name is marked.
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

// activeTransfer points to a local of downloadFile. Holding transferMutex during the call keeps
// that object alive, because the worker must take the same lock to clear the pointer before the
// transfer is destroyed.
void CDownLoad::wakeTransfer() {
    std::lock_guard<std::mutex> lock(transferMutex);
    if (activeTransfer) activeTransfer->wake();
}

bool CDownLoad::isCurrentTaskCancelled() {
    const bool cancelled = currentTaskCancelled();
    if (cancelled) post(DownloadNotifyError, DownloadErrorCancelled);
    return cancelled;
}

bool CDownLoad::currentTaskCancelled() {
    std::lock_guard<std::mutex> lock(runningMutex);
    return !runningTasks.empty() && runningTasks.back().cancelled;
}

size_t CDownLoad::runningTaskCount() {
    std::lock_guard<std::mutex> lock(runningMutex);
    return runningTasks.size();
}

bool CDownLoad::runTask(DownloadTask& task) {
    if (isCurrentTaskCancelled()) return false;

    const bool updateArchive = task.type == 0 && task.mark == "ucp";
    // dir and file are joined without a separator: "res/" and "a.png" give "res/a.png", but "res"
    // would give "resa.png". An update archive uses neither for its download target.
    const std::string relative =
        updateArchive ? updateStagingFile : download::withForwardSlashes(task.dir + task.file);
    // A target that would leave the work directory, as written or through a
    // link on disk, is refused before anything is made.
    const std::string workDirectory = veng::FileUtils::getInstance()->getWorkDirectory();
    if (!veng::FileUtils::landsInside(workDirectory, relative) ||
        veng::FileUtils::makeDirectoriesInside(workDirectory, relative) == -1) {
        post(DownloadNotifyError, DownloadErrorLocalFile);
        return false;
    }
    const std::string target = workDirectory + relative;
    if (!downloadFile(target, task)) return false;

    post(DownloadNotifyDownloaded);
    progressThrottle.reset();

    if (!completion.run(target, task)) return false;
    post(DownloadNotifyProcessed);
    post(DownloadNotifyCompleted);
    return true;
}

bool CDownLoad::downloadFile(const std::string& target, const DownloadTask& task) {
    if (isCurrentTaskCancelled()) return false;

    download::HttpTransfer transfer(task.url);
    transfer.setCancelTest([this] { return isTransferCancelled(); });
    transfer.setProgress(&progressThrottle, [this](int64_t expected, int64_t received) {
        storeProgress(double(expected), double(received));
        post(DownloadNotifyProgress);
    });
    // A cancellation or the stop at exit wakes the transfer from its wait.
    {
        std::lock_guard<std::mutex> lock(transferMutex);
        activeTransfer = &transfer;
    }
    const download::HttpTransfer::Outcome outcome = transfer.fetchToFile(target);
    {
        std::lock_guard<std::mutex> lock(transferMutex);
        activeTransfer = nullptr;
    }
    switch (outcome) {
        case download::HttpTransfer::Outcome::Done:
            break;
        case download::HttpTransfer::Outcome::LocalFileFailed:
            post(DownloadNotifyError, DownloadErrorLocalFile);
            return false;
        case download::HttpTransfer::Outcome::SetupFailed:
            post(DownloadNotifyError, DownloadErrorSetup);
            return false;
        case download::HttpTransfer::Outcome::Failed:
            // The check posts the cancellation error itself, so a failed transfer reports one
            // error, either cancelled or transfer.
            if (!isCurrentTaskCancelled()) post(DownloadNotifyError, DownloadErrorTransfer);
            return false;
    }
    // The last throttled report may lag behind: a transfer that reported
    // progress ends with one report of the exact final counts.
    const int64_t received = transfer.received(), expected = transfer.expected();
    // Without a positive expected size the received count stands in for the total: 700 received
    // with 0 expected is stored as 700 of 700.
    storeProgress(expected > 0 ? double(expected) : double(received), double(received));
    if (transfer.reportedProgress()) post(DownloadNotifyProgress);
    return true;
}

bool CDownLoad::isTransferCancelled() {
    std::lock_guard<std::mutex> lock(runningMutex);
    if (runningTasks.empty()) return false;
    const DownloadTask& task = runningTasks.back();
    // A task without a name cannot be singled out, so its transfer runs on
    // until the stop at exit, which aborts every transfer.
    return task.cancelled && (!task.name.empty() || stopRequested);
}

void CDownLoad::storeProgress(double expected, double received) {
    std::lock_guard<std::mutex> lock(runningMutex);
    if (runningTasks.empty()) return;
    runningTasks.back().downloaded = received;
    runningTasks.back().total = expected;
}

void CDownLoad::setExtractionChunkHook(std::function<void()> hook) {
    download::TaskCompletion::setExtractionChunkHook(std::move(hook));
}

bool CDownLoad::completeUpdate(const std::string& archive, const std::string& dir) {
    DownloadTask task;
    task.type = 0;
    task.mark = "ucp";
    task.dir = dir;
    return completion.run(archive, task);
}

void CDownLoad::post(DownloadNotification kind, int32_t code) {
    CDownLoad* self = this;
    const uint64_t postedBy = generation;
    // Runs later on the main thread, perhaps after the service is deleted, so self is only
    // compared as a pointer and never dereferenced.
    postToMainThread([self, postedBy, kind, code] {
        // After the stop at exit (or for an older service) there is nothing
        // left to report to.
        CDownLoad* live = liveInstance();
        if (live == self && live->generation == postedBy) live->notify(kind, code);
    });
}

void CDownLoad::postToMainThread(std::function<void()> work) {
    mainScheduler->performFunctionInEngineThread(std::move(work));
}

// An error or completion removes the record even when no callback is registered for it; otherwise
// the next task's notifications would be handed the old record.
void CDownLoad::notify(DownloadNotification kind, int32_t code) {
    DownloadTask record;
    const bool last = kind == DownloadNotifyError || kind == DownloadNotifyCompleted;
    if (!takeOldestRecord(record, last)) return;
    // This copy keeps the callback alive if it replaces its own registration while running. No
    // queue lock is held during the call, so it may submit or cancel tasks.
    const std::shared_ptr<const Callback> callback = callbacks[kind];
    if (callback) (*callback)(code, record);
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

// An empty callback clears the slot, and notifications of that kind are then delivered to nobody.
int CDownLoad::registerCallFunc(int32_t kind, Callback callback) {
    if (kind < 0 || kind >= DownloadNotificationCount) return -1;
    // A replaced callback is dropped, so re-registering never piles up handlers.
    callbacks[kind] = callback ? std::make_shared<const Callback>(std::move(callback)) : nullptr;
    return 1;
}
