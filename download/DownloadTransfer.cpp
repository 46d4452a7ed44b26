// One task on the worker: the target path, the transfer and its progress.
#include <cstdio>
#include <curl/curl.h>
#include <unistd.h>

#include "download/CDownLoad.h"
#include "download/DownloadPaths.h"
#include "engine/platform/FileUtils.h"
#include "platform/MonotonicClock.h"

namespace {
// Every update archive is fetched to this one staging file under the work directory.
const char* const updateStagingFile = "tmp_update/tmp_download_file.zip";
const long connectTimeoutSeconds = 5;
const long lowSpeedLimitBytes = 1;
const long lowSpeedTimeSeconds = 5;
const long maxRedirects = 10;

// libcurl's write function: a short write ends the transfer with an error.
size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    return fwrite(data, size, count, static_cast<FILE*>(file));
}
}  // namespace

bool CDownLoad::runTask(DownloadTask& task) {
    if (isCurrentTaskCancelled()) return false;

    const bool updateArchive = task.type == 0 && task.mark == "ucp";
    const std::string relative = updateArchive ? updateStagingFile : download::withForwardSlashes(task.dir + task.file);
    // A target that would leave the work directory is refused before anything is made.
    if (!download::staysInside(relative)) {
        postError(DownloadErrorLocalFile);
        return false;
    }
    const std::string target = veng::FileUtils::getInstance()->getWorkDirectory() + relative;
    if (download::makeDirectories(target) == -1) {
        postError(DownloadErrorLocalFile);
        return false;
    }
    if (!downloadFile(target, task)) return false;

    post([](CDownLoad* service, int32_t) { service->notifyDownloaded(); });
    progressElapsed = 0;
    progressLastClock = 0;

    if (!processTask(target, task)) return false;
    post([](CDownLoad* service, int32_t) { service->notifyProcessed(); });
    post([](CDownLoad* service, int32_t) { service->notifyCompleted(); });
    return true;
}

bool CDownLoad::downloadFile(const std::string& target, const DownloadTask& task) {
    if (isCurrentTaskCancelled()) return false;

    // The body goes to a fresh file beside the target, which replaces the
    // target only once the transfer succeeded: a failure never destroys a good file.
    // Temporaries of this target that a killed client left go first.
    download::removeStaleTemporaries(target);
    std::string partial;
    FILE* output = download::openTemporaryBeside(target, partial);
    if (!output) {
        postError(DownloadErrorLocalFile);
        return false;
    }
    auto discardPartial = [&] {
        if (output) fclose(output);
        output = nullptr;
        unlink(partial.c_str());
    };

    CURL* curl = curl_easy_init();
    CURLM* multi = curl ? curl_multi_init() : nullptr;
    if (!curl || !multi) {
        if (curl) curl_easy_cleanup(curl);
        postError(DownloadErrorSetup);
        discardPartial();
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, task.url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, output);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onTransferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, lowSpeedLimitBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedTimeSeconds);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // Script-supplied URLs may reach only web servers, through a bounded
    // number of redirects, with the server's certificate checked.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);

    // The transfer runs in a multi handle so a cancellation or the stop at
    // exit can wake it at once, even while a silent server keeps it waiting.
    curl_multi_add_handle(multi, curl);
    {
        std::lock_guard<std::mutex> lock(transferMutex);
        activeTransfer = multi;
    }
    progressPostedThisTransfer = false;
    CURLcode result = CURLE_RECV_ERROR;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        bool finished = false;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                finished = true;
            }
        }
        if (finished || running == 0) break;
        if (isTransferCancelled()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(transferMutex);
        activeTransfer = nullptr;
    }
    curl_off_t received = 0;
    curl_off_t expected = -1;
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);

    if (result != CURLE_OK) {
        if (!isCurrentTaskCancelled()) postError(DownloadErrorTransfer);
        discardPartial();
        return false;
    }
    const bool closed = fclose(output) == 0;
    output = nullptr;
    if (!closed || rename(partial.c_str(), target.c_str()) != 0) {
        postError(DownloadErrorLocalFile);
        discardPartial();
        return false;
    }
    // The last throttled report may lag behind: a transfer that reported
    // progress ends with one report of the exact final counts.
    storeProgress(expected > 0 ? double(expected) : double(received), double(received));
    if (progressPostedThisTransfer) post([](CDownLoad* service, int32_t) { service->notifyProgress(); });
    return true;
}

int CDownLoad::onTransferProgress(void* data, int64_t expected, int64_t received, int64_t, int64_t) {
    auto* service = static_cast<CDownLoad*>(data);
    if (!service) return 0;
    if (service->isTransferCancelled()) return 1;

    // Throttled by elapsed time on a monotonic clock, however often libcurl calls.
    int64_t last = service->progressLastClock;
    const int64_t now = platform::monotonicMilliseconds();
    if (last <= 0) last = now;
    service->progressLastClock = now;
    service->progressElapsed += now - last;
    if (service->progressElapsed < service->progressInterval) return 0;

    service->storeProgress(double(expected), double(received));
    service->progressElapsed = 0;
    service->progressPostedThisTransfer = true;
    service->post([](CDownLoad* s, int32_t) { s->notifyProgress(); });
    return 0;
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
