#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "render/SnapshotTarget.h"
#include "render/device/metal/MetalContext.h"
#include "render/device/null/NullContext.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PartsAnimator.h"
#include "ui/RenderTargetView.h"
#include "ui/ScrollView.h"

namespace ql::test {
namespace {

// host: slots part_back and part_main (empty clips) and a shape; gem / gem_back: four frames, "show" at
// frame 1; lone: one part only, no slot for it.
std::shared_ptr<ClipFile> partsFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 0, 0, 255}});
    w.addTimeline(10, {});
    w.addTimeline(20, {{10, "part_back"}, {10, "part_main"}, {1, "frame"}});
    std::vector<ClipFileFrame> frames(4);
    for (auto& f : frames) f.placements = {{0}};
    frames[1].label = String("show");
    w.addTimelineFrames(30, {{1, "face"}}, frames);
    w.addTimelineFrames(31, {{1, "face"}}, frames);
    w.addExport("host", 20);
    w.addExport("gem", 30);
    w.addExport("gem_back", 31);
    w.addExport("lone_front", 31);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("parts.qc"));
}

TEST(PartsAnimator, PartsGoIntoTheirSlotsAndPlayTheirShowAnimation) {
    auto file = partsFile();
    ASSERT_NE(file, nullptr);
    auto host = file->instantiateExport("host");
    ASSERT_NE(host, nullptr);
    {
        PartsAnimator parts(file.get(), String("gem"), host.get(), false);
        EXPECT_EQ(parts.partCount(), 2); // no "gem_front" export
        ASSERT_NE(parts.part(0), nullptr);
        ASSERT_NE(parts.part(1), nullptr);
        EXPECT_EQ(parts.part(2), nullptr);
        EXPECT_EQ(parts.part(0)->getParent(), host->findMovieClip("part_back"));
        EXPECT_EQ(parts.part(1)->getParent(), host->findMovieClip("part_main"));
        EXPECT_EQ(parts.part(1)->getCurrentFrame(), 1); // from the show label
        EXPECT_NE(parts.part(1)->getPlayState(), MovieClip::kStopped);
        parts.reset();
        EXPECT_EQ(parts.partCount(), 0);
        EXPECT_EQ(parts.host(), nullptr);
        EXPECT_EQ(host->findMovieClip("part_main")->getNumChildren(), 0);
        parts.reset(); // already empty: harmless
    }
    PartsAnimator atOnce(file.get(), String("gem"), host.get(), true);
    EXPECT_EQ(atOnce.part(1)->getCurrentFrame(), 3);
    EXPECT_EQ(atOnce.part(1)->getPlayState(), MovieClip::kStopped);
    // A row none of whose parts has a slot or an export is reported.
    EXPECT_EQ(errorsDuring([&] { PartsAnimator none(file.get(), String("lone"), host.get(), false); }), 1);
    EXPECT_EQ(errorsDuring([&] { PartsAnimator none(file.get(), String("missing"), host.get(), false); }), 1);
}

TEST(PartsAnimator, DestroyingTheAnimatorTakesItsPartsOutOfTheHost) {
    auto file = partsFile();
    auto host = file->instantiateExport("host");
    auto parts = std::make_unique<PartsAnimator>(file.get(), String("gem"), host.get(), false);
    EXPECT_EQ(host->findMovieClip("part_back")->getNumChildren(), 1);
    parts.reset();
    EXPECT_EQ(host->findMovieClip("part_back")->getNumChildren(), 0);
}

TEST(ScrollContentList, RefillPutsTheItemsBackInOrderAndSizesTheScrolledArea) {
    ScrollView view(100, 50);
    std::vector<std::unique_ptr<Shape>> rows;
    ScrollContentList list{&view, {}};
    for (int i = 0; i < 4; ++i) {
        rows.push_back(std::make_unique<Shape>());
        ShapeItem item;
        item.rect = {0, 0, 80, 30};
        rows.back()->setItems({item});
        rows.back()->setPosition(0, 30.0f * static_cast<float>(i));
        list.items.push_back(i == 2 ? nullptr : rows.back().get()); // a null item is skipped
    }
    Shape stray;
    view.addContent(&stray); // cleared by the refill
    list.refill();
    ASSERT_EQ(view.content().getNumChildren(), 3);
    EXPECT_EQ(view.content().getChildAt(0), rows[0].get());
    EXPECT_EQ(view.content().getChildAt(2), rows[3].get());
    // The area reaches the last row's bottom (120) and is never narrower than the view.
    view.scrollTo(0, 70);
    EXPECT_NEAR(view.content().getY(), -70.0f, 0.01f);
    ScrollContentList empty;
    empty.refill(); // no view: nothing
    view.clearContent();
}

// The view shows the target upright by the device's row order: v from 1 at the top where rows are stored
// bottom first (the null device, as OpenGL), from 0 where they are stored top first (Metal).
TEST(RenderTargetView, ShowsTheTargetUprightByTheDevicesRowOrderAtItsSourceCorner) {
    struct Case {
        const char* name;
        std::shared_ptr<ql3dContext> device;
        float top, bottom;
    };
    const Case cases[] = {{"null", createNullContext(), 1.0f, 0.0f}, {"metal", createMetalContext(), 0.0f, 1.0f}};
    for (const Case& c : cases) {
        ASSERT_NE(c.device, nullptr) << c.name;
        auto target = std::make_unique<SnapshotTarget>(c.device, 96, 54);
        ASSERT_NE(target->texture(), nullptr) << c.name;
        const QuadRect up = SnapshotTarget::uprightCoordinatesOn(c.device.get());
        RenderTargetView view(96, 54, {880, 160, 976, 214}, nullptr, up);
        EXPECT_TRUE(view.quad().items().empty()) << c.name; // no texture yet: nothing shown
        EXPECT_FLOAT_EQ(view.getX(), 880.0f);
        EXPECT_FLOAT_EQ(view.getY(), 160.0f);
        view.setTexture(target->texture(), target->uprightCoordinates());
        ASSERT_EQ(view.quad().items().size(), 1u) << c.name;
        const ShapeItem& item = view.quad().items()[0];
        EXPECT_FLOAT_EQ(item.rect.right, 96.0f);
        EXPECT_FLOAT_EQ(item.rect.bottom, 54.0f);
        EXPECT_FLOAT_EQ(item.uv.top, c.top) << c.name;
        EXPECT_FLOAT_EQ(item.uv.bottom, c.bottom) << c.name;
        EXPECT_FLOAT_EQ(up.top, c.top) << c.name; // any target of the device takes the same rectangle
        EXPECT_EQ(item.texture, target->texture());
        const QuadRect b = view.getBounds();
        EXPECT_FLOAT_EQ(b.right - b.left, 96.0f);
        view.setTexture(nullptr, up);
        EXPECT_TRUE(view.quad().items().empty());
        target.reset();
        c.device->shutdown();
    }
    EXPECT_FLOAT_EQ(SnapshotTarget::uprightCoordinatesOn(nullptr).top, 1.0f); // no device: rows bottom first
}

} // namespace
} // namespace ql::test
