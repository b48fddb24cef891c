#include "shell/ShellNotice.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/SystemAlerts.h"

namespace ql {
namespace {

// A notice of 1 s: 0.5 s in, 1 s up, 0.5 s out, then gone.
TEST(ShellNoticeTest, ANoticeFadesInStaysFadesOutAndGoes) {
    NoticeOverlay& overlay = NoticeOverlay::instance();
    overlay.clear();
    auto notice = std::make_shared<ShellNotice>("saved", 1000);
    const std::weak_ptr<ShellNotice> watch = notice;
    const std::shared_ptr<NoticeView> view = notice->view();
    overlay.show(std::move(notice));
    ASSERT_EQ(overlay.views().size(), 1u);
    EXPECT_EQ(view->superview, &overlay);
    const struct {
        float dt;
        float alpha;
        bool up;
    } steps[] = {{0.25f, 0.5f, true}, {0.25f, 1.0f, true}, {0.75f, 1.0f, true},
                 {0.5f, 0.5f, true},  {0.2f, 0.1f, true}, {0.05f, 0.0f, false}};
    float t = 0.0f;
    for (const auto& step : steps) {
        t += step.dt;
        SCOPED_TRACE(t);
        overlay.advance(step.dt);
        EXPECT_NEAR(view->alpha, step.alpha, 1e-4f);
        EXPECT_EQ(!overlay.views().empty(), step.up);
        EXPECT_EQ(overlay.topText(), step.up ? "saved" : "");
    }
    EXPECT_EQ(view->superview, nullptr);
    EXPECT_TRUE(watch.expired()); // released once done
}

TEST(ShellNoticeTest, ReleasingANoticeTakesItsViewAwayAndTheNewestIsOnTop) {
    NoticeOverlay& overlay = NoticeOverlay::instance();
    overlay.clear();
    overlay.show(std::make_shared<ShellNotice>("first", 5000));
    overlay.show(std::make_shared<ShellNotice>("second", 100));
    EXPECT_EQ(overlay.topText(), "second");
    overlay.advance(1.2f); // the second is done: the first shows again
    EXPECT_EQ(overlay.topText(), "first");
    {
        ShellNotice held("held", 1000);
        // Not shown: released without a superview, nothing happens.
    }
    overlay.clear();
    EXPECT_TRUE(overlay.views().empty());
    showShellNotice(String("Tap to start"));
    EXPECT_EQ(overlay.topText(), "Tap to start");
    overlay.advance(0.1f);
    overlay.clear();
}

// A notice whose view is taken away during its fade-in is never faded out by its timer, and shown again it
// runs its whole time afresh.
TEST(ShellNoticeTest, AViewTakenAwayDuringItsFadeInIsNotFadedOutAndAShowAgainStartsAfresh) {
    NoticeOverlay& overlay = NoticeOverlay::instance();
    overlay.clear();
    auto notice = std::make_shared<ShellNotice>("again", 1000);
    const std::shared_ptr<NoticeView> view = notice->view();
    overlay.show(notice);
    overlay.advance(0.25f);
    EXPECT_NEAR(view->alpha, 0.5f, 1e-4f);
    overlay.remove(*view); // cut short
    EXPECT_EQ(view->superview, nullptr);
    overlay.advance(3.0f);
    EXPECT_NEAR(view->alpha, 0.5f, 1e-4f) << "no timer runs for a view taken away";
    EXPECT_EQ(notice.use_count(), 1) << "the overlay let the notice go";

    overlay.show(notice);
    overlay.advance(0.5f + 1.0f + 0.25f); // the fresh run: in, up, half out
    EXPECT_NEAR(view->alpha, 0.5f, 1e-4f);
    EXPECT_EQ(overlay.topText(), "again");
    overlay.advance(0.3f);
    EXPECT_TRUE(overlay.views().empty());
    EXPECT_EQ(view->superview, nullptr);
    overlay.clear();
}

} // namespace
} // namespace ql
