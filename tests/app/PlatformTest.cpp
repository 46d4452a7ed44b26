// The OS layer: single-instance lock, MAC address, window-message encodings
// and key state.
#include "AppTestSupport.h"

#include "platform/InstanceLock.h"
#include "platform/KeyboardState.h"
#include "platform/MacAddress.h"
#include "platform/MonotonicClock.h"
#include "platform/WindowMessages.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;
using namespace platform::win32;

// Both locks live in one process, so exclusion must work between InstanceLock objects and not just
// between processes. The temporary directory keeps the test away from a lock that a running client
// may hold.
TEST(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstCloses) {
    apptest::TempDir dir;
    ::setenv("VELTRINE_LOCK_DIR", dir.path().c_str(), 1);

    InstanceLock first, second;
    EXPECT_EQ(first.acquire("tarnek_Veltrinegame_mutex_release"), InstanceLock::Result::Acquired);
    EXPECT_EQ(first.path(), dir.path() + "/tarnek_Veltrinegame_mutex_release.lock");
    EXPECT_EQ(second.acquire("tarnek_Veltrinegame_mutex_release"), InstanceLock::Result::AlreadyHeld);
    EXPECT_FALSE(second.held());
    // Closing gives the lock up at once, and an object that was refused can call acquire again; it
    // need not be rebuilt.
    first.close();
    EXPECT_EQ(second.acquire("tarnek_Veltrinegame_mutex_release"), InstanceLock::Result::Acquired);

    ::setenv("VELTRINE_LOCK_DIR", (dir.path() + "missing/dir").c_str(), 1);
    InstanceLock third;
    // Neither this directory nor its parent exists. That must come back as Failed, so a caller can
    // tell an unusable directory from a second running instance.
    EXPECT_EQ(third.acquire("x"), InstanceLock::Result::Failed);
    ::unsetenv("VELTRINE_LOCK_DIR");
}

TEST(InstanceLockTest, LockDirectoryFallsBackFromSettingToRuntimeDirToTmp) {
    ::setenv("VELTRINE_LOCK_DIR", "/a", 1);
    ::setenv("XDG_RUNTIME_DIR", "/b", 1);
    EXPECT_EQ(InstanceLock::lockDirectory(), "/a");
    ::setenv("VELTRINE_LOCK_DIR", "", 1);
    // A setting that is present but empty counts as unset, so the runtime directory is used and no
    // path is built from an empty prefix.
    EXPECT_EQ(InstanceLock::lockDirectory(), "/b");
    ::unsetenv("VELTRINE_LOCK_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLock::lockDirectory(), "/tmp");
}

TEST(MacAddressTest, FirstWiredEthernetAdapterIsChosenAndFormatted) {
    auto adapter = [](const char* name, unsigned short type, std::vector<std::uint8_t> address,
                      bool loopback = false, bool wireless = false) {
        NetworkAdapter a;
        a.name = name;
        a.hardwareType = type;
        a.address = std::move(address);
        a.loopback = loopback;
        a.wireless = wireless;
        return a;
    };
    // The bytes are decimal here and hexadecimal in the result: 26 is 1A, 43 is 2B, 94 is 5E, and
    // the leading 0 must print as two digits.
    const std::vector<std::uint8_t> mac = {0, 26, 43, 60, 77, 94};
    // Most rows break one condition at a time: the Wi-Fi adapter has a good type and length, "x"
    // fails only by its four bytes, and "ib0" only by its type. The loopback row fails both by its
    // flag and by its type.
    struct Case {
        const char* what;
        std::vector<NetworkAdapter> adapters;
        const char* expected;
    } cases[] = {
        {"none", {}, ""},
        {"only Wi-Fi", {adapter("wlan0", 1, mac, false, true)}, ""},
        {"loopback skipped",
         {adapter("lo", 772, {0, 0, 0, 0, 0, 0}, true), adapter("eth0", 1, mac)},
         "00-1A-2B-3C-4D-5E"},
        {"wrong length skipped",
         {adapter("x", 1, {1, 2, 3, 4}), adapter("eth1", 1, {0xAB, 0xCD, 0xEF, 1, 2, 3})},
         "AB-CD-EF-01-02-03"},
        {"other type skipped",
         {adapter("ib0", 32, mac), adapter("eth0", 1, {255, 255, 255, 255, 255, 255})},
         "FF-FF-FF-FF-FF-FF"},
        {"first of two",
         {adapter("eth0", 1, mac), adapter("eth1", 1, {1, 1, 1, 1, 1, 1})},
         "00-1A-2B-3C-4D-5E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firstEthernetAddress(c.adapters), c.expected);
    }
}

TEST(MacAddressTest, RealAdapterListAgreesWithSysfs) {
    // Whatever the machine has, the chosen adapter's address is the one the
    // kernel shows for it.
    const std::vector<NetworkAdapter> adapters = listNetworkAdapters();
    const std::string chosen = firstEthernetAddress(adapters);
    // The selection rule is written out again here, independent of firstEthernetAddress, so a
    // change to the rule there must be repeated in this predicate.
    auto it = std::find_if(adapters.begin(), adapters.end(), [](const NetworkAdapter& a) {
        return a.hardwareType == 1 && a.address.size() == 6 && !a.loopback && !a.wireless;
    });
    if (it == adapters.end()) {
        EXPECT_EQ(chosen, "");
        return;
    }
    std::ifstream in("/sys/class/net/" + it->name + "/address");
    std::string sysfs;
    in >> sysfs;
    if (sysfs.empty()) GTEST_SKIP() << "no sysfs entry for " << it->name;
    // The kernel prints lower-case digits with colons, so 00:1a:2b becomes 00-1A-2B before the
    // comparison.
    std::transform(sysfs.begin(), sysfs.end(), sysfs.begin(),
                   [](char c) { return c == ':' ? '-' : static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(chosen, sysfs);
    // Six pairs of digits and five dashes make 17 characters.
    EXPECT_EQ(chosen.size(), 17u);
}

TEST(WindowMessagesTest, MouseMessagesUseWin32NumbersAndEncodings) {
    // Each half is cut to 16 bits before they are joined. Without that, the sign bits of -1 would
    // overwrite the 5 in the high word.
    EXPECT_EQ(makeLParam(-1, 5), 0x0005FFFFu);
    EXPECT_EQ(signedLowWord(0x0005FFFFu), -1);
    EXPECT_EQ(signedHighWord(0x80000000u), -32768);

    // Fractions are dropped, not rounded: 10.7 gives 10.
    WindowMessage m = mouseMoveMessage(10.7, 24.2, MK_LBUTTON);
    EXPECT_EQ(m.message, 0x200u);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, (24u << 16) | 10u);

    struct Case {
        int button, action;
        std::uint32_t message;
    } cases[] = {
        {GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0x201},   {GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0x202},
        {GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0x204},  {GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0x205},
        {GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS, 0x207}, {GLFW_MOUSE_BUTTON_MIDDLE, GLFW_RELEASE, 0x208},
    };
    for (const Case& c : cases) {
        // ASSERT stops here on a refusal, since m would otherwise still hold the previous message
        // and the checks below would judge stale values.
        ASSERT_TRUE(mouseButtonMessage(c.button, c.action, 3, 4, 0, m));
        EXPECT_EQ(m.message, c.message);
        EXPECT_EQ(m.lParam, (4u << 16) | 3u);
    }
    EXPECT_FALSE(mouseButtonMessage(4, GLFW_PRESS, 0, 0, 0, m));

    // The left and middle buttons are down and the right one is not, so MK_RBUTTON must be missing
    // from the result.
    EXPECT_EQ(mouseKeyFlags(GLFW_MOD_SHIFT | GLFW_MOD_CONTROL, true, false, true),
              MK_LBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON);
    m = mouseWheelMessage(-1.0, false, MK_CONTROL, 100, 200);
    EXPECT_EQ(m.message, 0x20Au);
    // One wheel step is 120 units, signed, in the high word of wParam; the key flags share the low
    // word and must survive a negative delta.
    EXPECT_EQ(signedHighWord(m.wParam), -120);
    EXPECT_EQ(m.wParam & 0xFFFFu, MK_CONTROL);
    EXPECT_EQ(m.lParam, (200u << 16) | 100u);
}

TEST(WindowMessagesTest, KeyAndWindowMessages) {
    WindowMessage m;
    // X key code 38 is the kernel's 30, the set-1 scan code of A.
    ASSERT_TRUE(keyMessage(GLFW_KEY_A, 38, GLFW_PRESS, 0, m));
    EXPECT_EQ(m.message, 0x100u);
    EXPECT_EQ(m.wParam, 0x41u);
    // The low word is the repeat count, 1, and the scan code sits from bit 16 up: 38 - 8 = 30.
    EXPECT_EQ(m.lParam, 1u | (30u << 16));
    ASSERT_TRUE(keyMessage(GLFW_KEY_A, 38, GLFW_RELEASE, 0, m));
    EXPECT_EQ(m.message, 0x101u);
    // A release also carries KF_REPEAT, because that bit tells that the key was down before the
    // message.
    EXPECT_EQ(m.lParam, 1u | (30u << 16) | KF_REPEAT | KF_UP);
    ASSERT_TRUE(keyMessage(GLFW_KEY_F4, 0, GLFW_PRESS, GLFW_MOD_ALT, m));
    // With Alt held, the press becomes the system-key message 0x104 instead of 0x100.
    EXPECT_EQ(m.message, 0x104u);
    EXPECT_EQ(m.wParam, 0x73u);
    EXPECT_TRUE(m.lParam & KF_ALTDOWN);
    ASSERT_TRUE(keyMessage(GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, GLFW_MOD_CONTROL, m));
    // Left Control is reported under the generic code 0x11, not under a code for its side.
    EXPECT_EQ(m.wParam, 0x11u);
    ASSERT_TRUE(keyMessage(GLFW_KEY_RIGHT, 0, GLFW_REPEAT, 0, m));
    EXPECT_EQ(m.wParam, 0x27u);
    EXPECT_TRUE(m.lParam & KF_EXTENDED);
    EXPECT_TRUE(m.lParam & KF_REPEAT);
    EXPECT_FALSE(keyMessage(GLFW_KEY_UNKNOWN, 0, GLFW_PRESS, 0, m));

    WindowMessage chars[2];
    ASSERT_EQ(charMessages(0x4E2D, chars), 1);
    EXPECT_EQ(chars[0].message, 0x102u);
    EXPECT_EQ(chars[0].wParam, 0x4E2Du);
    // A code point above 0xFFFF needs two messages, hence the array of two. 0x1F600 - 0x10000 =
    // 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
    ASSERT_EQ(charMessages(0x1F600, chars), 2);
    EXPECT_EQ(chars[0].wParam, 0xD83Du);
    EXPECT_EQ(chars[1].wParam, 0xDE00u);
    // A lone surrogate is not a character, so no message is made.
    EXPECT_EQ(charMessages(0xD800, chars), 0);

    EXPECT_EQ(sizeMessage(SIZE_MINIMIZED, 960, 540).lParam, (540u << 16) | 960u);
    EXPECT_EQ(moveMessage(-5, 7).lParam, (7u << 16) | 0xFFFBu);
    EXPECT_EQ(closeMessage().message, 0x10u);
    EXPECT_EQ(focusMessage(true).message, 0x7u);
    EXPECT_EQ(focusMessage(false).message, 0x8u);
}

TEST(KeyboardStateTest, DownBitAndToggleFollowPresses) {
    KeyboardState keys;
    EXPECT_EQ(keys.state(VK_CONTROL), 0);
    keys.noteKey(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS);
    // The down bit is the sign bit of the result, so a held key reads as negative. One press
    // updates the generic code and the left-hand code together.
    EXPECT_LT(keys.state(VK_CONTROL), 0);
    EXPECT_LT(keys.state(VK_LCONTROL), 0);
    EXPECT_EQ(keys.state(VK_CONTROL) & 1, 1);
    keys.noteKey(GLFW_KEY_LEFT_CONTROL, GLFW_REPEAT);  // no second toggle
    keys.noteKey(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE);
    EXPECT_EQ(keys.state(VK_CONTROL), 1);  // up, toggled
    keys.noteKey(GLFW_KEY_A, GLFW_PRESS);
    keys.noteKey(GLFW_KEY_A, GLFW_RELEASE);
    keys.noteKey(GLFW_KEY_A, GLFW_PRESS);
    // Down gives 0xFF80, and two presses bring the toggle bit back to 0. The cast is needed
    // because the state is a negative number.
    EXPECT_EQ(static_cast<std::uint16_t>(keys.state('A')), 0xFF80u);  // down, toggled twice
    keys.noteMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    EXPECT_LT(keys.state(VK_LBUTTON), 0);
    // Codes without a key, including 300, which is beyond the 256 virtual keys, read as 0.
    EXPECT_EQ(keys.state(0), 0);
    EXPECT_EQ(keys.state(300), 0);
}

TEST(MonotonicClockTest, NeverGoesBack) {
    const auto a = monotonicMilliseconds();
    const auto b = monotonicMilliseconds();
    // Equality is allowed, since both calls can fall within the same millisecond.
    EXPECT_LE(a, b);
    EXPECT_GT(a, 0);
}
