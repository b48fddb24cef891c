// The reveal popup: its animation, sound and reveal step start once, in the frame its timer reaches 0,
// and the model's glow follows the time left.
#include <gtest/gtest.h>

#include "app/RevealPopup.h"
#include "ui/Popup.h"

namespace ql {
namespace {

TEST(RevealPopupTest, TheRevealStartsOnceInTheFrameTheTimerCrossesZero) {
    RevealPopup popup(0.1f, nullptr);
    const struct {
        float dt;
        int starts;
        float timer;
    } frames[] = {{0.04f, 0, 0.06f}, {0.04f, 0, 0.02f}, {0.04f, 1, 0.0f}, {0.04f, 1, 0.0f}, {5.0f, 1, 0.0f}};
    for (const auto& f : frames) {
        popup.update(f.dt);
        EXPECT_EQ(popup.revealStarts, f.starts);
        EXPECT_NEAR(popup.revealTimer, f.timer, 1e-5f);
        EXPECT_NEAR(popup.holder.views.front()->node.getScalar(), f.timer * 1500.0f, 1e-2f);
    }
    EXPECT_EQ(popup.animation, RevealPopup::kRevealAnimation);
    EXPECT_EQ(popup.animationMode, RevealPopup::kRevealAnimationMode);
    EXPECT_FLOAT_EQ(popup.revealStep, RevealPopup::kRevealStep);
    EXPECT_EQ(popup.soundsPlayed, 0); // no sound row
    EXPECT_EQ(popup.holder.views.front()->updates, 5);
    // A timer that is already out never starts the reveal.
    RevealPopup done(0.0f, nullptr);
    done.update(0.1f);
    EXPECT_EQ(done.revealStarts, 0);
}

TEST(RevealPopupTest, TheKindIsRegisteredOnce) {
    registerRevealPopupKind();
    registerRevealPopupKind();
    std::unique_ptr<Popup> popup = PopupKindRegistry::instance().create(RevealPopup::kKind);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPopupKind(), 152);
}

} // namespace
} // namespace ql
