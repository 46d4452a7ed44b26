// The application object: the client derives its delegate from it, and run()
// drives the main loop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace veng {

enum class LanguageType : int {
    ENGLISH = 0,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN,
};

class ApplicationProtocol {
public:
    enum class Platform : int {
        OS_WINDOWS = 0,
        OS_LINUX = 1,
        OS_MAC = 2,
        OS_ANDROID = 3,
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    virtual ~ApplicationProtocol() = default;

    // Called once by run() before the first frame; false ends run() at once.
    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void initGLContextAttrs() {}

    virtual void setAnimationInterval(double interval) = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

class Application : public ApplicationProtocol {
public:
    // The most recently constructed application (the client's delegate).
    static Application* getInstance();

    Application();
    ~Application() override;

    // Launches (applicationDidFinishLaunching, once), then runs a frame every
    // animation interval until the window closes or Director::end is called.
    // While the animation is stopped (minimised) each interval only takes the
    // window's events and posted work, and the loop sleeps between them.
    // Returns 0, or 1 when the launch failed.
    int run();

    void setAnimationInterval(double interval) override;
    Platform getTargetPlatform() override { return Platform::OS_LINUX; }
    LanguageType getCurrentLanguage() override;
    const char* getCurrentLanguageCode() override;
    // Opening a browser is not part of this client: always false.
    bool openURL(const std::string& url) override;

    // Where run() may be told to stop from elsewhere (a test, a signal).
    // Any thread; also ends the wait for the next frame at once.
    void requestStop();

    // The longest wait between two frames, whatever interval was set: the
    // timer's arithmetic stays finite for 1/0 or 1e308.
    static constexpr double kMaxFrameInterval = 24 * 60 * 60;

private:
    std::atomic<bool> _stopRequested{false};
    std::mutex _waitMutex;
    std::condition_variable _wakeUp;
};

}  // namespace veng
