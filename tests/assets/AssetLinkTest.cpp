/*
 * Drives an AssetLink against a small timeline object to check that it finds its target by id,
 * forwards updates and labels to it, and reports errors. The link reads the database it was built
 * with, so the node needs its meta and object before the link is used. A second link with an
 * unknown id covers the fallbacks.
 */
#include <gtest/gtest.h>

#include "assets/AssetLink.h"

namespace ql {
namespace {

// Records what the link forwards: advance sums the times and apply counts the calls, so updates of
// 0.5 and 0.25 leave 0.75 and 2.
class Timeline : public LinkableAssetObject {
public:
    Timeline() : LinkableAssetObject(kind()) {}
    static const AssetType& kind() {
        static const AssetType k(&assetkinds::linkableAsset(), "TestTimeline");
        return k;
    }
    void advance(float t) override { time += t; }
    void apply() override { ++applied; }
    bool hasFailedEntry() const override { return failed; }
    const std::map<int32_t, String>* labels() const override { return &names; }
    std::vector<String> entryNames(int list) const override {
        // The lists differ in length and content, so mixing up the two target lists would show.
        return list == 0 ? std::vector<String>{String("a"), String("b")} : std::vector<String>{String("c")};
    }
    float time = 0;
    int applied = 0;
    bool failed = false;
    std::map<int32_t, String> names{{7, String("seven")}};
};

TEST(AssetLinkTest, FollowsTheLinkedObjectAndReportsBrokenLinks) {
    AssetDatabase db;
    auto node = db.root()->createPath("ui/anims/star");
    const AssetId id = derivedAssetId(Timeline::kind().nameHash, "ui/anims/star");
    node->setMeta(newAssetMeta(Timeline::kind(), id));
    auto timeline = std::make_shared<Timeline>();
    node->setObject(timeline);

    AssetLink link(db);
    link.setLinkId(id);
    link.update(0.5f);
    link.update(0.25f);
    EXPECT_FLOAT_EQ(timeline->time, 0.75f);
    EXPECT_EQ(timeline->applied, 2);
    EXPECT_EQ(link.displayName(), "star");
    EXPECT_EQ(link.labelFor(7, String("x")), String("seven"));
    EXPECT_EQ(link.labelFor(8, String("x")), String("x"));
    EXPECT_EQ(link.targetList().size(), 2u);
    EXPECT_EQ(link.targetSecondList(), std::vector<String>{String("c")});
    link.validate();
    EXPECT_FALSE(link.hasError());
    // The link still resolves; the error now comes from the target's own hasFailedEntry.
    timeline->failed = true;
    link.validate();
    EXPECT_TRUE(link.hasError());

    // Moved: still followed by id.
    ASSERT_NE(db.moveNode("ui/anims/star", "ui/anims/sun", -1), nullptr);
    EXPECT_EQ(link.displayName(), "sun");

    AssetLink broken(db);
    broken.setLinkId(derivedAssetId(1, "nothing"));
    broken.validate();
    EXPECT_TRUE(broken.hasError());
    EXPECT_EQ(broken.displayName().size(), 36u); // no name: the id text
    // Without a target, the last segment of the stored name is shown.
    broken.link.name = "fx/glow";
    EXPECT_EQ(broken.displayName(), "glow");
    EXPECT_EQ(broken.labelFor(7, String("x")), String("x"));
    broken.update(1.0f); // nothing to drive
}

} // namespace
} // namespace ql
