// The home's mode cards: the card the home makes carries the home's part (its new badge, the event entries'
// own texts and the counted entries' icon) and the maker's flags.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SampleDataTest.h"
#include "battle_view/theme/ThemeArt.h"
#include "battle_view/view/MapSource.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "home/HomeModel.h"
#include "screens/home/EntryButton.h"
#include "tilemap/MapDocument.h"
#include "screens/home/ModeCards.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class FixedHost final : public ModeEntryCardHost {
public:
    bool wantsModeArt() const override { return false; }
    int32_t getTextStyle() const override { return 0; }
    int32_t getLabelChoice(int32_t) const override { return 0; }
    bool blocksOpenState() const override { return false; }
};

class ModeCardsTest : public SampleDataTest {
protected:
    void SetUp() override {
        registerClipFileKind();
        ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
        ASSERT_NE(location(), nullptr);
    }
    void TearDown() override { EntryButton::setNoticeCounter(nullptr); }
    const Table15Data* location() const { return findInTable15(String("meadow_map"), nullptr); }
    std::unique_ptr<ModeEntryCard> card(const ProfileEntry* entry, bool restrict = false) {
        return makeHomeModeCard(&host_, std::make_unique<MapSource>(location(), entry, nullptr, nullptr), entry, nullptr,
                                restrict, true, 7);
    }
    static std::string text(const MovieClip* clip, const char* name) {
        const TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
        return field != nullptr ? field->getText().c_str() : "<no field>";
    }
    FixedHost host_;
};

TEST_F(ModeCardsTest, TheHomesCardCarriesTheHomesPartAndTheMakersFlags) {
    ProfileEntry entry(7);
    entry.storedKind = 7;
    std::unique_ptr<ModeEntryCard> made = card(&entry, true);
    ASSERT_NE(made->cardClip(), nullptr) << "built";
    EXPECT_EQ(made->services, &homeModeCardServices());
    EXPECT_TRUE(made->restrictModes);
    EXPECT_TRUE(made->makerFlag);
    EXPECT_EQ(made->makerValue, 7);
    EXPECT_TRUE(made->disabled()) << "a restricted card of mode 7";
}

// The new badge shows the notices of the entry's kind, hidden at none and on a card without an entry.
TEST_F(ModeCardsTest, TheNewBadgeShowsTheNoticesOfTheEntrysKind) {
    EntryButton::setNoticeCounter([](int32_t kind) { return kind == 5 ? 2 : 0; });
    const struct {
        int32_t kind; // -1: no entry
        bool shown;
    } cases[] = {{5, true}, {6, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ProfileEntry entry(c.kind);
        std::unique_ptr<ModeEntryCard> made = card(c.kind >= 0 ? &entry : nullptr);
        ASSERT_NE(made->cardClip(), nullptr);
        EXPECT_EQ(made->cardClip()->getChildByName("new_badge")->isVisible(), c.shown);
    }
}

// An event entry's card shows the entry's own title and second text; other kinds leave the fields as they are.
TEST_F(ModeCardsTest, AnEventEntrysCardShowsTheEntrysOwnTexts) {
    for (const auto& [kind, shown] : {std::pair{14, true}, std::pair{15, true}, std::pair{5, false}}) {
        SCOPED_TRACE(kind);
        ProfileEntry entry(kind);
        entry.title = String("Spring cup");
        entry.detail = String("Three rounds");
        std::unique_ptr<ModeEntryCard> made = card(&entry);
        EXPECT_EQ(text(made->cardClip(), "event_extra_title"), shown ? "Spring cup" : "");
        EXPECT_EQ(text(made->cardClip(), "event_extra_text"), shown ? "Three rounds" : "");
    }
}

// A counted entry's icon: the export of the row's file when it names both; else the icon of the game mode of
// the source's location (the given mode for a source without one); none for a mode without an icon.
TEST_F(ModeCardsTest, ACountedIconComesFromItsFileAndExportElseFromTheLocationsMode) {
    const HomeModeCardServices& services = homeModeCardServices();
    const MapSource atLocation(location(), nullptr, nullptr, nullptr);
    std::unique_ptr<MovieClip> fromRow = services.loadIcon(String("ui/main.qc"), String("counted_icon_16"), atLocation, 0);
    ASSERT_NE(fromRow, nullptr);
    EXPECT_EQ(std::string(fromRow->getExportName().c_str()), "counted_icon_16");

    const int32_t mode = location()->getReferencedGameMode();
    const String modeIcon = getModeExportName(mode);
    ASSERT_FALSE(modeIcon.isEmpty());
    for (const auto& [file, exportName] : {std::pair{"ui/main.qc", ""}, std::pair{"", "counted_icon_16"}, std::pair{"", ""}}) {
        SCOPED_TRACE(std::string(file) + "/" + exportName);
        std::unique_ptr<MovieClip> fromMode = services.loadIcon(String(file), String(exportName), atLocation, mode + 1);
        const bool exists = createExportedClipChecked(String(theme_art::kDefaultClipFile), modeIcon) != nullptr;
        ASSERT_EQ(fromMode != nullptr, exists);
        if (fromMode != nullptr) {
            EXPECT_EQ(std::string(fromMode->getExportName().c_str()), modeIcon.c_str());
        }
    }
    // An own map has no location: the given mode's icon, none without a mode.
    MapDocument own;
    const MapSource ownMap(nullptr, nullptr, &own, nullptr);
    ASSERT_EQ(ownMap.location(), nullptr);
    std::unique_ptr<MovieClip> ownIcon = services.loadIcon(String(), String(), ownMap, mode);
    EXPECT_EQ(ownIcon != nullptr, createExportedClipChecked(String(theme_art::kDefaultClipFile), modeIcon) != nullptr);
    EXPECT_EQ(services.loadIcon(String(), String(), ownMap, -1), nullptr);

    // On the card: kind 16's row names its file and export, over the card's count icon place.
    ProfileEntry counted(16);
    std::unique_ptr<ModeEntryCard> made = card(&counted);
    ASSERT_NE(made->countIconSlot(), nullptr);
    ASSERT_NE(made->countIconSlot()->getClip(), nullptr);
    EXPECT_EQ(std::string(made->countIconSlot()->getClip()->getExportName().c_str()), "counted_icon_16");
}

} // namespace
} // namespace ql::test
