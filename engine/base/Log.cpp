/*
 * Formats a printf-style call into one string and passes it, or a message box's two texts, to the
 * installed hook, else to standard error. Both hooks share one mutex, held only while a hook is
 * set or copied.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace veng {

namespace {

// Made on first call, like the hooks below, so a static initialiser in another source file can
// already log.
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

LogHook& logHook() {
    static LogHook hook;
    return hook;
}

MessageBoxHook& messageBoxHook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void log(const char* format, ...) {
    if (!format) return;
    char stackBuffer[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up `args`; the second pass for a long line needs its own copy.
    va_copy(copy, args);
    int needed = std::vsnprintf(stackBuffer, sizeof(stackBuffer), format, args);
    va_end(args);
    std::string line;
    if (needed < 0) {
        line = format;
    } else if (static_cast<size_t>(needed) < sizeof(stackBuffer)) {
        line.assign(stackBuffer, static_cast<size_t>(needed));
    } else {
        // `needed` leaves out the terminating zero: 1023 characters still fit the stack buffer,
        // 1024 come here and take 1025 bytes.
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        line.assign(big.data(), static_cast<size_t>(needed));
    }
    va_end(copy);

    LogHook hook;
    {
        // The copy is called after unlocking: a hook that itself logs or calls setLogHook would
        // otherwise deadlock on this non-recursive mutex.
        std::lock_guard<std::mutex> lock(hookMutex());
        hook = logHook();
    }
    if (hook) {
        hook(line);
        return;
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void MessageBox(const char* message, const char* title) {
    std::string msg = message ? message : "";
    std::string ttl = title ? title : "";
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        hook = messageBoxHook();
    }
    if (hook) {
        hook(msg, ttl);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", ttl.c_str(), msg.c_str());
}

void setLogHook(LogHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    logHook() = std::move(hook);
}

void setMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    messageBoxHook() = std::move(hook);
}

}  // namespace veng
