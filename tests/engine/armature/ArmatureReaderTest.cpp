/*
 * Feeds JSON text to ArmatureReader and checks both the data that comes out and the log lines
 * written on the way. A good file gives full data and an empty log. Text that is no armature gives
 * null and one line naming the file. A bad field inside a usable file gives a default or drops the
 * entry, again with one line. A LogCapture has to exist before the read it watches, so tests
 * create it first.
 */
#include "engine/armature/ArmatureReader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/armature/LogCapture.h"

using engine::ArmatureData;
using engine::ArmatureReader;
using engine::TweenEasing;
using armature_test::LogCapture;

namespace {

// The second argument turns up in the log lines, where the refusal test searches for it; the third
// is the name used when the JSON has none.
std::shared_ptr<ArmatureData> readText(const std::string& text) {
    return ArmatureReader::read(text, "test.ExportJson", "test");
}

// A child listed before its parent, a sheet in both spellings, key frames out of order.
constexpr const char* HERO = R"({
  "name": "hero", "frameRate": 30,
  "contentSize": {"width": 100, "height": 200}, "anchorPoint": {"x": 0.25, "y": 0},
  "sheets": ["hero0.plist", {"plist": "guns.plist", "image": "guns_hd.png"}],
  "bones": [
    {"name": "arm", "parent": "body", "x": 5, "y": 6, "rotation": 30, "z": 2,
     "displays": ["arm.png", "", {"frame": "arm2.png", "x": 1, "scaleX": 2}], "displayIndex": 2},
    {"name": "body", "x": 50, "y": 100}
  ],
  "movements": [
    {"name": "stand", "loop": true,
     "timelines": [{"bone": "arm",
       "frames": [{"frame": 8, "rotation": 10, "easing": "hold", "display": 0},
                  {"frame": 0, "opacity": 128, "z": 5}],
       "events": [{"frame": 12, "name": "late"}, {"frame": 4, "name": "fire"}]}]},
    {"name": "shoot", "duration": 20, "speed": 2}
  ]
})";

} // namespace

TEST(ArmatureReader, ReadsSkeletonMovementsAndSheets) {
    LogCapture log;
    auto data = readText(HERO);
    ASSERT_TRUE(data);
    // gtest evaluates the streamed part only when the check fails, so front() is not called on the
    // empty list of a passing run.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(data->name, "hero");
    EXPECT_FLOAT_EQ(data->frameRate, 30.f);
    EXPECT_EQ(data->contentSize, engine::Size(100.f, 200.f));
    EXPECT_EQ(data->anchorPoint, engine::Vec2(0.25f, 0.f));

    ASSERT_EQ(data->sheets.size(), 2u);
    // The short spelling derives the texture from the sheet's name, hero0.plist giving hero0.png;
    // the object spelling states its own.
    EXPECT_EQ(data->sheets[0].image, "hero0.png");
    EXPECT_EQ(data->sheets[1].image, "guns_hd.png");

    // Parents come first whatever the file's order.
    ASSERT_EQ(data->bones.size(), 2u);
    // The file lists arm first. Putting parents ahead moves body to index 0, so a parent's index
    // is smaller than its child's and one forward pass can place the skeleton.
    EXPECT_EQ(data->bones[0].name, "body");
    EXPECT_EQ(data->bones[0].parentIndex, -1);
    EXPECT_EQ(data->bones[1].name, "arm");
    EXPECT_EQ(data->bones[1].parentIndex, 0);
    const auto& arm = data->bones[1];
    ASSERT_EQ(arm.displays.size(), 3u);
    EXPECT_EQ(arm.displays[1].frameName, "");  // an empty slot keeps slot 2 where it was
    EXPECT_EQ(arm.displays[2].frameName, "arm2.png");
    EXPECT_FLOAT_EQ(arm.displays[2].scaleX, 2.f);
    EXPECT_EQ(arm.displayIndex, 2);
    EXPECT_EQ(arm.z, 2);

    ASSERT_EQ(data->movements.size(), 2u);
    const auto& stand = data->movements[0];
    EXPECT_TRUE(stand.loop);
    // The later of the last key frame, 8, and the last event, 12.
    EXPECT_EQ(stand.duration, 12);  // no duration given: the last key frame or event
    ASSERT_EQ(stand.timelines.size(), 1u);
    const auto& timeline = stand.timelines[0];
    EXPECT_EQ(timeline.boneIndex, 1);  // the index after reordering
    ASSERT_EQ(timeline.frames.size(), 2u);
    // Sorted by frame: the file gives 8 before 0. Events are sorted too, as the checks on fire (4)
    // and late (12) show.
    EXPECT_EQ(timeline.frames[0].frame, 0);
    EXPECT_EQ(timeline.frames[0].opacity, 128);
    EXPECT_EQ(timeline.frames[0].z, 5);
    // Unset is different from 0: a key frame that names no display makes no choice, while the one
    // at frame 8 asks for slot 0.
    EXPECT_FALSE(timeline.frames[0].displayIndex.has_value());
    EXPECT_EQ(timeline.frames[1].easing, TweenEasing::Hold);
    EXPECT_EQ(timeline.frames[1].displayIndex, 0);
    ASSERT_EQ(timeline.events.size(), 2u);
    EXPECT_EQ(timeline.events[0].name, "fire");
    EXPECT_EQ(timeline.events[1].name, "late");

    EXPECT_EQ(data->movements[1].duration, 20);
    EXPECT_FALSE(data->movements[1].loop);
    EXPECT_FLOAT_EQ(data->movements[1].speed, 2.f);
}

TEST(ArmatureReader, NameComesFromTheCallerWhenTheFileHasNone) {
    auto data = readText(R"({"bones": []})");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->name, "test");
}

TEST(ArmatureReader, RefusesWhatIsNoArmature) {
    // Forty levels exceed the nesting the reader accepts, both as the whole text and, in the next
    // string, under a field of an object.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    const std::string deepInField = R"({"bones": )" + std::string(40, '{') + std::string(40, '}') + "}";
    // Brackets inside strings do not count as nesting.
    const std::string bracketsInText = R"({"name": ")" + std::string(100, '[') + R"("})";
    struct Case {
        std::string text;
        bool accepted;
    };
    // [] and 42 are valid JSON but not objects, so they are refused as well. 1e999 is too large
    // for a double and sinks the whole text, while 1e300 in the next test fits a double but not a
    // float and costs just its field.
    const Case cases[] = {
        {"", false},        {"[]", false},           {"42", false},        {"{\"name\": ", false},
        {"not json", false}, {deep, false},          {deepInField, false}, {"{\"a\":1} trailing", false},
        {"{\"x\": 1e999}", false},
        {"{}", true},       {bracketsInText, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto data = readText(c.text);
        EXPECT_EQ(data != nullptr, c.accepted) << c.text.substr(0, 60);
        if (!c.accepted) {
            EXPECT_EQ(log.count("test.ExportJson"), 1u) << c.text.substr(0, 60);
        }
    }
}

TEST(ArmatureReader, BadFieldsFallBackToDefaultsWithOneWarningEach) {
    struct Case {
        const char* name;
        std::string json;
        const char* warning;  // part of the one expected log line
        std::function<void(const ArmatureData&)> check;
    };
    // A bad value is replaced, as with frameRate 0 becoming 60 or opacity 300 becoming 255. An
    // entry that cannot be used is dropped, as with frame 1.5, which leaves just the key frame at
    // 2. Rows with a timeline define bone a first, since an unknown bone brings a warning of its
    // own.
    const std::vector<Case> cases = {
        {"scale is text", R"({"bones":[{"name":"a","scaleX":"big"}]})", "bones[0].scaleX",
         [](const ArmatureData& d) { EXPECT_FLOAT_EQ(d.bones[0].scaleX, 1.f); }},
        {"number past float", R"({"bones":[{"name":"a","x":1e300}]})", "bones[0].x",
         [](const ArmatureData& d) { EXPECT_FLOAT_EQ(d.bones[0].position.x, 0.f); }},
        {"frame rate zero", R"({"frameRate":0})", "frameRate",
         [](const ArmatureData& d) { EXPECT_FLOAT_EQ(d.frameRate, 60.f); }},
        {"opacity too high", R"({"bones":[{"name":"a"}],"movements":[{"name":"m","timelines":[{"bone":"a","frames":[{"frame":0,"opacity":300}]}]}]})",
         "frames[0].opacity",
         [](const ArmatureData& d) { EXPECT_EQ(d.movements[0].timelines[0].frames[0].opacity, 255); }},
        {"fractional frame", R"({"bones":[{"name":"a"}],"movements":[{"name":"m","timelines":[{"bone":"a","frames":[{"frame":1.5},{"frame":2}]}]}]})",
         "frames[0]",
         [](const ArmatureData& d) { EXPECT_EQ(d.movements[0].timelines[0].frames.size(), 1u); }},
        {"negative frame", R"({"bones":[{"name":"a"}],"movements":[{"name":"m","timelines":[{"bone":"a","frames":[{"frame":-1}]}]}]})",
         "frames[0]",
         [](const ArmatureData& d) { EXPECT_TRUE(d.movements[0].timelines[0].frames.empty()); }},
        {"two key frames on one frame", R"({"bones":[{"name":"a"}],"movements":[{"name":"m","timelines":[{"bone":"a","frames":[{"frame":3,"x":1},{"frame":3,"x":2}]}]}]})",
         "several key frames",
         [](const ArmatureData& d) {
             // ASSERT guards the indexing below; inside a lambda it leaves only the lambda, and
             // the loop goes on to the next case.
             ASSERT_EQ(d.movements[0].timelines[0].frames.size(), 1u);
             // The first entry in the file wins: x stays 1 and the 2 is dropped. Repeated bones
             // and movements follow the same rule.
             EXPECT_FLOAT_EQ(d.movements[0].timelines[0].frames[0].position.x, 1.f);
         }},
        {"unknown easing", R"({"bones":[{"name":"a"}],"movements":[{"name":"m","timelines":[{"bone":"a","frames":[{"frame":0,"easing":"bounce"}]}]}]})",
         "bounce",
         [](const ArmatureData& d) { EXPECT_EQ(d.movements[0].timelines[0].frames[0].easing, TweenEasing::Linear); }},
        {"timeline of an unknown bone", R"({"bones":[{"name":"a"}],"movements":[{"name":"m","timelines":[{"bone":"ghost"}]}]})",
         "ghost", [](const ArmatureData& d) { EXPECT_TRUE(d.movements[0].timelines.empty()); }},
        {"bone animated twice", R"({"bones":[{"name":"a"}],"movements":[{"name":"m","timelines":[{"bone":"a"},{"bone":"a"}]}]})",
         "second time", [](const ArmatureData& d) { EXPECT_EQ(d.movements[0].timelines.size(), 1u); }},
        {"duplicate bone", R"({"bones":[{"name":"a","x":1},{"name":"a","x":2}]})", "repeats",
         [](const ArmatureData& d) {
             ASSERT_EQ(d.bones.size(), 1u);
             EXPECT_FLOAT_EQ(d.bones[0].position.x, 1.f);
         }},
        {"duplicate movement", R"({"movements":[{"name":"m","duration":1},{"name":"m","duration":2}]})", "repeats",
         [](const ArmatureData& d) {
             ASSERT_EQ(d.movements.size(), 1u);
             EXPECT_EQ(d.movements[0].duration, 1);
         }},
        {"unknown parent", R"({"bones":[{"name":"a","parent":"nobody"}]})", "nobody",
         [](const ArmatureData& d) { EXPECT_EQ(d.bones[0].parentIndex, -1); }},
        {"parent cycle", R"({"bones":[{"name":"a","parent":"b"},{"name":"b","parent":"a"}]})", "own ancestor",
         [](const ArmatureData& d) {
             // a and b name each other as parent. Both survive, but one link is cut: the bone at
             // index 0 becomes a root and the other hangs from it, so walking up the parents comes
             // to an end.
             ASSERT_EQ(d.bones.size(), 2u);
             EXPECT_EQ(d.bones[0].parentIndex, -1);
             EXPECT_EQ(d.bones[1].parentIndex, 0);
         }},
        {"duration shorter than its events", R"({"bones":[{"name":"a"}],"movements":[{"name":"m","duration":5,"timelines":[{"bone":"a","events":[{"frame":9,"name":"e"}]}]}]})",
         "duration becomes 9", [](const ArmatureData& d) { EXPECT_EQ(d.movements[0].duration, 9); }},
        {"looping movement of no length", R"({"movements":[{"name":"m","loop":true,"duration":0}]})", "plays once",
         [](const ArmatureData& d) { EXPECT_FALSE(d.movements[0].loop); }},
        {"event without a name", R"({"bones":[{"name":"a"}],"movements":[{"name":"m","timelines":[{"bone":"a","events":[{"frame":1}]}]}]})",
         "events[0]", [](const ArmatureData& d) { EXPECT_TRUE(d.movements[0].timelines[0].events.empty()); }},
        {"bones not a list", R"({"bones":{"name":"a"}})", "bones",
         [](const ArmatureData& d) { EXPECT_TRUE(d.bones.empty()); }},
        {"display index below -1", R"({"bones":[{"name":"a","displayIndex":-2}]})", "displayIndex",
         [](const ArmatureData& d) { EXPECT_EQ(d.bones[0].displayIndex, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto data = readText(c.json);
        // A faulty field still gives data, not null. A failure here ends the whole test, because
        // c.check() needs the object.
        ASSERT_TRUE(data);
        // Together with the next check this says that the single log line is the expected one; a
        // follow-up warning set off by the same fault would fail here.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(c.warning), 1u) << (log.lines().empty() ? "" : log.lines().front());
        c.check(*data);
    }
}
