#include "ui/WidgetList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql::widget_list_test {
namespace {

constexpr char kFile[] = "builtin/widget_list_test.qc";

// The owner: three named children a, b and c of a 20 x 20 face each.
std::unique_ptr<MovieClip> ownerClip() {
    static const bool registered = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 20, 20, 200, 200, 200, 255}});
        w.addTimeline(2, {{1, "face"}});
        w.addTimeline(3, {{2, "a"}, {2, "b"}, {2, "c"}});
        w.addExport("owner", 3);
        const std::vector<uint8_t> bytes = w.write();
        registerBuiltInClipFile(String(kFile),
                                std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kFile))));
        return true;
    }();
    (void)registered;
    return instantiatePanelPart(String(kFile), String("owner"));
}

// A widget that notes when it goes.
class Noted final : public ScalableWidget {
public:
    Noted(std::string name, std::vector<std::string>& gone) : name_(std::move(name)), gone_(gone) {}
    ~Noted() override { gone_.push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>& gone_;
};

// Clearing deletes the widgets from the last to the first: the ones in the owner's clip come out of it first,
// the held ones leave their holder; one taken out of the clip by hand is only unlisted. The list ends empty.
TEST(WidgetListTest, ClearDeletesFromTheLastAndTakesClipWidgetsOutOfTheOwnersClip) {
    std::vector<std::string> gone;
    ClipWidget owner;
    owner.setClip(ownerClip());
    ASSERT_NE(owner.getClip(), nullptr);
    MovieClip& clip = *owner.getClip();
    WidgetList list;
    ScalableWidget* a = ScalableWidget::wrapChildInto(clip, String("a"), std::make_unique<Noted>("a", gone));
    ScalableWidget* b = ScalableWidget::wrapChildInto(clip, String("b"), std::make_unique<Noted>("b", gone));
    ScalableWidget* c = ScalableWidget::wrapChildInto(clip, String("c"), std::make_unique<Noted>("c", gone));
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    Sprite holder;
    list.addInClip(a);
    ClipWidget* held = list.addHeld(std::make_unique<Noted>("held", gone), holder);
    list.addInClip(c);
    list.addInClip(b);
    list.addInClip(nullptr);
    EXPECT_EQ(list.addHeld(nullptr, holder), nullptr);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(held->getParent(), &holder);
    EXPECT_EQ(list.holderOf(1), &holder);
    EXPECT_EQ(list.holderOf(0), nullptr);
    std::unique_ptr<DisplayObject> takenByHand = clip.removeChildInstance(c);
    ASSERT_NE(takenByHand, nullptr);

    EXPECT_EQ(list.clear(owner), 3);
    EXPECT_EQ(gone, (std::vector<std::string>{"b", "held", "a"}));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(holder.getNumChildren(), 0);
    EXPECT_FALSE(clip.isInstance(a));
    EXPECT_FALSE(clip.isInstance(b));
    EXPECT_EQ(clip.getChildByName("a"), nullptr);
    EXPECT_EQ(list.clear(owner), 0) << "an empty list";
    takenByHand.reset();
    EXPECT_EQ(gone.back(), "c") << "the hand that took it deleted it";
}

// A list that goes deletes its own widgets (out of their holders) and leaves the clip's to the clip.
TEST(WidgetListTest, AListThatGoesDeletesOnlyItsOwnWidgets) {
    std::vector<std::string> gone;
    ClipWidget owner;
    owner.setClip(ownerClip());
    Sprite holder;
    {
        WidgetList list;
        list.addInClip(ScalableWidget::wrapChildInto(*owner.getClip(), String("a"), std::make_unique<Noted>("a", gone)));
        list.addHeld(std::make_unique<Noted>("held", gone), holder);
    }
    EXPECT_EQ(gone, std::vector<std::string>{"held"});
    EXPECT_EQ(holder.getNumChildren(), 0);
    owner.setClip(nullptr);
    EXPECT_EQ(gone, (std::vector<std::string>{"held", "a"})) << "the clip deleted its own";
}

} // namespace
} // namespace ql::widget_list_test
