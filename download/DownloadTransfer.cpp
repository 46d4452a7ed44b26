// One task on the worker: the target path, the transfer and its progress.
// The transfer itself is download::HttpTransfer.
#include "download/CDownLoad.h"
#include "download/DownloadPaths.h"
#include "download/HttpTransfer.h"
#include "engine/platform/FileUtils.h"

namespace {
// Every update archive is fetched to this one staging file under the work directory.
const char* const updateStagingFile = "tmp_update/tmp_download_file.zip";
}  // namespace

bool CDownLoad::runTask(DownloadTask& task) {
    if (isCurrentTaskCancelled()) return false;

    const bool updateArchive = task.type == 0 && task.mark == "ucp";
    const std::string relative =
        updateArchive ? updateStagingFile : download::withForwardSlashes(task.dir + task.file);
    // A target that would leave the work directory, as written or through a
    // link on disk, is refused before anything is made.
    const std::string workDirectory = veng::FileUtils::getInstance()->getWorkDirectory();
    if (!download::landsInside(workDirectory, relative) ||
        download::makeDirectoriesInside(workDirectory, relative) == -1) {
        postError(DownloadErrorLocalFile);
        return false;
    }
    const std::string target = workDirectory + relative;
    if (!downloadFile(target, task)) return false;

    post([](CDownLoad* service, int32_t) { service->notifyDownloaded(); });
    progressThrottle.reset();

    if (!processTask(target, task)) return false;
    post([](CDownLoad* service, int32_t) { service->notifyProcessed(); });
    post([](CDownLoad* service, int32_t) { service->notifyCompleted(); });
    return true;
}

bool CDownLoad::downloadFile(const std::string& target, const DownloadTask& task) {
    if (isCurrentTaskCancelled()) return false;

    download::HttpTransfer transfer(task.url);
    transfer.setCancelTest([this] { return isTransferCancelled(); });
    transfer.setProgress(&progressThrottle, [this](int64_t expected, int64_t received) {
        storeProgress(double(expected), double(received));
        post([](CDownLoad* service, int32_t) { service->notifyProgress(); });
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
            postError(DownloadErrorLocalFile);
            return false;
        case download::HttpTransfer::Outcome::SetupFailed:
            postError(DownloadErrorSetup);
            return false;
        case download::HttpTransfer::Outcome::Failed:
            if (!isCurrentTaskCancelled()) postError(DownloadErrorTransfer);
            return false;
    }
    // The last throttled report may lag behind: a transfer that reported
    // progress ends with one report of the exact final counts.
    const int64_t received = transfer.received(), expected = transfer.expected();
    storeProgress(expected > 0 ? double(expected) : double(received), double(received));
    if (transfer.reportedProgress()) post([](CDownLoad* service, int32_t) { service->notifyProgress(); });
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
