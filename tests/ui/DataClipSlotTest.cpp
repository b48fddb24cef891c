/*
 * Checks how a clip is picked from two clip files and how attachDataClip puts it into a card.
 * Small clip files are written to a temporary directory and loaded through the resource
 * singletons, so the picking code finds them by name. The first test walks the order of choice in
 * pickClipExport; the second attaches the picked clip beside a card's placeholder and then tries
 * the cases that must make nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"

namespace ql::test::data_clip_slot {
namespace {

// A clip file exporting the given names (each a one-shape clip of four frames).
ClipFileWriter exporting(const std::vector<std::string>& names) {
    // Id 1 is the shared shape, so the timelines count from 2. The timeline and its export must
    // carry the same id, hence the increment only in addExport: two names give ids 2 and 3.
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    uint16_t id = 2;
    for (const std::string& name : names) {
        w.addTimeline(id, {{1, "dot"}}, 4, 30);
        w.addExport(String(name.c_str()), id++);
    }
    return w;
}

// The card: an outer clip "data" holding the placeholder shape; another card clip without it.
ClipFileWriter cardWriter() {
    // The clips nest by id: shape 1 is the placeholder inside timeline 2, which is the outer child
    // of timeline 3, exported as "card". Timeline 4 holds the same shape directly under another
    // name, so a search for either name in "plain_card" fails.
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 20, 255, 255, 255, 255}});
    w.addTimeline(2, {{1, data_clip::kPlaceholder}});
    w.addTimeline(3, {{2, data_clip::kOuterChild}});
    w.addTimeline(4, {{1, "face"}});
    w.addExport("card", 3);
    w.addExport("plain_card", 4);
    return w;
}

class DataClipSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The singletons outlive a test, so they are reset before as well as after. The clip file
        // kind is registered after this, because reset() also resets the factory's kinds, and
        // before the loads that depend on it.
        reset();
        VirtualFileSystem::instance()->setPrimary(dir.path());
        registerClipFileKind();
        load("preferred.qc", exporting({"badge_alt", "only_preferred"}));
        load("fallback.qc", exporting({"badge", "only_preferred"}));
        load("cards.qc", cardWriter());
    }
    void TearDown() override { reset(); }
    static void reset() {
        ResourceRegistry::instance().shutdown();
        ResourceLoader::instance().setWorkerCount(0);
        ResourceFactory::instance().resetKinds();
        VirtualFileSystem::instance()->reset();
    }
    void load(const std::string& name, const ClipFileWriter& writer) {
        // A failed assertion leaves only this helper, so SetUp goes on with its other loads;
        // GoogleTest still skips the test body after a fatal failure in SetUp.
        ASSERT_TRUE(writer.writeToFile(String(dir.file(name).c_str())));
        ASSERT_TRUE(loadNowAndWait(name));
    }
    TempDir dir;
};

TEST_F(DataClipSlotTest, TheExportComesFromThePreferredFileItsAlternativeOrTheFallback) {
    struct Case {
        const char* preferred;
        const char* exportName;
        const char* alternative;
        const char* fileExpected; // null: no clip
        const char* exportExpected;
    };
    // Both files export "only_preferred", so the first row shows that the preferred file wins. In
    // the second, preferred.qc lacks "badge" but has "badge_alt", which is taken ahead of the real
    // "badge" in fallback.qc. Only when both names fail there, or the preferred file is unnamed or
    // not loaded, does the fallback serve.
    const Case cases[] = {
        {"preferred.qc", "only_preferred", "badge_alt", "preferred.qc", "only_preferred"},
        {"preferred.qc", "badge", "badge_alt", "preferred.qc", "badge_alt"},
        {"preferred.qc", "badge", "none", "fallback.qc", "badge"},
        {"", "badge", "badge_alt", "fallback.qc", "badge"},
        {"missing.qc", "badge", "badge_alt", "fallback.qc", "badge"},
        {"preferred.qc", "nowhere", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preferred) + " " + c.exportName);
        std::unique_ptr<MovieClip> clip =
            pickClipExport(String(c.preferred), String("fallback.qc"), String(c.exportName), String(c.alternative));
        ASSERT_EQ(clip != nullptr, c.fileExpected != nullptr);
        if (clip != nullptr) {
            // The reference names the export the clip was really made from, which tells an
            // alternative from the name asked for.
            const MovieClip::ClipReference ref = clip->getClipReference();
            EXPECT_STREQ(ref.fileName.c_str(), c.fileExpected);
            EXPECT_STREQ(ref.exportName.c_str(), c.exportExpected);
        }
    }
}

TEST_F(DataClipSlotTest, ACardGetsItsDataClipAtThePlaceholderOnce) {
    std::unique_ptr<MovieClip> card = findClipFile("cards.qc")->instantiateExport("card");
    ASSERT_NE(card, nullptr);
    MovieClip* outer = card->findMovieClip(data_clip::kOuterChild);
    ASSERT_NE(outer, nullptr);
    DisplayObject* placeholder = outer->getChildByName(data_clip::kPlaceholder);
    ASSERT_NE(placeholder, nullptr);

    // The caller owns the slot through this pointer; attachDataClip fills it and returns a plain
    // pointer to the same object, or null when it makes nothing.
    std::unique_ptr<DataClipSlot> slot;
    DataClipSlot* made =
        attachDataClip(card.get(), slot, String("preferred.qc"), String("fallback.qc"), String("badge"), String("badge_alt"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, slot.get());
    EXPECT_EQ(made->getDataRow(), nullptr);
    ASSERT_NE(made->getClip(), nullptr);
    EXPECT_STREQ(made->getClip()->getClipReference().exportName.c_str(), "badge_alt");
    EXPECT_EQ(made->getParent(), outer); // beside the placeholder
    EXPECT_EQ(made->getClip()->getPlayState(), MovieClip::kPlaying);
    EXPECT_FALSE(placeholder->isVisible());

    // A slot already there: nothing new.
    EXPECT_EQ(attachDataClip(card.get(), slot, String("preferred.qc"), String("fallback.qc"), String("badge"),
                             String("badge_alt")),
              nullptr);
    EXPECT_EQ(slot.get(), made);

    // A card without the placeholder, or no card: nothing.
    std::unique_ptr<MovieClip> plain = findClipFile("cards.qc")->instantiateExport("plain_card");
    std::unique_ptr<DataClipSlot> none;
    // fallback.qc does export "badge", so the null comes from the card and not from a clip that
    // could not be found.
    EXPECT_EQ(attachDataClip(plain.get(), none, String(), String("fallback.qc"), String("badge"), String()), nullptr);
    EXPECT_EQ(attachDataClip(nullptr, none, String(), String("fallback.qc"), String("badge"), String()), nullptr);
    EXPECT_EQ(none, nullptr);
    // The slot sits in the card's tree, so it goes while the card still exists; made dangles
    // afterwards.
    slot.reset();
}

} // namespace
} // namespace ql::test::data_clip_slot
