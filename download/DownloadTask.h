#pragma once

#include <cstdint>
#include <string>

// One queued download. Queues and the worker each hold their own copy.
struct DownloadTask {
    int32_t type = 0;  // 0 with mark "ucp": update archive; 2: mark actions; else download only
    std::string name;  // the script's name for the task, key of terminateTask
    std::string mark;  // "ucp" for type 0; "exe"/"shd" actions split at "|" for type 2
    std::string url;
    std::string file;        // appended to dir
    std::string dir;         // appended to the work directory
    std::string extra;       // handed back with progress notifications only
    double downloaded = 0;   // bytes received so far
    double total = 0;        // bytes expected
    bool cancelled = false;  // set by the cancellation requests, never cleared
};

// Codes of the error notification; scripts rely on these values.
enum DownloadError : int32_t {
    DownloadErrorTransfer = 1,   // the transfer failed
    DownloadErrorLocalFile = 2,  // a local file or directory cannot be made (or is refused)
    DownloadErrorArchive = 3,    // the update archive cannot be read (or holds a refused entry)
    DownloadErrorSetup = 5,      // no transfer could be set up
    DownloadErrorCancelled = 6,
};

// The five notification kinds, each with its own callback.
enum DownloadNotification : int32_t {
    DownloadNotifyError = 0,
    DownloadNotifyProgress = 1,
    DownloadNotifyDownloaded = 2,
    DownloadNotifyProcessed = 3,
    DownloadNotifyCompleted = 4,
    DownloadNotificationCount = 5,
};
