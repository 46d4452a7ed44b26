#include "tests/support/StackSizedThread.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace test_support {

namespace {

void* runWork(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

}  // namespace

bool runWithStack(std::size_t stackBytes, const std::function<void()>& work) {
    // The thread's stack is mapped here, with a guard page below it: the
    // C library would hand a new thread a larger stack it kept from an
    // ended one, and the checks would find more room than asked for.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    stackBytes = (stackBytes + page - 1) / page * page;
    void* mapped = mmap(nullptr, stackBytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                        -1, 0);
    if (mapped == MAP_FAILED) return false;
    bool started = mprotect(mapped, page, PROT_NONE) == 0;
    pthread_attr_t attributes;
    pthread_t thread;
    if (started && pthread_attr_init(&attributes) == 0) {
        started = pthread_attr_setstack(&attributes, static_cast<char*>(mapped) + page, stackBytes) == 0 &&
                  pthread_create(&thread, &attributes, runWork, const_cast<std::function<void()>*>(&work)) == 0;
        pthread_attr_destroy(&attributes);
        if (started) pthread_join(thread, nullptr);
    } else {
        started = false;
    }
    munmap(mapped, stackBytes + page);
    return started;
}

}  // namespace test_support
