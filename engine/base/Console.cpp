#include "engine/base/Console.h"

#include "engine/base/Log.h"

namespace veng {

bool Console::listenOnTCP(int /*port*/) { return false; }

bool Console::listenOnFileDescriptor(int /*fd*/) { return false; }

void Console::log(const char* text) {
    if (text) veng::log("%s", text);
}

}  // namespace veng
