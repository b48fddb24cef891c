// Effect placeholders in clips: replaced by the installed factory's objects, hidden when not loading.
#include "ui/ClipPlaceholders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql::test {
namespace {

// "scene": "fx_torch", "fx_smoke_loop", "fx_unknown", a plain "logo" and a "group" clip holding "fx_spark".
std::shared_ptr<ClipFile> sceneFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTimeline(2, {{1, "fx_spark"}, {1, "logo"}}, 1, 30);
    w.addTimeline(3, {{1, "fx_torch"}, {1, "fx_smoke_loop"}, {1, "fx_unknown"}, {1, "logo"}, {2, "group"}}, 1, 30);
    w.addExport("scene", 3);
    const std::vector<uint8_t> bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("scene.qc"));
}

// The factory's objects: sprites that remember which effect they stand for.
struct EffectStandIn : Sprite {
    std::string name;
    bool loop = false;
};

TEST(ClipPlaceholders, LoadingReplacesKnownEffectsAndKeepsTheRest) {
    auto file = sceneFile();
    ASSERT_NE(file, nullptr);
    std::vector<std::string> asked;
    setPlaceholderEffectFactory([&asked](const String& name, bool loop) -> std::unique_ptr<DisplayObject> {
        asked.push_back(std::string(name.c_str()) + (loop ? " loop" : ""));
        if (name == "unknown") {
            return nullptr;
        }
        auto made = std::make_unique<EffectStandIn>();
        made->name = name.c_str();
        made->loop = loop;
        return made;
    });
    auto clip = file->instantiateExport("scene");
    ASSERT_NE(clip, nullptr);
    // A plain sprite above the clip: the walk goes down through it.
    Sprite holder;
    holder.addChild(clip.get());
    const Matrix2x3 torchPlace = clip->getChildByName("fx_torch")->getMatrix();
    EXPECT_EQ(replacePlaceholdersWithEffects(holder, true), 3);
    EXPECT_EQ(asked, (std::vector<std::string>{"torch", "smoke loop", "unknown", "spark"}));
    auto* torch = dynamic_cast<EffectStandIn*>(clip->getInstance(0));
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->name, "torch");
    EXPECT_EQ(torch->getParent(), clip.get());
    EXPECT_EQ(torch->getMatrix().tx, torchPlace.tx);
    auto* smoke = dynamic_cast<EffectStandIn*>(clip->getInstance(1));
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->loop);
    EXPECT_TRUE(clip->getInstance(2)->isShape()); // no such effect: the placeholder stays
    EXPECT_TRUE(clip->getInstance(3)->isShape());
    holder.removeAllChildren();
    setPlaceholderEffectFactory(nullptr);
}

TEST(ClipPlaceholders, WithoutLoadingPlaceholdersAreOnlyHidden) {
    auto file = sceneFile();
    auto clip = file->instantiateExport("scene");
    ASSERT_NE(clip, nullptr);
    int made = 0;
    setPlaceholderEffectFactory([&made](const String&, bool) -> std::unique_ptr<DisplayObject> {
        ++made;
        return std::make_unique<Sprite>();
    });
    EXPECT_EQ(replacePlaceholdersWithEffects(*clip, false), 0);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(clip->getChildByName("fx_torch")->isVisible());
    EXPECT_TRUE(clip->getChildByName("logo")->isVisible());
    MovieClip* group = clip->findMovieClip("group");
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->getChildByName("fx_spark")->isVisible());
    setPlaceholderEffectFactory(nullptr);
    // No factory at all: nothing replaced, nothing lost.
    auto again = file->instantiateExport("scene");
    EXPECT_EQ(replacePlaceholdersWithEffects(*again, true), 0);
    EXPECT_EQ(again->getInstanceCount(), 5);
}

} // namespace
} // namespace ql::test
