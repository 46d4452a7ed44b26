/*
 * Keeps the settings of two kinds of asset manager and carries their update reports to whoever
 * listens. AssetsManager tells its callbacks and its delegate directly, while AssetsManagerEx
 * sends a custom event under a name of its own, which EventListenerAssetsManagerEx subscribes to.
 * Both queue their reports on the scheduler with a reference to the manager, so nobody is told
 * inside the reporting call itself. The check, update and retry calls are only recorded and start
 * no report.
 */
#include "engine/extension/AssetsManager.h"

#include "engine/base/CallObserver.h"
#include "engine/director/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"

namespace veng {
namespace extension {

namespace {

// Building a std::string from a null pointer is undefined, so null becomes empty text here, for
// the constructor and the setters alike.
std::string textOf(const char* text) { return text ? text : ""; }

}  // namespace

AssetsManager::AssetsManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath)
    : _packageUrl(textOf(packageUrl)),
      _versionFileUrl(textOf(versionFileUrl)),
      _storagePath(textOf(storagePath)) {
    noteCall("AssetsManager::AssetsManager", packageUrl, versionFileUrl, storagePath);
}

void AssetsManager::setDelegate(AssetsManagerDelegateProtocol* delegate) {
    // The cast gives null for a delegate that is not a Ref, which also drops the hold on an
    // earlier one. Such a delegate is kept only as a raw pointer, so its owner must clear it here
    // before destroying it.
    _delegateKeeper = dynamic_cast<Ref*>(delegate);
    _delegate = delegate;
}

AssetsManager::~AssetsManager() = default;

AssetsManager* AssetsManager::create(const char* packageUrl, const char* versionFileUrl,
                                     const char* storagePath, const ErrorCallback& errorCallback,
                                     const ProgressCallback& progressCallback,
                                     const SuccessCallback& successCallback) {
    auto* manager = new AssetsManager(packageUrl, versionFileUrl, storagePath);
    manager->_errorCallback = errorCallback;
    manager->_progressCallback = progressCallback;
    manager->_successCallback = successCallback;
    // The count from new is handed to the autorelease pool, so a caller that wants to keep the
    // manager must retain it.
    manager->autorelease();
    return manager;
}

std::string AssetsManager::getDescription() const { return "AssetsManager"; }

void AssetsManager::setPackageUrl(const char* packageUrl) { _packageUrl = textOf(packageUrl); }

void AssetsManager::setVersionFileUrl(const char* versionFileUrl) {
    _versionFileUrl = textOf(versionFileUrl);
}

void AssetsManager::setStoragePath(const char* storagePath) { _storagePath = textOf(storagePath); }

bool AssetsManager::checkUpdate() {
    noteCall("AssetsManager::checkUpdate");
    return false;
}

void AssetsManager::update() { noteCall("AssetsManager::update"); }

// The manager is held until the report has run, or has been dropped unrun.
void AssetsManager::post(std::function<void()> report) {
    // The reports capture a bare this, which stays valid only because the hold sits in the same
    // closure. A new kind of report should go through here too.
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        [hold = RefPtr<AssetsManager>(this), report] { report(); });
}

void AssetsManager::reportProgress(int percent) {
    // Callback and delegate are looked up when the report runs, not when it is posted, so a
    // delegate installed in between is the one that hears it. The callback goes first, and if it
    // clears the delegate, the second test sees that.
    post([this, percent] {
        if (_progressCallback) _progressCallback(percent);
        if (_delegate) _delegate->reportProgress(percent);
    });
}

void AssetsManager::reportSuccess() {
    post([this] {
        if (_successCallback) _successCallback();
        if (_delegate) _delegate->reportSuccess();
    });
}

void AssetsManager::reportError(ErrorCode code) {
    // Listeners get the plain number of the code: NO_NEW_VERSION arrives as 2.
    post([this, code] {
        if (_errorCallback) _errorCallback(static_cast<int>(code));
        if (_delegate) _delegate->reportError(static_cast<int>(code));
    });
}

Manifest::Manifest(const std::string& manifestUrl) : _manifestFileUrl(manifestUrl) {}

EventAssetsManagerEx::EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager,
                                           const EventCode& code, float percent, float percentByFile,
                                           const std::string& assetId, const std::string& message,
                                           int curleCode, int curlmCode)
    : EventCustom(eventName),
      _manager(manager),
      _code(code),
      _percent(percent),
      _percentByFile(percentByFile),
      _assetId(assetId),
      _message(message),
      _curleCode(curleCode),
      _curlmCode(curlmCode) {
    noteCall("EventAssetsManagerEx::EventAssetsManagerEx", eventName, manager, code, percent, percentByFile,
             assetId, message, curleCode, curlmCode);
}

EventAssetsManagerEx::~EventAssetsManagerEx() = default;

// The event name ends in the object's _ID, so an _ID of 7 gives "__veng_assets_manager_7" and
// listeners can tell managers apart by name alone. Only the local manifest gets the URL; the
// remote one starts with an empty one.
AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath)
    : _manifestUrl(manifestUrl),
      _storagePath(storagePath),
      _eventName("__veng_assets_manager_" + std::to_string(_ID)),
      // Each made with the count of one that the holder takes over.
      _localManifest(RefPtr<Manifest>::adopt(new Manifest(manifestUrl))),
      _remoteManifest(RefPtr<Manifest>::adopt(new Manifest())) {}

AssetsManagerEx::~AssetsManagerEx() = default;

AssetsManagerEx* AssetsManagerEx::create(const std::string& manifestUrl, const std::string& storagePath) {
    auto* manager = new AssetsManagerEx(manifestUrl, storagePath);
    manager->autorelease();
    return manager;
}

void AssetsManagerEx::checkUpdate() { noteCall("AssetsManagerEx::checkUpdate"); }

void AssetsManagerEx::update() { noteCall("AssetsManagerEx::update"); }

void AssetsManagerEx::downloadFailedAssets() { noteCall("AssetsManagerEx::downloadFailedAssets"); }

void AssetsManagerEx::dispatchUpdateEvent(EventAssetsManagerEx::EventCode code, float percent,
                                          float percentByFile, const std::string& assetId,
                                          const std::string& message, int curleCode, int curlmCode) {
    // The texts are copied into the closure because the caller's strings may be gone when it runs.
    // Sending an event leaves _state alone: after UPDATE_FINISHED, getState() still answers
    // UNCHECKED.
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        [this, hold = RefPtr<AssetsManagerEx>(this), code, percent, percentByFile, assetId, message,
         curleCode, curlmCode] {
            // The event lives on the stack and ends with this closure, so a listener must copy
            // what it needs from it before returning.
            EventAssetsManagerEx event(_eventName, this, code, percent, percentByFile, assetId, message,
                                       curleCode, curlmCode);
            Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        });
}

bool EventListenerAssetsManagerEx::init(const AssetsManagerEx* manager,
                                        const std::function<void(EventAssetsManagerEx*)>& callback) {
    noteCall("EventListenerAssetsManagerEx::init", manager, callback);
    // This has to come before getEventName() is called through the pointer.
    if (!manager) return false;
    // Another custom event that carries the same name is not the manager's.
    return EventListenerCustom::init(manager->getEventName(), [callback](EventCustom* event) {
        auto* update = dynamic_cast<EventAssetsManagerEx*>(event);
        // Calling an empty std::function throws, so a listener made without a callback ignores its
        // events instead.
        if (callback && update) callback(update);
    });
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::create(
    const AssetsManagerEx* manager, const std::function<void(EventAssetsManagerEx*)>& callback) {
    auto* listener = new EventListenerAssetsManagerEx();
    if (!listener->init(manager, callback)) {
        // A listener that failed to initialize was never given to the pool, so its creation count
        // is dropped directly.
        listener->release();
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

}  // namespace extension
}  // namespace veng
