// The list helpers screens use to add, remove, find and label their display objects.
#include "ui/DisplayListHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

std::unique_ptr<Shape> box(float width, float height) {
    auto shape = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {0, 0, width, height};
    shape->setItems({item});
    return shape;
}

TEST(DisplayListHelpers, AddAndRemoveSkipNullsAndMatchContainers) {
    Sprite a, b;
    std::vector<std::unique_ptr<Shape>> owned;
    for (int i = 0; i < 3; ++i) {
        owned.push_back(box(10, 10));
    }
    std::vector<DisplayObject*> items{owned[0].get(), nullptr, owned[1].get()};
    addItemsToContainer(a, items);
    EXPECT_EQ(a.getNumChildren(), 2);
    EXPECT_EQ(a.getChildAt(1), owned[1].get());
    removeItemsFromParents(owned); // unique_ptr lists too
    EXPECT_EQ(a.getNumChildren(), 0);

    // Item i to container i: the null container and the item beyond the containers are skipped.
    addItemsToContainers({&a, nullptr}, owned);
    EXPECT_EQ(a.getNumChildren(), 1);
    EXPECT_EQ(owned[1]->getParent(), nullptr);
    EXPECT_EQ(owned[2]->getParent(), nullptr);

    struct Case {
        int index;
        int expected; // where the item lands among b's children
    };
    const Case cases[] = {{0, 0}, {1, 1}, {-5, 0}, {99, 2}};
    for (const Case& c : cases) {
        Sprite container;
        auto first = box(1, 1), second = box(1, 1), item = box(1, 1);
        container.addChild(first.get());
        container.addChild(second.get());
        EXPECT_TRUE(addToContainerAt(container, item.get(), c.index)) << c.index;
        EXPECT_EQ(container.getChildIndex(item.get()), c.expected) << c.index;
        container.removeAllChildren();
    }
    EXPECT_FALSE(addToContainerAt(b, nullptr, 0));

    // Removing and deleting: the children go, the owned objects with them.
    Sprite holder;
    std::vector<std::unique_ptr<Shape>> kept;
    kept.push_back(box(1, 1));
    kept.push_back(box(1, 1));
    addItemsToContainer(holder, kept);
    removeAndDeleteChildren(holder, kept);
    EXPECT_EQ(holder.getNumChildren(), 0);
    EXPECT_TRUE(kept.empty());
    a.removeAllChildren();

    std::vector<std::unique_ptr<Shape>> one, two;
    one.push_back(box(1, 1));
    two.push_back(box(1, 1));
    addItemsToContainer(b, one);
    addItemsToContainer(b, two);
    deleteOwnedItems(one, two);
    EXPECT_EQ(b.getNumChildren(), 0);
    EXPECT_TRUE(one.empty() && two.empty());
}

TEST(DisplayListHelpers, FindByTextAndName) {
    TextField x, y, z;
    x.setText(String("Gold"));
    y.setText(String("Elixir"));
    z.setText(String("Elixir"));
    const std::vector<TextField*> fields{nullptr, &x, &y, &z};
    EXPECT_EQ(findItemByText(fields, String("Elixir")), &y); // the first
    EXPECT_EQ(findItemByText(fields, String("elixir")), nullptr); // exact bytes
    EXPECT_EQ(findItemByText({}, String("Gold")), nullptr);
    Button ok, cancel;
    ok.setName(String("ok"));
    cancel.setName(String("cancel"));
    const std::vector<Button*> buttons{&ok, nullptr, &cancel};
    EXPECT_EQ(findEntryByName(buttons, String("cancel")), &cancel);
    EXPECT_EQ(findEntryByName(buttons, String("help")), nullptr);
}

// "panel": a "value" field, an "icon" shape, a "mark" clip and a two-frame "toggle" clip with both labels.
std::shared_ptr<ClipFile> listHelperPanelFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTextField(2, "value", {0, 0, 80, 20});
    w.addTextField(3, "on_label", {0, 0, 40, 20});
    w.addTextField(4, "off_label", {0, 0, 40, 20});
    w.addTimeline(5, {{1, ""}}, 1, 30);
    w.addTimeline(6, {{3, "on_label"}, {4, "off_label"}}, 2, 30);
    w.addTimeline(7, {{2, "value"}, {1, "icon"}, {5, "mark"}, {6, "toggle"}});
    w.addExport("panel", 7);
    const std::vector<uint8_t> bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("panel.qc"));
}

TEST(DisplayListHelpers, NamedPartsOfAClip) {
    auto file = listHelperPanelFile();
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("panel");
    ASSERT_NE(clip, nullptr);

    struct Case {
        int value, current;
        bool visible;
    };
    const Case cases[] = {{2, 2, true}, {1, 2, false}, {3, 3, true}};
    for (const Case& c : cases) {
        EXPECT_TRUE(setChildVisibleIfMatches(*clip, c.value, c.current, "mark"));
        EXPECT_EQ(clip->getChildByName("mark")->isVisible(), c.visible);
    }
    EXPECT_FALSE(setChildVisibleIfMatches(*clip, 1, 1, "nothing"));

    // The value keeps the colour the field had the first time, even after someone tinted it.
    TextField* field = clip->findTextField("value");
    ASSERT_NE(field, nullptr);
    field->setTextColour({0.5f, 0.5f, 0.5f, 1.0f});
    std::array<float, 4> colour{0, 0, 0, -1.0f};
    EXPECT_TRUE(setLabelledValue(*clip, "value", String("120"), colour));
    field->setTextColour({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(setLabelledValue(*clip, "value", String("130"), colour, "icon"));
    EXPECT_STREQ(field->getText().c_str(), "130");
    EXPECT_EQ(field->getTextColour(), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_FALSE(setLabelledValue(*clip, "missing", String("1"), colour));

    MovieClip* toggle = clip->findMovieClip("toggle");
    ASSERT_NE(toggle, nullptr);
    toggle->setVisible(false);
    EXPECT_TRUE(setToggleLabel(*clip, false, String("Off")));
    EXPECT_EQ(toggle->getCurrentFrame(), 1);
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_TRUE(setToggleLabel(*clip, true, String("On")));
    EXPECT_EQ(toggle->getCurrentFrame(), 0);
    EXPECT_STREQ(toggle->findTextField("on_label")->getText().c_str(), "On");
}

TEST(DisplayListHelpers, ShapesWidthsAndBackdrops) {
    auto shape = box(30, 12);
    shape->setPosition(4, 5);
    auto copy = cloneShape(*shape);
    EXPECT_EQ(copy->getItemCount(), 1);
    EXPECT_FLOAT_EQ(copy->getX(), 4.0f);
    shape->clearItems(); // the copy has its own items
    EXPECT_EQ(copy->getItemCount(), 1);
    EXPECT_FLOAT_EQ(getHeldWidth(copy.get()), 30.0f);
    EXPECT_EQ(getHeldWidth(nullptr), 0.0f);
    applyStoredY(copy.get(), 17.0f);
    EXPECT_FLOAT_EQ(copy->getY(), 17.0f);
    applyStoredY(nullptr, 1.0f); // nothing held: nothing happens

    Sprite part;
    auto backdrop = box(100, 50);
    part.addChild(backdrop.get());
    layoutCentredWithBackdrop(part, backdrop.get(), 1024, 768, 984, 767);
    const QuadRect r = backdrop->getBounds();
    EXPECT_FLOAT_EQ(r.right - r.left, 1050.0f);
    EXPECT_FLOAT_EQ(r.bottom - r.top, 794.0f);
    EXPECT_FLOAT_EQ(part.getX(), 492.0f);
    EXPECT_FLOAT_EQ(part.getY(), 383.0f); // rounded down
    part.removeAllChildren();
}

// "track": four frames at 10 a second, a ten-frame "pip" clip and a shape.
std::shared_ptr<ClipFile> trackFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTimeline(2, {{1, ""}}, 10, 10);
    w.addTimeline(3, {{1, "face"}, {2, "pip"}}, 4, 10);
    w.addExport("track", 3);
    const std::vector<uint8_t> bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("track.qc"));
}

TEST(DisplayListHelpers, AClipShowsItsShareOfFramesAndItsInstancesTheTime) {
    auto file = trackFile();
    ASSERT_NE(file, nullptr);
    struct Case {
        float fraction;
        int frame;
    };
    // Past the end, and a fraction that is no number, stay on the last frame; below 0 on the first.
    const Case cases[] = {{0.0f, 0}, {0.5f, 2}, {0.74f, 2}, {0.99f, 3}, {1.0f, 3}, {7.0f, 3}, {-2.0f, 0},
                          {std::nanf(""), 3}};
    for (const Case& c : cases) {
        auto clip = file->instantiateExport("track");
        ASSERT_NE(clip, nullptr);
        syncClipToTime(*clip, false, 0.25f, c.fraction);
        EXPECT_EQ(clip->getCurrentFrame(), c.frame) << c.fraction;
        MovieClip* pip = clip->findMovieClip("pip");
        ASSERT_NE(pip, nullptr);
        EXPECT_EQ(pip->getCurrentFrame(), 2) << c.fraction; // 0.25 s at 10 frames a second
    }

    // By time the clip itself follows the seconds: 0.25 s is its third frame whatever the fraction.
    auto clip = file->instantiateExport("track");
    syncClipToTime(*clip, true, 0.25f, 0.99f);
    EXPECT_EQ(clip->getCurrentFrame(), 2);
}

TEST(DisplayListHelpers, ObjectsAreDescribedByExportOrByChildrenPlaceAndSize) {
    auto file = trackFile();
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("track");
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(describeDisplayObject(*clip, "track").c_str(), "track: track");

    Sprite holder;
    holder.setPosition(3.0f, -4.5f);
    auto a = box(20, 10), b = box(5, 30);
    b->setPosition(10, 0);
    holder.addChild(a.get());
    holder.addChild(b.get());
    EXPECT_STREQ(describeDisplayObject(holder, "holder").c_str(), "holder: 2 children at (3.0, -4.5), size 20.0 x 30.0");
    EXPECT_STREQ(describeDisplayObject(*a, nullptr).c_str(), ": 0 children at (0.0, 0.0), size 20.0 x 10.0");

    // The dump is a reported error whose line is the description; the handle gives back what it holds.
    const DisplayHandle handle(&holder);
    const int errors = getErrorCount();
    EXPECT_STREQ(dumpDisplayObject(*handle.getTarget(), "holder").c_str(),
                 describeDisplayObject(holder, "holder").c_str());
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_EQ(DisplayHandle().getTarget(), nullptr);
    holder.removeAllChildren();
}

} // namespace
} // namespace ql::test
