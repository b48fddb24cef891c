// A framed shop card: the frame answers with its card's section kind and id, and tells whether the home
// has marked the card's offer seen.

#include <gtest/gtest.h>

#include <memory>

#include "ModelPopupsFixture.h"
#include "ReadyHome.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "screens/cards/CardFrame.h"

namespace ql {
namespace {

class SectionCard : public ActionCardButton {
public:
    SectionCard(int32_t kind, int32_t id) : ActionCardButton(false), kind_(kind), id_(id) {}
    int32_t getSectionKind() const override { return kind_; }
    int32_t getId() const override { return id_; }

private:
    int32_t kind_;
    int32_t id_;
};

using CardFrameTest = test::ModelPopupsFixture;

TEST_F(CardFrameTest, TheFrameAnswersForItsCardAndIsSeenUnlessTheHomesStateIsNew) {
    // Offers 31 (new), 32 (seen) and 33 (claimed); the second notice seen.
    test::ReadyHome home([](HomeSettings& settings, HomeModel&) {
        for (const auto& [id, state] : {std::pair{31, 0}, std::pair{32, 1}, std::pair{33, 2}}) {
            auto bundle = std::make_unique<RewardBundle>();
            bundle->id = id;
            bundle->setState(state);
            settings.bundles.push_back(std::move(bundle));
        }
        settings.raiseNoticeState(1, 1);
    });
    ASSERT_TRUE(home.mode->isReady());
    const HomeLogic& logic = home.mode->logic();
    const struct Case {
        int32_t kind;
        int32_t id;
        bool seen;
    } cases[] = {
        {1, 31, false}, {1, 32, true}, {1, 33, true},
        {1, 99, true},  // no such offer: by id only (no position), so the state of none: 2
        {4, -1, false}, // the first notice is new
        {5, -1, true},
        {7, 31, true},  // a kind without a seen state
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " id " << c.id);
        CardFrame frame(std::make_unique<SectionCard>(c.kind, c.id), CardFrame::kPlainFrame);
        EXPECT_EQ(frame.getSectionKind(), c.kind);
        EXPECT_EQ(frame.getId(), c.id);
        EXPECT_EQ(frame.isSeen(&logic), c.seen);
    }
}

TEST_F(CardFrameTest, WithoutACardOrAHomeNothingIsSeen) {
    CardFrame empty(nullptr, 2);
    EXPECT_EQ(empty.getSectionKind(), 0);
    EXPECT_EQ(empty.getId(), -1);
    EXPECT_EQ(empty.frameKind(), 2);
    test::ReadyHome home(nullptr);
    EXPECT_FALSE(empty.isSeen(&home.mode->logic()));
    // No running home mode: the claimed offer is not asked for.
    CardFrame framed(std::make_unique<SectionCard>(1, 33), CardFrame::kPlainFrame);
    EXPECT_FALSE(framed.isSeen());
}

} // namespace
} // namespace ql
