#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "download/DownloadTask.h"
#include "download/ProgressThrottle.h"
#include "download/TaskCompletion.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace download {
class HttpTransfer;
}
namespace veng {
class Scheduler;
}

// The client's download service: one worker thread runs queued tasks one at a
// time, in submission order (fetch a URL into a file under the work directory,
// then maybe unpack an update archive or run mark actions: TaskCompletion).
// Every result is posted to the main thread and handed to the callback of its
// kind there.
//
// Threads: everything public runs on the main thread; the worker runs
// workerLoop and all it calls. pendingMutex and runningMutex each guard their
// queue with the records in it; when both are held, pendingMutex comes first,
// and sleepMutex comes before either.
class CDownLoad : public veng::Ref {
public:
    static CDownLoad* getInstance();
    // Stops the service at exit: cancels every task, aborts a running transfer
    // at once, joins the worker and frees the service. Nothing when absent.
    static void destroyInstance();

    // 0 queued; -1 when url, file or dir is null. Null mark/name/extra read as "".
    int sumbitTask(const char* url, const char* file, const char* dir, int32_t type, const char* mark,
                   const char* name, const char* extra);
    int terminateAllTask();
    int terminateCurrentTask();
    int terminateTask(const char* name);
    // What a notification hands over: the error's code (0 for the other
    // kinds) and the task's record as the worker left it.
    using Callback = std::function<void(int32_t code, const DownloadTask& record)>;
    // 1 stored (an earlier callback of the kind is dropped); -1 for a kind
    // outside 0..4, whose callback is dropped on return.
    int registerCallFunc(int32_t kind, Callback callback);

    // Records whose final notification has not been delivered yet.
    size_t runningTaskCount();

    // Test seam: called on the worker after each extracted chunk is written.
    static void setExtractionChunkHook(std::function<void()> hook);
    // Test seam: the completion step of an update task ("ucp") on `archive`,
    // extracting under the work directory + `dir`, run on the calling
    // thread. Errors are posted as the worker posts them.
    bool completeUpdate(const std::string& archive, const std::string& dir);

    ~CDownLoad() override;

private:
    CDownLoad();

    void startWorker();
    void workerLoop();
    bool takeNextTask(DownloadTask& task);
    void sleepUntilWoken();
    void wakeTransfer();

    // One task (transfer and completion action), on the worker.
    bool runTask(DownloadTask& task);
    bool downloadFile(const std::string& target, const DownloadTask& task);
    bool isTransferCancelled();
    void storeProgress(double expected, double received);
    // Whether the running task was cancelled; the first posts the
    // cancellation when it was, the second leaves that to its caller.
    bool isCurrentTaskCancelled();
    bool currentTaskCancelled();

    // The service deliveries may reach (main thread only).
    static CDownLoad* liveInstance();

    // Posting to the main thread: the notification is dropped if the service
    // is gone (or replaced) by the time the main thread runs it.
    void post(DownloadNotification kind, int32_t code = 0);
    void postToMainThread(std::function<void()> work);
    // A delivery on the main thread, in the order the worker posted them: the
    // oldest running record to the kind's callback (error and completed also
    // remove the record).
    void notify(DownloadNotification kind, int32_t code);
    bool takeOldestRecord(DownloadTask& record, bool remove);

    std::atomic<bool> stopRequested{false};
    std::mutex pendingMutex;
    std::deque<DownloadTask> pendingTasks;
    std::mutex runningMutex;
    std::deque<DownloadTask> runningTasks;
    std::mutex sleepMutex;
    std::condition_variable wakeUp;
    std::unique_ptr<std::thread> workerThread;
    download::TaskCompletion completion;

    // Progress reports at most every 500 ms (worker only). A failed transfer
    // leaves it as it is, so the next transfer's first report comes early.
    download::ProgressThrottle progressThrottle{500};

    // The running transfer, so a cancellation can wake it from its wait.
    std::mutex transferMutex;
    download::HttpTransfer* activeTransfer = nullptr;

    // Shared with the delivery running, which keeps its callback alive
    // whatever the callback registers or stops.
    std::shared_ptr<const Callback> callbacks[DownloadNotificationCount];
    // The main thread's scheduler, taken (and retained) on the main thread so
    // the worker never has to reach for the Director itself.
    veng::RefPtr<veng::Scheduler> mainScheduler;
    uint64_t generation = 0;
};
