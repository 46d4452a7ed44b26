// The engine's pool of worker threads by task type. The stand-in runs no
// threads (nothing here queues work on them), so stopping a type has
// nothing to stop; the call is noted for tests.
#pragma once

#include "engine/base/CallObserver.h"
#include "engine/base/PlainSingleton.h"

namespace veng {

class AsyncTaskPool {
public:
    enum class TaskType : int { TASK_IO = 0, TASK_NETWORK, TASK_OTHER, TASK_MAX_TYPE };

    static AsyncTaskPool* getInstance() { return PlainSingleton<AsyncTaskPool>::get(); }
    // The engine's own spelling.
    static void destoryInstance() { PlainSingleton<AsyncTaskPool>::destroy(); }

    AsyncTaskPool() = default;
    virtual ~AsyncTaskPool() = default;

    void stopTasks(TaskType type) { noteCall("AsyncTaskPool::stopTasks", static_cast<int>(type)); }
};

}  // namespace veng
