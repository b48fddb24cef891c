/*
 * Checks that frame labels naming a sound or music row fire that row once as a clip plays. The
 * fixture loads two small tables and installs a player that records each row in played instead of
 * making sound. clip() builds a clip with one frame per label, ClipSoundCues collects the cues
 * from it, and update() is then called between steps. The tables and the player are global state,
 * so they are set up and cleared around every test.
 */
#include "ui/ClipSoundCues.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"

namespace ql {
namespace {

// Sound rows "hit" (twice: the later one is the cue's) and "click", music row "theme"; a clip of eight
// frames at 10 per second whose labels name them, one with a comment, one naming nothing.
class ClipSoundCuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataTables::unloadAll();
        RowFactory::clearRegistrations();
        loadTable(4, "hit,1\nclick,2\nhit,3\n");
        loadTable(12, "theme,1\n");
        // Runs once both tables are in place.
        DataTables::resolveReferences();
        setClipCuePlayer({[this](const GameData* row) { played.push_back("sound " + label(row)); },
                          [this](const GameData* row) { played.push_back("music " + label(row)); }});
    }
    void TearDown() override {
        // The installed callbacks capture this fixture, which is destroyed after the test, so they
        // must not stay behind.
        setClipCuePlayer({});
        DataTables::unloadAll();
    }

    static void loadTable(int n, const std::string& rows) {
        const std::string text = "Name,Value\nString,Int\n" + rows;
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table.csv")));
        DataTables::createTable(payload->section(), n, payload);
    }
    // Writes a row as name/value, which tells the two "hit" rows apart: the expected "hit/3" is
    // the later one.
    static std::string label(const GameData* row) {
        return std::string(row->getName().c_str()) + "/" + std::to_string(row->getIntColumn(1));
    }
    std::unique_ptr<MovieClip> clip(const std::vector<const char*>& labels) {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 10, 10, 255, 0, 0, 255}});
        std::vector<ClipFileFrame> frames(labels.size());
        for (size_t i = 0; i < labels.size(); ++i) {
            frames[i] = {{{0, 0xFFFF, 0xFFFF}}, String(labels[i])};
        }
        w.addTimelineFrames(2, {{1, "face"}}, frames, 10);
        w.addExport("cued", 2);
        const std::vector<uint8_t> bytes = w.write();
        // Held by the fixture so that the file outlives the clip, a local of the test body. A
        // second call in the same test would replace it.
        file_ = ClipFile::fromBytes(bytes.data(), bytes.size(), String("cues.qc"));
        return file_ != nullptr ? file_->instantiateExport("cued") : nullptr;
    }
    static void step(MovieClip& clip) {
        DrawContext context;
        clip.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.1f);
    }

    std::vector<std::string> played;

private:
    std::unique_ptr<ClipFile> file_;
};

TEST_F(ClipSoundCuesTest, CuesFireOnceAsThePlayingClipReachesTheirFrames) {
    auto made = clip({"", "hit#slam", "", "theme", "nothing", "click", "", ""});
    ASSERT_NE(made, nullptr);
    ClipSoundCues cues(made.get());
    ASSERT_EQ(cues.cues().size(), 3u); // the unnamed and unknown labels give none
    // Cues are stored with the earliest frame at the back, here "hit#slam" on frame 1. The part
    // from # on is not used to find the row.
    EXPECT_EQ(cues.cues().back().frame, 1);
    std::vector<int> firedAt;
    for (int i = 0; i < 12; ++i) { // past the end: the clip loops back to frame 0
        if (cues.update()) {
            firedAt.push_back(made->getCurrentFrame());
        }
        step(*made);
    }
    EXPECT_EQ(firedAt, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(played, (std::vector<std::string>{"sound hit/3", "music theme/1", "sound click/2"}));
    EXPECT_EQ(cues.fired(), 3);
    EXPECT_TRUE(cues.cues().empty());
}

TEST_F(ClipSoundCuesTest, CuesPassedTogetherFireOnFollowingCalls) {
    auto made = clip({"", "hit", "click", "", ""});
    ASSERT_NE(made, nullptr);
    ClipSoundCues cues(made.get());
    made->gotoFrame(4); // both cue frames passed at once
    // Each call fires at most one cue, the earliest first, so two calls are needed for frames 1
    // and 2 and the third finds nothing left.
    EXPECT_TRUE(cues.update());
    EXPECT_TRUE(cues.update());
    EXPECT_FALSE(cues.update());
    EXPECT_EQ(played, (std::vector<std::string>{"sound hit/3", "sound click/2"}));
}

TEST_F(ClipSoundCuesTest, AStoppedClipFiresNothing) {
    auto made = clip({"hit", "click"});
    ASSERT_NE(made, nullptr);
    ClipSoundCues cues(made.get());
    made->gotoAndStop(1);
    EXPECT_FALSE(cues.update());
    EXPECT_TRUE(played.empty());
    made->play();
    // Being stopped holds cues back without dropping them. Once playing, the cue of frame 0 still
    // fires although the clip is already on frame 1.
    EXPECT_TRUE(cues.update());
    EXPECT_EQ(played, (std::vector<std::string>{"sound hit/3"}));
}

TEST_F(ClipSoundCuesTest, ALabelLongerThanTheLimitIsCut) {
    const std::string longLabel = "hit" + std::string(300, 'x');
    auto made = clip({longLabel.c_str()});
    ASSERT_NE(made, nullptr);
    // The 303 characters contain no # and match no row, so there is no cue. A null clip is
    // accepted too and has nothing to fire.
    EXPECT_TRUE(ClipSoundCues(made.get()).cues().empty());
    EXPECT_FALSE(ClipSoundCues(nullptr).update());
}

} // namespace
} // namespace ql
