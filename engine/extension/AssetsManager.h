// The asset managers. The stand-ins download nothing: they keep their URLs,
// storage path, connection time-out, state and manifests (which carry no
// search paths), note their update calls in the call recorder, and offer
// report entries that make a manager tell its delegate (AssetsManager) or
// its listeners (AssetsManagerEx, through an EventAssetsManagerEx) what a
// real update would have, on the main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/Event.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"

namespace veng {
namespace extension {

// What an AssetsManager tells about an update.
class AssetsManagerDelegateProtocol {
public:
    virtual ~AssetsManagerDelegateProtocol() = default;
    virtual void reportError(int errorCode) = 0;
    virtual void reportProgress(int percent) = 0;
    virtual void reportSuccess() = 0;
};

class AssetsManager : public Node {
public:
    enum class ErrorCode : int { CREATE_FILE = 0, NETWORK = 1, NO_NEW_VERSION = 2, UNCOMPRESS = 3 };
    using ErrorCallback = std::function<void(int)>;
    using ProgressCallback = std::function<void(int)>;
    using SuccessCallback = std::function<void()>;

    // Null texts are taken as empty.
    explicit AssetsManager(const char* packageUrl = nullptr, const char* versionFileUrl = nullptr,
                           const char* storagePath = nullptr);
    ~AssetsManager() override;
    static AssetsManager* create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                 const ErrorCallback& errorCallback, const ProgressCallback& progressCallback,
                                 const SuccessCallback& successCallback);
    std::string getDescription() const override;

    void setPackageUrl(const char* packageUrl);
    const char* getPackageUrl() const { return _packageUrl.c_str(); }
    void setVersionFileUrl(const char* versionFileUrl);
    const char* getVersionFileUrl() const { return _versionFileUrl.c_str(); }
    void setStoragePath(const char* storagePath);
    const char* getStoragePath() const { return _storagePath.c_str(); }
    void setConnectionTimeout(unsigned int timeout) { _connectionTimeout = timeout; }
    unsigned int getConnectionTimeout() const { return _connectionTimeout; }
    std::string getVersion() const { return _version; }
    void deleteVersion() { _version.clear(); }
    // Nothing is fetched: there is never a new version.
    bool checkUpdate();
    void update();

    // A delegate that is also a Ref is retained while it is installed.
    void setDelegate(AssetsManagerDelegateProtocol* delegate);
    AssetsManagerDelegateProtocol* getDelegate() const { return _delegate; }

    // Posted to the main thread: the delegate and the callbacks hear of it
    // when the scheduler drains its queue (the manager is kept alive till then).
    void reportProgress(int percent);
    void reportSuccess();
    void reportError(ErrorCode code);

private:
    void post(std::function<void()> report);

    std::string _packageUrl;
    std::string _versionFileUrl;
    std::string _storagePath;
    std::string _version;
    unsigned int _connectionTimeout = 0;
    AssetsManagerDelegateProtocol* _delegate = nullptr;
    RefPtr<Ref> _delegateKeeper;  // the delegate when it is a Ref
    ErrorCallback _errorCallback;
    ProgressCallback _progressCallback;
    SuccessCallback _successCallback;
};

class Manifest : public Ref {
public:
    explicit Manifest(const std::string& manifestUrl = "");

    const std::string& getManifestFileUrl() const { return _manifestFileUrl; }
    bool isVersionLoaded() const { return false; }
    bool isLoaded() const { return false; }
    const std::string& getPackageUrl() const { return _empty; }
    const std::string& getVersion() const { return _empty; }
    const std::string& getVersionFileUrl() const { return _empty; }
    std::vector<std::string> getSearchPaths() const { return {}; }

private:
    std::string _manifestFileUrl;
    std::string _empty;
};

class AssetsManagerEx;

class EventAssetsManagerEx : public EventCustom {
public:
    enum class EventCode : int {
        ERROR_NO_LOCAL_MANIFEST = 0,
        ERROR_DOWNLOAD_MANIFEST = 1,
        ERROR_PARSE_MANIFEST = 2,
        NEW_VERSION_FOUND = 3,
        ALREADY_UP_TO_DATE = 4,
        UPDATE_PROGRESSION = 5,
        ASSET_UPDATED = 6,
        ERROR_UPDATING = 7,
        UPDATE_FINISHED = 8,
        UPDATE_FAILED = 9,
        ERROR_DECOMPRESS = 10
    };

    // The manager is retained: a script may keep an event it made.
    EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, const EventCode& code,
                         float percent = 0, float percentByFile = 0, const std::string& assetId = "",
                         const std::string& message = "", int curleCode = 0, int curlmCode = 0);
    ~EventAssetsManagerEx() override;

    AssetsManagerEx* getAssetsManagerEx() const { return _manager; }
    EventCode getEventCode() const { return _code; }
    float getPercent() const { return _percent; }
    float getPercentByFile() const { return _percentByFile; }
    std::string getAssetId() const { return _assetId; }
    std::string getMessage() const { return _message; }
    int getCURLECode() const { return _curleCode; }
    int getCURLMCode() const { return _curlmCode; }

private:
    RefPtr<AssetsManagerEx> _manager;
    EventCode _code;
    float _percent;
    float _percentByFile;
    std::string _assetId;
    std::string _message;
    int _curleCode;
    int _curlmCode;
};

class AssetsManagerEx : public Ref {
public:
    enum class State : int {
        UNCHECKED = 0,
        PREDOWNLOAD_VERSION = 1,
        DOWNLOADING_VERSION = 2,
        VERSION_LOADED = 3,
        PREDOWNLOAD_MANIFEST = 4,
        DOWNLOADING_MANIFEST = 5,
        MANIFEST_LOADED = 6,
        NEED_UPDATE = 7,
        UPDATING = 8,
        UP_TO_DATE = 9,
        FAIL_TO_UPDATE = 10
    };

    AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath);
    ~AssetsManagerEx() override;
    static AssetsManagerEx* create(const std::string& manifestUrl, const std::string& storagePath);

    State getState() const { return _state; }
    const std::string& getStoragePath() const { return _storagePath; }
    const Manifest* getLocalManifest() const { return _localManifest; }
    const Manifest* getRemoteManifest() const { return _remoteManifest; }
    void checkUpdate();
    void update();
    void downloadFailedAssets();

    // The name of the custom events this manager dispatches.
    const std::string& getEventName() const { return _eventName; }
    // Posted to the main thread: the listeners of this manager's events get
    // an EventAssetsManagerEx with these values (the manager is kept alive
    // till then).
    void dispatchUpdateEvent(EventAssetsManagerEx::EventCode code, float percent = 0, float percentByFile = 0,
                             const std::string& assetId = "", const std::string& message = "",
                             int curleCode = 0, int curlmCode = 0);

private:
    std::string _manifestUrl;
    std::string _storagePath;
    std::string _eventName;
    State _state = State::UNCHECKED;
    RefPtr<Manifest> _localManifest;
    RefPtr<Manifest> _remoteManifest;
};

class EventListenerAssetsManagerEx : public EventListenerCustom {
public:
    EventListenerAssetsManagerEx() = default;
    // A listener of `manager`'s events, or null for a null manager.
    static EventListenerAssetsManagerEx* create(const AssetsManagerEx* manager,
                                                const std::function<void(EventAssetsManagerEx*)>& callback);
    // Listens to the events of `manager`; false for a null manager.
    bool init(const AssetsManagerEx* manager, const std::function<void(EventAssetsManagerEx*)>& callback);
};

}  // namespace extension
}  // namespace veng
