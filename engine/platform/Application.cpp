/*
 * Runs the client's main loop and reports the user's language. run() launches the client, then
 * calls the Director's mainLoop once per animation interval and sleeps out the remainder on a
 * condition variable. requestStop() sets an atomic flag and wakes that sleep, so another thread
 * can end the loop. The language comes from the locale environment as a two-letter code, which
 * getCurrentLanguage() looks up in a table.
 */
#include "engine/platform/Application.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/director/Director.h"
#include "engine/platform/GLView.h"

namespace veng {

namespace {
Application* s_application = nullptr;
}

Application* Application::getInstance() { return s_application; }

Application::Application() { s_application = this; }

Application::~Application() {
    // A newer instance may have registered itself since, and destroying the older one must leave
    // that pointer alone.
    if (s_application == this) s_application = nullptr;
}

int Application::run() {
    if (!applicationDidFinishLaunching()) return 1;

    Director* director = Director::getInstance();
    using clock = std::chrono::steady_clock;
    auto nextFrame = clock::now();
    // Nothing here clears _stopRequested, so a stop requested before run() skips the frames and
    // goes straight to ending the director.
    while (!_stopRequested && !director->isEnded()) {
        GLView* view = director->getOpenGLView();
        if (view && view->windowShouldClose()) break;

        director->mainLoop();

        // Sleep to the next frame time; after a long frame start afresh
        // instead of racing to catch up. A stop request ends the sleep.
        double seconds = director->getAnimationInterval();
        if (!(seconds >= 0)) seconds = 0;  // NaN too
        if (seconds > kMaxFrameInterval) seconds = kMaxFrameInterval;
        auto interval = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
        // Counting from the previous frame time keeps small delays from adding up. With a 10 ms
        // interval a 4 ms frame leaves about 6 ms of sleep.
        nextFrame += interval;
        auto now = clock::now();
        if (nextFrame > now) {
            std::unique_lock<std::mutex> lock(_waitMutex);
            _wakeUp.wait_until(lock, nextFrame, [this] { return _stopRequested.load(); });
        } else {
            nextFrame = now;
        }
    }
    // A closed window ends the director too, so scenes exit and clean up.
    if (!director->isEnded()) {
        director->end();
        director->mainLoop();
    }
    return 0;
}

void Application::requestStop() {
    {
        // run() tests the flag under this mutex. Setting it without the lock could let the notify
        // fall between that test and the sleep, and the loop would sleep out its interval.
        std::lock_guard<std::mutex> lock(_waitMutex);
        _stopRequested = true;
    }
    _wakeUp.notify_all();
}

void Application::setAnimationInterval(double interval) {
    Director::getInstance()->setAnimationInterval(interval);
}

LanguageType Application::getCurrentLanguage() {
    std::string code = getCurrentLanguageCode();
    static const struct {
        const char* code;
        LanguageType type;
    } table[] = {
        {"zh", LanguageType::CHINESE},   {"fr", LanguageType::FRENCH},     {"it", LanguageType::ITALIAN},
        {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},    {"nl", LanguageType::DUTCH},
        {"ru", LanguageType::RUSSIAN},   {"ko", LanguageType::KOREAN},     {"ja", LanguageType::JAPANESE},
        {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE}, {"ar", LanguageType::ARABIC},
        {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},     {"tr", LanguageType::TURKISH},
        {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},   {"bg", LanguageType::BULGARIAN},
    };
    for (const auto& entry : table)
        if (code == entry.code) return entry.type;
    // A code that is not in the table, such as "sv", counts as English.
    return LanguageType::ENGLISH;
}

// The result points to a buffer of the calling thread, which the next call on that thread
// overwrites. LC_ALL is tried before LC_MESSAGES and LANG.
const char* Application::getCurrentLanguageCode() {
    // From the locale environment ("zh_CN.UTF-8" gives "zh"); "en" otherwise.
    static thread_local char code[3] = "en";
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && std::strlen(value) >= 2 && std::strcmp(value, "C") != 0 &&
            std::strncmp(value, "POSIX", 5) != 0) {
            code[0] = value[0];
            code[1] = value[1];
            code[2] = '\0';
            return code;
        }
    }
    code[0] = 'e';
    code[1] = 'n';
    code[2] = '\0';
    return code;
}

bool Application::openURL(const std::string& /*url*/) { return false; }

}  // namespace veng
