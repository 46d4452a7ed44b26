// The engine's log line and message box. Tests can catch both with a hook.
#pragma once

#include <functional>
#include <string>

namespace veng {

// Formats like printf and writes one line to standard error (a newline is
// added). With a hook installed the hook receives the line instead.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows a message to the user: standard error, or the hook when installed.
// Text is UTF-8. Null texts are shown as empty.
void MessageBox(const char* message, const char* title);

using LogHook = std::function<void(const std::string& line)>;
using MessageBoxHook = std::function<void(const std::string& message, const std::string& title)>;

// An empty function uninstalls the hook. Hooks may be set from any thread;
// they are called on the thread that logs.
void setLogHook(LogHook hook);
void setMessageBoxHook(MessageBoxHook hook);

}  // namespace veng
