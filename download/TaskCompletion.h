#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "download/DownloadTask.h"

namespace download {

// What follows a good transfer, on the download worker: unpacking an update
// archive under the work directory, or the mark actions that start a
// downloaded program and close the client.
class TaskCompletion {
public:
    // How the completion reaches the service it works for.
    struct Service {
        // True when the running task has been cancelled. Nothing is posted:
        // the completion posts the cancellation once it has cleaned up, so
        // the script never hears of it while a temporary file still stands.
        std::function<bool()> cancelled;
        // Posts an error notification with `code`.
        std::function<void(int32_t code)> fail;
        // Runs `work` on the main thread, in order with the notifications.
        std::function<void(std::function<void()> work)> onMainThread;
    };

    explicit TaskCompletion(Service service);

    // The task's completion on the file fetched to `target`; false when it
    // failed (its error posted) or was cancelled.
    bool run(const std::string& target, const DownloadTask& task);

    // Test seam: called after each extracted chunk is written.
    static void setExtractionChunkHook(std::function<void()> hook);

private:
    bool extractArchive(const std::string& archive, const DownloadTask& task);
    // Posts the cancellation; false, as every step that gives up answers.
    bool giveUpCancelled();
    bool runMarkActions(const std::string& target, const DownloadTask& task);
    int startProcess(const std::string& path);

    static constexpr size_t chunkSize = 8192;

    Service _service;
    std::unique_ptr<unsigned char[]> _chunk;
};

}  // namespace download
