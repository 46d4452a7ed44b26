#include "download/TaskCompletion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "download/DownloadPaths.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/RegularFile.h"
#include "engine/base/ZipUtils.h"
#include "platform/Process.h"

namespace download {

namespace {
const size_t entryNameCapacity = 512;  // names of up to 511 bytes

std::function<void()>& extractionChunkHook() {
    static std::function<void()> hook;
    return hook;
}

// Reads the current entry's name; false when it cannot be read or is no
// usable name (empty, too long for the buffer, or with an embedded zero).
bool readEntryName(veng::unzFile archive, char (&name)[entryNameCapacity]) {
    std::memset(name, 0, sizeof name);
    veng::unz_file_info info;
    if (veng::unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    return info.size_filename > 0 && info.size_filename < entryNameCapacity &&
           std::strlen(name) == info.size_filename;
}

// Walks every entry once before anything is written, so an archive with a
// name that would land outside the extraction directory `dir`, or outside the
// work directory through a link on disk, writes nothing at all.
bool allEntriesLandInside(veng::unzFile archive, unsigned long entryCount, const std::string& workDirectory,
                          const std::string& dir) {
    char name[entryNameCapacity];
    for (unsigned long i = 0; i < entryCount; ++i) {
        if (!readEntryName(archive, name)) return false;
        const std::string relative = withForwardSlashes(name);
        if (!staysInside(relative) || !veng::FileUtils::landsInside(workDirectory, dir + relative))
            return false;
        if (i + 1 < entryCount && veng::unzGoToNextFile(archive) != UNZ_OK) return false;
    }
    return true;
}
// True for a zip archive with no entries: only its end record (and comment).
// The zip reader refuses to open one, yet it is a valid, empty update.
bool isEmptyZipArchive(const std::string& path) {
    FILE* file = veng::openRegularStreamForReading(path);
    if (!file) return false;
    unsigned char record[22];
    const bool whole = fread(record, 1, sizeof record, file) == sizeof record;
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fclose(file);
    auto word = [&](int at) { return unsigned(record[at]) | unsigned(record[at + 1]) << 8; };
    return whole && std::memcmp(record, "PK\x05\x06", 4) == 0 && word(8) == 0 && word(10) == 0 &&
           size == long(sizeof record) + long(word(20));
}
}  // namespace

TaskCompletion::TaskCompletion(Service service)
    : _service(std::move(service)), _chunk(new unsigned char[chunkSize]()) {}

void TaskCompletion::setExtractionChunkHook(std::function<void()> hook) {
    extractionChunkHook() = std::move(hook);
}

bool TaskCompletion::giveUpCancelled() {
    _service.fail(DownloadErrorCancelled);
    return false;
}

bool TaskCompletion::run(const std::string& target, const DownloadTask& task) {
    if (_service.cancelled()) return giveUpCancelled();
    switch (task.type) {
        case 0:
            return task.mark == "ucp" ? extractArchive(target, task) : true;
        case 2:
            return runMarkActions(target, task);
        default:
            return true;
    }
}

bool TaskCompletion::extractArchive(const std::string& archivePath, const DownloadTask& task) {
    if (_service.cancelled()) return giveUpCancelled();
    const std::string dir = withForwardSlashes(task.dir);
    const std::string workDirectory = veng::FileUtils::getInstance()->getWorkDirectory();
    if (!veng::FileUtils::landsInside(workDirectory, dir)) {
        _service.fail(DownloadErrorLocalFile);
        return false;
    }

    veng::unzFile archive = veng::openZipArchive(archivePath);
    if (!archive) {
        if (isEmptyZipArchive(archivePath)) return _service.cancelled() ? giveUpCancelled() : true;
        _service.fail(DownloadErrorArchive);
        return false;
    }
    veng::unz_global_info global;
    if (veng::unzGetGlobalInfo(archive, &global) != UNZ_OK ||
        !allEntriesLandInside(archive, global.number_entry, workDirectory, dir) ||
        (global.number_entry > 0 && veng::unzGoToFirstFile(archive) != UNZ_OK)) {
        veng::unzClose(archive);
        _service.fail(DownloadErrorArchive);
        return false;
    }
    // Every failure below closes the archive, then posts its code.
    auto fail = [&](int32_t code) {
        veng::unzClose(archive);
        _service.fail(code);
        return false;
    };

    unsigned char* chunk = _chunk.get();
    std::memset(chunk, 0, chunkSize);
    if (_service.cancelled()) return fail(DownloadErrorCancelled);

    StaleTemporaries staleTemporaries;
    char name[entryNameCapacity];
    for (unsigned long i = 0; i < global.number_entry; ++i) {
        if (!readEntryName(archive, name)) return fail(DownloadErrorArchive);
        if (_service.cancelled()) return fail(DownloadErrorCancelled);
        const std::string relative = dir + withForwardSlashes(name);
        if (veng::FileUtils::makeDirectoriesInside(workDirectory, relative) == -1)
            return fail(DownloadErrorLocalFile);
        const std::string entryPath = workDirectory + relative;
        if (_service.cancelled()) return fail(DownloadErrorCancelled);

        const bool directoryEntry = entryPath.back() == '/';
        if (!directoryEntry) {
            if (veng::unzOpenCurrentFile(archive) != UNZ_OK) return fail(DownloadErrorArchive);
            if (_service.cancelled()) {
                veng::unzCloseCurrentFile(archive);
                return fail(DownloadErrorCancelled);
            }
            // The entry goes to a temporary file beside its path and replaces
            // it only once it is whole: a corrupt entry, a cancellation or a
            // kill never costs the file that stood there (and the temporaries
            // a killed client left in its folder go, whichever entry they
            // were for). A symbolic-link entry is written as the plain file
            // it stores, and whatever is not a regular file at the path (a
            // link, above all) is refused.
            staleTemporaries.removeBeside(entryPath);
            std::string partial;
            FILE* out = openReplacement(entryPath, partial);
            if (!out) {
                veng::unzCloseCurrentFile(archive);
                return fail(DownloadErrorLocalFile);
            }
            auto dropEntry = [&](int32_t code) {
                veng::unzCloseCurrentFile(archive);
                fclose(out);
                unlink(partial.c_str());
                return fail(code);
            };
            for (;;) {
                const int read = veng::unzReadCurrentFile(archive, chunk, unsigned(chunkSize));
                if (read < 0) return dropEntry(DownloadErrorArchive);
                if (_service.cancelled()) return dropEntry(DownloadErrorCancelled);
                if (read == 0) break;
                if (fwrite(chunk, 1, size_t(read), out) != size_t(read))
                    return dropEntry(DownloadErrorLocalFile);
                if (extractionChunkHook()) extractionChunkHook()();
            }
            // A checksum mismatch means the entry's data is corrupt: it is not kept.
            if (veng::unzCloseCurrentFile(archive) != UNZ_OK) {
                fclose(out);
                unlink(partial.c_str());
                return fail(DownloadErrorArchive);
            }
            if (fclose(out) != 0 || rename(partial.c_str(), entryPath.c_str()) != 0) {
                unlink(partial.c_str());
                return fail(DownloadErrorLocalFile);
            }
        }
        if (i + 1 < global.number_entry && veng::unzGoToNextFile(archive) != UNZ_OK)
            return fail(DownloadErrorArchive);
    }
    veng::unzClose(archive);
    return true;
}

bool TaskCompletion::runMarkActions(const std::string& target, const DownloadTask& task) {
    std::vector<std::string> parts;
    splitString(task.mark, '|', parts);
    // An empty mark has nothing to do; the task still completes.
    for (const std::string& part : parts)
        if (part == "exe") startProcess(target);
    for (const std::string& part : parts) {
        if (part != "shd") continue;
        // The close runs on the main thread, queued ahead of this task's
        // processed and completed notifications. The worker does not wait for
        // it, so a stop at exit during an update can never deadlock.
        _service.onMainThread([] {
            if (veng::GLView* view = veng::Director::getInstance()->getOpenGLView()) view->requestClose();
        });
        break;
    }
    return true;
}

int TaskCompletion::startProcess(const std::string& path) {
    // Only a program fetched into the work directory is ever started.
    int error = EACCES;
    if (veng::FileUtils::resolvesInside(path, veng::FileUtils::getInstance()->getWorkDirectory())) {
        // The fetched file arrives without execute permission; grant it where it may be read.
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            chmod(path.c_str(), info.st_mode | ((info.st_mode & 0444) >> 2));
        if (platform::startDetachedProcess(path, &error) == 1) return 1;
    }
    printf("create process failed! err code = %d\n", error);
    fflush(stdout);
    return -1;
}

}  // namespace download
