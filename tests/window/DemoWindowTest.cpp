// The sample work directory demo/ run as a person runs it, with a window on
// an X server of the test's own: screenshots of the window, read by their
// pixels, show the hall it draws and its shapes moving; the window is dragged
// by its header and closed by its close control or Escape.
#include "PrivateDisplay.h"
#include "WindowTestSupport.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ClientProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace windowtest;

namespace {

constexpr int kWidth = 960, kHeight = 540;

struct Rgb {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool near(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// A rectangle of window pixels, x and y from the upper left corner.
struct Area {
    int x, y, w, h;
    bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Colours of the hall's panels, from hall/scene.lua's palette.
const Rgb kHeader{20, 28, 52}, kAccent{240, 180, 40}, kSidebar{30, 42, 74}, kClose{190, 56, 60};

// A screenshot of the window as 8-bit RGB, read from a binary PPM.
class Shot {
public:
    bool read(const std::string& path) {
        std::istringstream in(apptest::readFile(path));
        std::string magic;
        int maxValue = 0;
        in >> magic >> _width >> _height >> maxValue;
        in.get();
        const size_t size = static_cast<size_t>(_width) * _height * 3;
        if (magic != "P6" || maxValue != 255 || _width <= 0 || _height <= 0) return false;
        _rgb.resize(size);
        return static_cast<size_t>(in.read(reinterpret_cast<char*>(_rgb.data()), size).gcount()) == size;
    }
    int width() const { return _width; }
    int height() const { return _height; }
    Rgb at(int x, int y) const {
        const unsigned char* p = &_rgb[(static_cast<size_t>(y) * _width + x) * 3];
        return {p[0], p[1], p[2]};
    }

private:
    int _width = 0, _height = 0;
    std::vector<unsigned char> _rgb;
};

// The demo on a display of the test's own: its copy of the sample, the
// running client and its window.
class DemoWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfbAndXdotool() || commandOutput("command -v import").empty())
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing (scripts/setup.sh installs them)";
        ASSERT_FALSE(x.name().empty());
        apptest::copySample(work.path());
        client = std::make_unique<test_support::ClientProcess>(
            work.path(), lock.path(),
            test_support::ClientLaunch{"run", test_support::kClientBinary, x.name()});
        ASSERT_TRUE(client->started());
        // The client must not end before its window shows.
        window = clientWindow(x, *client, 60s);
        ASSERT_FALSE(client->waitExit(0ms)) << "the demo ended: " << client->output();
        ASSERT_FALSE(window.empty()) << "no window within a minute";
        // The window opens before the start script runs: the hall's header
        // shows once the script has drawn, and has its window handler set.
        const auto drawn = std::chrono::steady_clock::now() + 60s;
        while (!hallShown() && std::chrono::steady_clock::now() < drawn) {
            ASSERT_FALSE(client->waitExit(0ms)) << "the demo ended: " << client->output();
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(hallShown()) << "no hall drawn within a minute";
    }

    bool hallShown() {
        const Shot shot = grab("first");
        return shot.width() == kWidth && near(shot.at(450, 5), kHeader);
    }

    // The window's pixels now; an empty shot while it cannot be taken.
    Shot grab(const std::string& name) {
        const std::string path = work.file(name + ".ppm");
        x.run("import -window " + window + " -depth 8 ppm:" + path + " 2>&1");
        Shot shot;
        shot.read(path);
        return shot;
    }

    void windowPosition(int& left, int& top) {
        const std::string shell = x.run("xdotool getwindowgeometry --shell " + window);
        left = fieldAfter(shell, "X=");
        top = fieldAfter(shell, "Y=");
    }

    PrivateDisplay x;
    apptest::TempDir work, lock;
    std::unique_ptr<test_support::ClientProcess> client;
    std::string window;
};

// Places where nothing moving ever covers a panel, and its colour there.
struct Place {
    const char* what;
    int x, y;
    Rgb colour;
};
const Place kPanels[] = {
    {"header", 450, 5, kHeader},
    {"accent line under the header", 450, 41, kAccent},
    {"close control", 923, 7, kClose},
    {"side menu", 100, 440, kSidebar},
    {"update bar's panel", 940, 485, kSidebar},
    {"POKER tile", 216, 168, {26, 160, 150}},
    {"CHESS tile", 468, 168, {236, 128, 44}},
    {"MAHJONG tile", 720, 168, {136, 84, 200}},
    {"DICE tile", 216, 330, {70, 170, 80}},
    {"GO tile", 468, 330, {210, 64, 72}},
    {"RACING tile", 720, 330, {50, 120, 220}},
    {"POKER tile's name band", 210, 300, {18, 112, 105}},
};

// Where the hall moves: the menu's selection, the banner's coin, the four
// icons with actions, and the update bar with its text.
const Area kDice{324 - 44, 376 - 44, 88, 88};
const Area kMoving[] = {
    {20, 52, 164, 416},             // menu selection
    {536, 70, 386, 56},             // coin
    {324 - 44, 214 - 44, 88, 88},   // POKER card
    {576 - 44, 214 - 54, 88, 108},  // CHESS pawn
    {828 - 44, 214 - 44, 88, 88},   // MAHJONG tile
    kDice,                          // DICE
    {20, 490, 300, 28},             // update text
    {330, 494, 600, 20},            // update bar
};

TEST_F(DemoWindowTest, TheHallIsDrawnAndItsShapesMove) {
    // Two seconds after the hall first showed.
    std::this_thread::sleep_for(2s);
    const Shot first = grab("first");
    ASSERT_EQ(first.width(), kWidth);
    ASSERT_EQ(first.height(), kHeight);
    for (const Place& p : kPanels)
        EXPECT_TRUE(near(first.at(p.x, p.y), p.colour)) << p.what << ": " << first.at(p.x, p.y);
    // The drawing covers the window: no pixel is left black.
    int black = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) black += near(first.at(x, y), {0, 0, 0});
    EXPECT_EQ(black, 0);

    // A second later the moving shapes stand elsewhere, and nothing else changed.
    std::this_thread::sleep_for(1s);
    const Shot second = grab("second");
    ASSERT_EQ(second.width(), kWidth);
    int movedInside = 0, changedOutside = 0, dice = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb a = first.at(x, y), b = second.at(x, y);
            if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
            bool inside = false;
            for (const Area& area : kMoving) inside = inside || area.holds(x, y);
            (inside ? movedInside : changedOutside) += 1;
            dice += kDice.holds(x, y);
        }
    }
    EXPECT_GT(movedInside, 500);
    EXPECT_GT(dice, 100) << "the die turns all the time";
    EXPECT_EQ(changedOutside, 0);
    EXPECT_FALSE(client->waitExit(0ms)) << "the demo runs until its window is closed";
}

TEST_F(DemoWindowTest, TheHeaderDragsTheWindowAndEscapeClosesIt) {
    // The hall's header is 40 pixels high, more than the shell's 25: a press
    // at 30 drags. The drag starts from where the pointer is when the client
    // sees the press; a move it saw before makes the try fail, and it is made
    // again with a longer pause.
    int left = 0, top = 0, l = 0, t = 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        windowPosition(left, top);
        x.run("xdotool mousemove " + std::to_string(left + 500) + " " + std::to_string(top + 30) +
              " mousedown 1");
        std::this_thread::sleep_for(attempt * 300ms);
        x.run("xdotool mousemove " + std::to_string(left + 540) + " " + std::to_string(top + 50));
        const auto end = std::chrono::steady_clock::now() + 3s;
        for (windowPosition(l, t);
             (l != left + 40 || t != top + 20) && std::chrono::steady_clock::now() < end;
             windowPosition(l, t))
            std::this_thread::sleep_for(50ms);
        x.run("xdotool mouseup 1");
        if (l == left + 40 && t == top + 20) break;
    }
    EXPECT_EQ(l, left + 40);
    EXPECT_EQ(t, top + 20);

    x.run("xdotool windowfocus " + window + " key Escape");
    ASSERT_TRUE(client->waitExit(60s)) << "Escape closes the demo";
    EXPECT_TRUE(client->exitedNormally());
    EXPECT_EQ(client->exitCode(), 0);
}

TEST_F(DemoWindowTest, TheCloseControlClosesTheWindow) {
    int left = 0, top = 0;
    windowPosition(left, top);
    x.run("xdotool mousemove " + std::to_string(left + 936) + " " + std::to_string(top + 20) + " click 1");
    ASSERT_TRUE(client->waitExit(60s)) << "a click on the close control closes the demo";
    EXPECT_TRUE(client->exitedNormally());
    EXPECT_EQ(client->exitCode(), 0);
}

}  // namespace
