/*
 * Opens map info popups for four kinds of source, then an event popup, and builds mode cards and
 * mode icons without showing them, printing what each one displays. A MapSource is the common
 * input: it is made from a location, a profile entry, the player's own map or a shared map, with
 * null for whatever does not apply. The location and the own map are reused across the steps.
 * Sources and cards are given plain pointers to local objects, so those are declared ahead of
 * whatever uses them.
 */
#include "main/HomeTourMapScreens.h"

#include <memory>
#include <string>

#include "app/HomeMode.h"
#include "battle_view/view/EventInfoPopup.h"
#include "battle_view/view/MapInfoPopup.h"
#include "battle_view/view/MapScreenClips.h"
#include "battle_view/view/MapSource.h"
#include "battle_view/view/Minimap.h"
#include "battle_view/view/ModeEntryCard.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table54Data.h"
#include "datatools/TileGraphic.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "tilemap/MapDocument.h"
#include "ui/Button.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace {

// A null clip or a missing field gives an empty text, so callers can pass on a part they did not
// find.
std::string fieldText(const ql::MovieClip* clip, const char* name) {
    const ql::TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? field->getText().c_str() : "";
}

// Frames are numbered from 1, which leaves 0 free to mean that there is no clip or that no frame
// is visible. The first visible one wins.
int shownMinimapFrame(const ql::MovieClip* clip) {
    for (int i = 1; i <= ql::map_info::kMinimapFrames; ++i) {
        const ql::DisplayObject* frame =
            clip != nullptr ? clip->getChildByName(ql::String::format(ql::map_info::kMinimapFrameFormat, i).c_str()) : nullptr;
        if (frame != nullptr && frame->isVisible()) return i;
    }
    return 0;
}

// The popup shown, its minimap popped in over a second of frames.
void showMapInfo(double seconds, const char* what, std::unique_ptr<ql::MapInfoPopup> made) {
    // The popup is handed over here; the pointer that comes back does not own it and is null when
    // it did not open.
    ql::MapInfoPopup* popup = openHomeTourPopup(std::move(made));
    if (popup == nullptr) {
        printHomeTourLine(seconds, "map info of %s: not opened", what);
        return;
    }
    // The 600 frames, ten seconds at 60 a second, are only a ceiling. The loop ends as soon as the
    // minimap is done, and a popup without a minimap skips it.
    for (int i = 0; i < 600 && popup->minimap() != nullptr && !popup->minimap()->done(); ++i) popup->update(1.0f / 60.0f);
    const ql::MapSource& source = popup->source();
    const ql::ArenaMinimap* minimap = popup->minimap();
    const ql::Button* name = popup->button(ql::MapInfoPopup::Press::kName);
    // Without a minimap this part reads "none, 0 tile symbols".
    printHomeTourLine(seconds,
                      "map info of %s: kind %d, mode %d, header \"%s\", minimap %s%zu tile symbols in frame %d%s, name "
                      "button %s \"%s\", maker \"%s\"",
                      what, source.kind(), source.getGameMode(), fieldText(popup->getClip(), "header_text").c_str(),
                      minimap != nullptr ? "" : "none, ", minimap != nullptr ? minimap->tileSymbols().size() : 0u,
                      shownMinimapFrame(popup->getClip()), minimap != nullptr && minimap->done() ? " all shown" : "",
                      name != nullptr && name->isVisible() ? "shown" : "hidden", source.formatMapName().c_str(),
                      source.authorText().c_str());
    popup->press(ql::MapInfoPopup::Press::kName);
    // Copied before the second press, which may change the popup's text.
    const std::string bubble = popup->lastBubbleText().c_str();
    popup->press(ql::MapInfoPopup::Press::kName);
    printHomeTourLine(seconds, "map info of %s: name press shows \"%s\", a second press %s", what, bubble.c_str(),
                      popup->lastBubbleText().isEmpty() ? "closes it" : "keeps it");
    // Comes last, since everything above reads from the open popup.
    popup->press(ql::MapInfoPopup::Press::kClose);
}

// A card host as the home's list of modes asks: mode art, the plain text style, nothing held closed.
class TourCardHost final : public ql::ModeEntryCardHost {
public:
    bool wantsModeArt() const override { return true; }
    int32_t getTextStyle() const override { return 0; }
    int32_t getLabelChoice(int32_t) const override { return 0; }
    bool blocksOpenState() const override { return false; }
};

} // namespace

void runHomeTourMapScreens(ql::HomeMode& home, double seconds) {
    // May find nothing. The places below that read the location directly test it for null first.
    const ql::Table15Data* location = ql::findInTable15(ql::String("meadow_map"), nullptr);
    // The location's tile set names the minimap's centre, mode and side symbols: the modes that show them,
    // on the location's layout with and without the row.
    {
        const ql::MapSource source(location, nullptr, nullptr, nullptr);
        const ql::Table47Data* tileSet = source.getTileSet();
        // Turns the tile set row into symbol names, which are printed below and used for the first
        // of the two minimaps in each mode.
        const ql::MinimapTileSet symbols = ql::minimapTileSetOf(tileSet);
        std::string counts;
        // If no layout can be made the counts stay empty, and the line is printed with the symbol
        // names alone.
        if (std::unique_ptr<ql::TileCodeGrid> layout = source.createLayout()) {
            for (int32_t mode : {0, 5, 8}) {
                auto own = ql::ArenaMinimap::create(symbols, mode, *layout, 200.0f, 100.0f, 20.0f,
                                                    ql::mainClipMinimapSymbols());
                // The same minimap with empty symbol names, as the base to compare with.
                auto bare = ql::ArenaMinimap::create({}, mode, *layout, 200.0f, 100.0f, 20.0f,
                                                     ql::mainClipMinimapSymbols());
                const size_t withRow = own->tileSymbols().size() + own->markerSymbols().size();
                const size_t without = bare->tileSymbols().size() + bare->markerSymbols().size();
                // Shows what the row adds: 12 symbols with it and 10 without it give "mode 0 +2"
                // for the first mode. Later modes are joined on with a comma.
                counts += (counts.empty() ? "" : ", ") + std::string("mode ") + std::to_string(mode) + " +" +
                          std::to_string(withRow - without);
            }
        }
        printHomeTourLine(seconds,
                          "map info minimap symbols of tile set %s: prefix \"%s\", centre %s, mode symbol %s, sides %s "
                          "and %s. %s",
                          tileSet != nullptr ? tileSet->getName().c_str() : "none", symbols.prefix.c_str(),
                          symbols.centreSymbol.c_str(), symbols.modeSymbol.c_str(), symbols.sideSymbolA.c_str(),
                          symbols.sideSymbolB.c_str(), counts.c_str());
    }
    // A location of the game data.
    showMapInfo(seconds, "location meadow_map", ql::createMapInfoPopup(location, nullptr, nullptr, nullptr));
    // The player's own map of the small layout, made on the location's template.
    ql::MapDocument own;
    own.name = ql::String("Meadow remix");
    own.author = ql::String("Quill");
    // The own map takes its location's mode, or 0 when there is no location.
    own.gameMode = location != nullptr ? location->getReferencedGameMode() : 0;
    own.templ = ql::findInTable54(ql::String("standard_pairing"), nullptr);
    // After the head word come the width 5 and the height 3, then three rows of five characters.
    // The numbers have to agree with the rows when the text is edited.
    own.mapText = "map\n5\n3\n#####\n#1Q2#\n#####\n";
    own.status = 4;
    own.tallyA = 1;
    own.tallyB = 3;
    showMapInfo(seconds, "own map", ql::createMapInfoPopup(location, nullptr, &own, nullptr));
    // A shared map owned by the source as a copy; the popup made from the source copies it again.
    ql::SharedMap shared;
    // Mode, template and text are those of the own map, so the two popups differ by the kind of
    // source and by the names.
    shared.gameMode = own.gameMode;
    shared.templ = own.templ;
    shared.name = ql::String("Canyon run");
    shared.author = ql::String("Friend");
    shared.mapText = own.mapText;
    // No location is given, so whatever the popup shows of this map has to come from the shared
    // map itself.
    const ql::MapSource sharedSource(nullptr, nullptr, nullptr, &shared);
    showMapInfo(seconds, "shared map", ql::createMapInfoPopupFrom(sharedSource));
    // An event entry of type 14 with two tickets: no minimap, its count marker.
    ql::ProfileEntry tickets(14);
    tickets.count = 2;
    // The location is passed along with the entry, so this differs from the first popup by the
    // entry alone.
    showMapInfo(seconds, "ticket entry", ql::createMapInfoPopup(location, &tickets, nullptr, nullptr));

    // The event info popup of the player's event entry (entry 20 of the home model, else one of its own).
    ql::HomeModel* model = ql::currentHomeModel();
    ql::ProfileEntry fallback(ql::event_info::kEventEntryId);
    fallback.count = 3;
    fallback.countB = 7200;
    // The model's own entry is preferred; the fallback serves when there is no model or the model
    // has no such entry.
    const ql::ProfileEntry* event = model != nullptr ? model->findProfileEntry(ql::event_info::kEventEntryId) : nullptr;
    if (ql::EventInfoPopup* popup = openHomeTourPopup(
            std::make_unique<ql::EventInfoPopup>(event != nullptr ? *event : fallback, model))) {
        // Row, artwork and texts are read before the close below. An event without a row is
        // printed as "none".
        const ql::Table49Data* row = popup->eventRow();
        printHomeTourLine(seconds, "event info: row %s, title \"%s\", artwork %s (%zu file), text \"%s\"",
                          row != nullptr ? row->getName().c_str() : "none", fieldText(popup->getClip(), "title").c_str(),
                          popup->artworkShown() ? "shown" : "missing", popup->artworkNames().size(),
                          popup->description().c_str());
        popup->close();
    } else {
        printHomeTourLine(seconds, "event info: not opened");
    }

    // The home's cards: a location's and the own map's.
    TourCardHost host;
    // The card takes ownership of its source but only points at the host and the home's logic. The
    // host is declared first and is therefore destroyed after the cards.
    ql::ModeEntryCard card(&host, std::make_unique<ql::MapSource>(location, nullptr, nullptr, nullptr), nullptr,
                           &home.logic());
    // Clip, label and texts are read only after build, here and for the cards below.
    card.build();
    // This source has the own map and no location, so the card's texts do not come from the
    // location.
    ql::ModeEntryCard ownCard(&host, std::make_unique<ql::MapSource>(nullptr, nullptr, &own, nullptr), nullptr,
                              &home.logic());
    ownCard.build();
    printHomeTourLine(seconds,
                      "mode cards: location on %s at \"%s\" titled \"%s\", colour %06X. own map on %s, status \"%s\"%s",
                      card.exportName().c_str(), card.stateLabel().c_str(), card.texts().subtitle.c_str(),
                      card.colour(), ownCard.exportName().c_str(), ownCard.texts().info.c_str(),
                      ownCard.texts().emphasised ? " (emphasised)" : "");

    // A running entry's card: its texts in the timer part, the countdown there frame by frame.
    ql::ProfileEntry timed(5);
    timed.countA = 5400;
    // The same entry goes to the source and to the card, so both describe one event.
    ql::ModeEntryCard timedCard(&host, std::make_unique<ql::MapSource>(location, &timed, nullptr, nullptr), &timed,
                                &home.logic());
    timedCard.build();
    // One frame is run before the countdown text is read.
    timedCard.update(1.0f / 60.0f);
    // The part in use is told by identity: the content is the timer part when it is the very clip
    // found under that name, and any other clip is reported as the plain part.
    printHomeTourLine(seconds, "mode card running: %s at \"%s\", content %s, countdown \"%s\", icon %s",
                      timedCard.isRunning() ? "yes" : "no", timedCard.stateLabel().c_str(),
                      timedCard.content() == nullptr ? "none"
                      : timedCard.cardClip() != nullptr && timedCard.content() == timedCard.cardClip()->findMovieClip("timer_part")
                          ? "the timer part" : "the plain part",
                      fieldText(timedCard.content(), "countdown_text").c_str(),
                      timedCard.iconSlot() != nullptr && timedCard.iconSlot()->getClip() != nullptr ? "shown" : "none");

    // The home panel's mode icon: placed over the card's icon place, built again only for another mode.
    ql::ModeIconHolder icons;
    std::unique_ptr<ql::MovieClip> panel = ql::createMapScreenClip(ql::String(ql::map_screen_clips::kModeCardExport));
    // In these calls -1 fills the argument that does not apply: here there is a mode and no kind.
    icons.place(panel.get(), ql::String("icon_place"), location != nullptr ? location->getReferencedGameMode() : 0, -1);
    const bool placed = icons.slot() != nullptr && icons.slot()->getClip() != nullptr;
    // Relies on the call above having set this mode. A null result means that nothing was built.
    const bool again = icons.update(location != nullptr ? location->getReferencedGameMode() : 0, -1) != nullptr;
    // The reverse case, a kind and no mode. It comes after the repeated mode because it changes
    // what the holder stands at.
    const bool counted = icons.update(-1, 16) != nullptr;
    printHomeTourLine(seconds, "mode icon holder: %s, same mode again builds %s, kind 16 without a mode builds %s",
                      placed ? "placed" : "empty", again ? "again" : "nothing", counted ? "one" : "none");

    // The entries' own texts: the running entry above as the home reaches it, and a running ticket entry
    // (kind 12) with its ticket part.
    ql::ProfileEntry ticketEntry(12);
    ticketEntry.countA = 600;
    ql::ModeEntryCard ticketCard(&host, std::make_unique<ql::MapSource>(location, &ticketEntry, nullptr, nullptr),
                                 &ticketEntry, &home.logic());
    ticketCard.build();
    // Null when the card has no clip or no such part. The frame label is then printed as "none"
    // and the title as an empty text.
    const ql::MovieClip* xPart = ticketCard.cardClip() != nullptr ? ticketCard.cardClip()->findMovieClip("x_part") : nullptr;
    printHomeTourLine(seconds,
                      "mode card texts: running entry %s \"%s\", \"%s\"%s. ticket entry %s \"%s\", \"%s\", its part at %s \"%s\"",
                      timedCard.isOpen() ? "open" : "closed", fieldText(timedCard.content(), "entry_text").c_str(),
                      fieldText(timedCard.content(), "limit_text").c_str(),
                      timedCard.entryTexts().emphasised ? " (emphasised)" : "", ticketCard.isOpen() ? "open" : "closed",
                      fieldText(ticketCard.content(), "entry_text").c_str(),
                      fieldText(ticketCard.content(), "limit_text").c_str(),
                      xPart != nullptr && xPart->isVisible() ? xPart->getFrameLabel(xPart->getCurrentFrame()).c_str() : "none",
                      fieldText(xPart, "x_title").c_str());

    // A counted entry (kind 16) takes its icons from its table-63 row: idle on the card, running in its
    // count part; the mode icon holder loads the row's export from the row's file.
    const auto iconOf = [](const ql::ModeEntryCard& shown) {
        const ql::ClipSlot* slot = shown.iconSlot();
        return slot != nullptr && slot->getClip() != nullptr ? std::string(slot->getClip()->getExportName().c_str())
                                                             : std::string("none");
    };
    // The idle and the running entry are alike except for countA, so a difference between the two
    // cards comes from that.
    ql::ProfileEntry idleCounted(16);
    ql::ModeEntryCard idleCard(&host, std::make_unique<ql::MapSource>(location, &idleCounted, nullptr, nullptr),
                               &idleCounted, &home.logic());
    idleCard.build();
    ql::ProfileEntry runningCounted(16);
    runningCounted.countA = 600;
    ql::ModeEntryCard runningCard(&host, std::make_unique<ql::MapSource>(location, &runningCounted, nullptr, nullptr),
                                  &runningCounted, &home.logic());
    runningCard.build();
    // The parent of the icon slot tells where the icon was put: it has to be the clip found as the
    // count part.
    const bool inCountPart = runningCard.iconSlot() != nullptr && runningCard.cardClip() != nullptr &&
                             runningCard.iconSlot()->getParent() == runningCard.cardClip()->findMovieClip("count_part");
    // A new holder, because the one above was already asked for kind 16 and builds again only on a
    // change.
    ql::ModeIconHolder countedIcons;
    const ql::ClipSlot* countedSlot = countedIcons.update(-1, 16);
    printHomeTourLine(seconds, "counted card icons: idle %s, running %s%s, the holder's %s", iconOf(idleCard).c_str(),
                      iconOf(runningCard).c_str(), inCountPart ? " in the count part" : "",
                      countedSlot != nullptr && countedSlot->getClip() != nullptr
                          ? countedSlot->getClip()->getExportName().c_str()
                          : "none");
    // An entry whose first value names its maker: the details button shows the maker's badge in its icon's
    // place whenever the file has that maker's export (0 too); a value without one leaves the button hidden.
    for (int32_t maker : {2, 0, 9}) {
        ql::ProfileEntry made(14);
        made.values = {maker};
        // This popup is not handed to the manager. It is destroyed at the end of each round, and
        // the button, badge and icon pointers are good only until then.
        auto popup = ql::createMapInfoPopup(location, &made, nullptr, nullptr);
        const ql::Button* details = popup->button(ql::MapInfoPopup::Press::kDetails);
        const ql::CreatorBadge* badge = popup->creatorBadge();
        const ql::DisplayObject* icon =
            details != nullptr && details->getOwnerClip() != nullptr ? details->getOwnerClip()->getChildByName("icon") : nullptr;
        // Since 0 is a real maker here, -1 is printed for a missing badge. "In the icon's place"
        // needs the child named "icon" to be the badge's own clip, so a badge made but not put
        // there is not reported as placed.
        printHomeTourLine(seconds, "map info details of maker %d: button %s, badge %d%s", maker,
                          details != nullptr && details->isVisible() ? "shown" : "hidden", badge != nullptr ? badge->id() : -1,
                          badge != nullptr && icon != nullptr && icon == badge->clip() ? " in the icon's place" : "");
    }
}
