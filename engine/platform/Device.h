// Static device settings. A desktop has no accelerometer and no screen
// lock to hold, so those settings are noted for tests and change nothing.
#pragma once

namespace veng {

class Device {
public:
    static void setAccelerometerEnabled(bool enabled);
    static void setKeepScreenOn(bool keepOn);
    static void setAccelerometerInterval(float interval);
    // The screen's dots per inch: from the primary monitor where a window
    // could be opened (see GLViewImpl::windowingAvailable), else 96.
    static int getDPI();

    virtual ~Device() = default;
};

}  // namespace veng
