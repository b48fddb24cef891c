// The countdown children of an item's info clip: which of them show in counter and time mode, and the time
// left they write, counted from the home data's reference time.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/SystemAlerts.h"
#include "core/Time.h"
#include "net/MessageManager.h"
#include "screens/rewards/ItemBadge.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace ib = item_badge;

// An info clip with the counter and the timer (each with its text field) and the timer's frame.
std::unique_ptr<MovieClip> infoClip() {
    // Built once for the whole run, while the registration below is repeated on each call.
    // Timelines 10 and 11 both place text field 2, yet the counter and the timer get their own
    // instance of it, so a text written into one does not appear in the other.
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 40, 20, 90, 90, 90, 255}});
        w.addTextField(2, String(), {0, 0, 40, 20});
        w.addTimeline(10, {{2, String(ib::kCountdownText)}});
        w.addTimeline(11, {{2, String(ib::kCountdownText)}});
        w.addTimeline(12, {{10, String(ib::kCountdownCounter)}, {11, String(ib::kCountdownTimer)},
                           {1, String(ib::kCountdownFrame)}});
        w.addExport("info", 12);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(
            ClipFile::fromBytes(bytes.data(), bytes.size(), String("builtin/countdown_info.qc")));
    }();
    registerBuiltInClipFile(String("builtin/countdown_info.qc"), file);
    return loadClipInitNamed(String("builtin/countdown_info.qc"), String("info"));
}

// Puts a message manager of its own in the global place, with home data stamped 100 seconds back.
// A span of N seconds therefore has N - 100 left in these tests, unless the global manager is
// taken away.
class ItemBadgeCountdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the global is replaced, or the earlier manager could not be put back.
        previous_ = MessageManager::global();
        MessageManager::setGlobal(&messages_);
        // The home data arrived 100 seconds ago.
        messages_.stampHomeTimestamps(getTimeTicks() - int64_t{100} * 1'000'000'000);
    }
    // Runs before messages_ is destroyed, so the global pointer never outlives the object it
    // points to. It also undoes the null that one test sets.
    void TearDown() override { MessageManager::setGlobal(previous_); }

    MessageManager messages_;
    MessageManager* previous_ = nullptr;
};

TEST_F(ItemBadgeCountdownTest, TheModeChoosesTheChildrenAndTheTimeLeftCountsFromTheReferenceTime) {
    struct Case {
        const char* name;
        bool on;
        bool counterMode;
        int32_t seconds;
        bool counterShown, timerShown, frameShown;
        // The given seconds less the 100 already gone: 4000 leaves 3900, while 30 would give -70
        // and is held at 0.
        int timeLeft; // written into the shown child; -1: nothing written
    };
    const Case cases[] = {
        {"counter mode", true, true, 4000, true, false, false, 3900},
        {"time mode", true, false, 4000, false, true, true, 3900},
        {"a time already passed shows 0", true, false, 30, false, true, true, 0},
        {"off", false, true, 4000, false, false, false, -1},
    };
    // Each case loads a new clip, so neither visibility nor text is carried over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MovieClip> clip = infoClip();
        ASSERT_NE(clip, nullptr);
        ItemBadge::showBadgeCountdown(clip.get(), c.on, c.counterMode, c.seconds);
        MovieClip* counter = clip->findMovieClip(ib::kCountdownCounter);
        MovieClip* timer = clip->findMovieClip(ib::kCountdownTimer);
        ASSERT_TRUE(counter != nullptr && timer != nullptr);
        EXPECT_EQ(counter->isVisible(), c.counterShown);
        EXPECT_EQ(timer->isVisible(), c.timerShown);
        EXPECT_EQ(clip->getChildByName(ib::kCountdownFrame)->isVisible(), c.frameShown);
        // Chosen by mode alone. In the off case this is the counter, which is hidden, and its text
        // must have stayed unwritten.
        MovieClip* shown = c.counterMode ? counter : timer;
        MovieClip* other = c.counterMode ? timer : counter;
        const std::string written = shown->findTextField(ib::kCountdownText)->getText().c_str();
        // One second of slack: the clock may tick between the stamp and the call.
        if (c.timeLeft < 0) {
            EXPECT_EQ(written, "");
        } else {
            const std::string exact = formatTimeSpan(c.timeLeft, 1, 0).c_str();
            // The result if the clock passes a second boundary after the stamp, for example 3899
            // in place of 3900. At 0 there is nothing below to allow for, so the same text is
            // expected twice.
            const std::string early = formatTimeSpan(c.timeLeft > 0 ? c.timeLeft - 1 : 0, 1, 0).c_str();
            EXPECT_TRUE(written == exact || written == early) << written;
        }
        // The time goes into the child of the current mode and the other one's field is left
        // alone, not merely hidden.
        EXPECT_EQ(std::string(other->findTextField(ib::kCountdownText)->getText().c_str()), "");
    }
}

TEST_F(ItemBadgeCountdownTest, HidingTurnsEveryChildOffAndWithoutAReferenceTimeTheWholeSpanIsLeft) {
    std::unique_ptr<MovieClip> clip = infoClip();
    // Shown in time mode first, which makes the timer and its frame visible, so the hiding below
    // has something to turn off.
    ItemBadge::showBadgeCountdown(clip.get(), true, false, 500);
    ItemBadge::hideBadgeCountdown(clip.get());
    EXPECT_FALSE(clip->findMovieClip(ib::kCountdownCounter)->isVisible());
    EXPECT_FALSE(clip->findMovieClip(ib::kCountdownTimer)->isVisible());
    EXPECT_FALSE(clip->getChildByName(ib::kCountdownFrame)->isVisible());

    // With the fixture's stamp 120 seconds would come out as 20; without a manager they stay 120.
    // No clock takes part, so the text is compared exactly, with no second of slack.
    MessageManager::setGlobal(nullptr); // no reference time: the whole span is left
    std::unique_ptr<MovieClip> counterOnly = infoClip();
    ItemBadge::showBadgeCountdown(counterOnly.get(), true, true, 120);
    EXPECT_EQ(std::string(counterOnly->findMovieClip(ib::kCountdownCounter)
                              ->findTextField(ib::kCountdownText)
                              ->getText()
                              .c_str()),
              std::string(formatTimeSpan(120, 1, 0).c_str()));
    // A null clip must simply be accepted. There is nothing to read back, so the check is that the
    // call returns.
    ItemBadge::showBadgeCountdown(nullptr, true, true, 120);
}

} // namespace
} // namespace ql
