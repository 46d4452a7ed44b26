// Numbers from outside read into integers: property lists, stored settings,
// component attributes, version texts and armature speeds. Each beyond the
// int range gives the nearest int, never a wrapped or undefined one.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>

#include "engine/deprecated/String.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Properties.h"
#include "engine/platform/UserDefault.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureRecords.h"
#include "engine/studio/components/EditorComponents.h"
#include "engine/studio/reader/EditorReaders.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace reader_numbers {

using namespace veng;

constexpr int kIntMax = 2147483647;
// The literal 2147483648 does not fit an int, so the smallest int is reached by a subtraction that
// stays within the type.
constexpr int kIntMin = -2147483647 - 1;

class ReaderNumbersTest : public ::testing::Test {
protected:
    // The engine looks files up in this test's own directory, so the relative names written below
    // are found there.
    void SetUp() override { test_support::useWorkDirectory(work.path()); }

    test_support::TempDir work;
};

TEST_F(ReaderNumbersTest, PropertyListIntegers) {
    // 4294967297 is 2^32 + 1: cut to its low 32 bits it would read as 1, a plausible number, so
    // this entry tells clamping from wrapping. The two 99999999999 entries check both ends, and
    // -42 shows that values in range pass unchanged.
    const std::string plist =
        "<plist><dict>"
        "<key>big</key><integer>99999999999</integer>"
        "<key>small</key><integer>-99999999999</integer>"
        "<key>wraps</key><integer>4294967297</integer>"
        "<key>plain</key><integer>-42</integer>"
        "</dict></plist>";
    const ValueMap map = FileUtils::getInstance()->getValueMapFromData(plist.data(), static_cast<int>(plist.size()));
    EXPECT_EQ(kIntMax, map.at("big").asInt());
    EXPECT_EQ(kIntMin, map.at("small").asInt());
    EXPECT_EQ(kIntMax, map.at("wraps").asInt());
    EXPECT_EQ(-42, map.at("plain").asInt());
}

TEST_F(ReaderNumbersTest, StoredSettingsAndTexts) {
    // The file is written before this test first asks for the settings. Cut to 32 bits,
    // -4294967297 would read as -1 instead of the smallest int.
    work.write("UserDefault.xml",
               "<userDefaultRoot><entry key=\"big\">99999999999</entry>"
               "<entry key=\"small\">-4294967297</entry><entry key=\"plain\">17</entry></userDefaultRoot>");
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(kIntMax, settings->getIntegerForKey("big"));
    EXPECT_EQ(kIntMin, settings->getIntegerForKey("small"));
    EXPECT_EQ(17, settings->getIntegerForKey("plain"));

    Properties properties;
    properties.addProperty("big", "4294967297");
    EXPECT_EQ(kIntMax, properties.getInt("big"));

    EXPECT_EQ(kIntMax, Value("99999999999").asInt());
    EXPECT_EQ(kIntMin, __String("-99999999999").intValue());
}

TEST_F(ReaderNumbersTest, ComponentAttributes) {
    // 1e20 and -1e300 are beyond even 64-bit integers, and converting such a double straight to
    // int is undefined in C++. The "wide" value fits 64 bits but not an int, so it checks the
    // narrowing alone.
    work.write("attributes.json", R"({"big": 1e20, "small": -1e300, "wide": 4294967297, "whole": 7})");
    ComAttribute* attributes = ComAttribute::create();
    // Without a parsed file the reads below would mean nothing, so the test stops here on failure.
    ASSERT_TRUE(attributes->parse("attributes.json"));
    EXPECT_EQ(kIntMax, attributes->getInt("big"));
    EXPECT_EQ(kIntMin, attributes->getInt("small"));
    EXPECT_EQ(kIntMax, attributes->getInt("wide"));
    EXPECT_EQ(7, attributes->getInt("whole"));
}

TEST_F(ReaderNumbersTest, VersionTexts) {
    GUIReader* reader = GUIReader::getInstance();
    struct Case {
        const char* text;
        int version;
    } cases[] = {
        {"1.2.3.4", 1234},
        {"1.6.0.0", 1600},
        {"-1.0.0.0", -1000},
        {"1.2.3", 0},
        {"1.2.3.4x", 0},
        {"1..3.4", 0},
        {"", 0},
        {"2147483647.0.0.0", kIntMax},
        {"-2147483648.0.0.0", kIntMin},
        {"99999999999999999999.9.9.9", kIntMax},
        {"0.0.0.2147483647", kIntMax},
    };
    for (const Case& c : cases) EXPECT_EQ(c.version, reader->getVersionInteger(c.text)) << c.text;
    // A null text counts as no version, like the empty one.
    EXPECT_EQ(0, reader->getVersionInteger(nullptr));
}

// Speeds a script sets: the frame an armature plays stays one an int counts.
TEST_F(ReaderNumbersTest, ArmatureSpeeds) {
    // The largest finite speeds, infinity and NaN each push the frame arithmetic out of the range
    // an int can hold.
    for (float speed : {FLT_MAX, -FLT_MAX, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()}) {
        for (bool loop : {true, false}) {
            ArmatureAnimation* animation = ArmatureAnimation::create(nullptr);
            MovementData* movement = MovementData::create();
            // Ten frames long, which sets the upper bound of the index checked below.
            movement->duration = 10;
            AnimationData* data = AnimationData::create();
            data->addMovement(movement);
            animation->setAnimationData(data);
            animation->play("", -1, loop ? 1 : 0);
            animation->setSpeedScale(speed);
            for (int frame = 0; frame < 5; ++frame) animation->update(1.0f / 60);
            const int index = animation->getCurrentFrameIndex();
            // Either the smallest int or a frame within the movement is accepted; the largest int
            // or another negative index fails.
            EXPECT_TRUE(index == kIntMin || (index >= 0 && index <= 10)) << speed << ": " << index;
        }
    }
    ArmatureAnimation* animation = ArmatureAnimation::create(nullptr);
    MovementData* movement = MovementData::create();
    AnimationData* data = AnimationData::create();
    data->addMovement(movement);
    animation->setAnimationData(data);
    animation->play("");
    // A float cannot hold 2147483647 exactly and rounds it to 2147483648, one past the largest
    // int. The index read back must still be the one asked for, with no update in between.
    animation->gotoAndPlay(kIntMax);
    EXPECT_EQ(kIntMax, animation->getCurrentFrameIndex());
}

}  // namespace reader_numbers
