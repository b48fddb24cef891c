/*
 * Turns a map source and an optional profile entry into a mode card: it picks a clip, then fills
 * in its state frame, texts, icons and countdown. ModeEntryCard::build chooses the clip file and
 * export, hands the new clip to setup and ends in refresh, which works out the open, running and
 * disabled state and writes it to the clip's named children. refresh must set open_ and content_
 * before it calls showEntryTexts, since that method reads both; update afterwards rewrites just
 * the countdown. The card keeps bare pointers to the host, the entry and the logic and reads them
 * in later calls, so these must live as long as the card is used. The free functions make the
 * texts and can work without a card, and ModeIconHolder is a separate icon slot that rebuilds
 * itself when its mode or kind changes.
 */
#include "battle_view/view/ModeEntryCard.h"

#include <array>
#include <cstdlib>

#include "app/SystemAlerts.h"
#include "battle_view/theme/ThemeArt.h"
#include "battle_view/view/MapScreenClips.h"
#include "battle_view/view/MapSource.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table49Data.h"
#include "files/DirectoryRegistry.h"
#include "home/ThemeEntry.h"
#include "datatools/EntryDetailsPanel.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "ui/TextClipSupport.h"
#include "tilemap/MapDocument.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Pairs a text key with its built-in English text. It holds two literal pointers, so the tables
// below can be constexpr, and the lookup happens at each get() rather than once at start-up.
struct CardText {
    const char* key;
    const char* text;
    String get() const { return localizedTextOr(key, text); }
};

// The status lines of a player's map.
constexpr CardText kStatusTexts[9] = {
    {"TID_MAP_STATUS_OTHER", "Draft"},          {"TID_MAP_STATUS_1", "Draft"},
    {"TID_MAP_STATUS_2", "In review: <part>"},  {"TID_MAP_STATUS_3", "Refused"},
    {"TID_MAP_STATUS_4", "Voting: <part>"},     {"TID_MAP_STATUS_5", "Published"},
    {"TID_MAP_STATUS_6", "Retired"},            {"TID_MAP_STATUS_7", "Removed"},
    {"TID_MAP_STATUS_8", "Featured: <part>"}};
// Stands in for the status 4 text while the map has no votes, so that no share of zero votes is
// shown.
constexpr CardText kStatusFour{"TID_MAP_STATUS_4_NONE", "Voting starts soon"};
constexpr CardText kReviewDone{"TID_MAP_STATUS_2_DONE", "review finished"};
// The tokens in angle brackets are replaced by exact match in userMapStatusText, so a changed
// token here needs the same change there.
constexpr CardText kReviewProgress{"TID_MAP_STATUS_2_PROGRESS", "<progress> of <needed> plays, <colour><percent>%</c>"};
constexpr CardText kShare{"TID_MAP_STATUS_SHARE", "<colour><percent>%</c> liked it"};
constexpr CardText kNoMapsTitle{"TID_MODE_CARD_NEW_MAP", "Make a map"};
constexpr CardText kNoMapsDetail{"TID_MODE_CARD_NEW_MAP_DETAIL", "Build your own arena"};
constexpr CardText kMapsLeft{"TID_MODE_CARD_MAPS_LEFT", "<left> of <total> maps free"};
constexpr CardText kEventSubtitle{"TID_MODE_CARD_EVENT", "Limited event"};
constexpr CardText kResultSubtitle{"TID_MODE_CARD_RESULT", "Season result"};
constexpr CardText kResultDetail{"TID_MODE_CARD_RESULT_DETAIL", "See how you did"};
constexpr CardText kFeaturedSubtitle{"TID_MODE_CARD_FEATURED", "Featured map"};
constexpr CardText kFeaturedDetail{"TID_MODE_CARD_FEATURED_DETAIL", "This week only"};
constexpr CardText kTicketSubtitle{"TID_MODE_CARD_TICKETS", "Ticket event"};
// The ticket entries' (12 and 13) texts, the event entries' (14 and 15) and the entries' own texts.
constexpr CardText kTicketTitles[2] = {{"TID_MODE_CARD_TICKETS_12", "Ticket match"},
                                       {"TID_MODE_CARD_TICKETS_13", "Ticket tournament"}};
constexpr CardText kTicketTexts[2] = {{"TID_MODE_CARD_TICKETS_12_TEXT", "One ticket a match"},
                                      {"TID_MODE_CARD_TICKETS_13_TEXT", "Win in a row for the prize"}};
// Filled by entryCountersText with the first counter, the second, and the second minus the first.
constexpr const char kCountersFormat[] = "%d / %d (%d)";
constexpr CardText kEventNumberText{"TID_MODE_CARD_EVENT_NUMBER", "Event <number>"};
constexpr CardText kEventCardTitle{"TID_MODE_CARD_EVENT_TITLE", "Event"};
constexpr CardText kModeNineText{"TID_MODE_CARD_MODE9", "Collect them all"};
constexpr CardText kEventCardTexts[2] = {{"TID_MODE_CARD_EVENT_14", "Play with your tickets"},
                                         {"TID_MODE_CARD_EVENT_15", "Free entry"}};
// Indexed by showEntryTexts: ids 12 and 13 take places 0 and 1, id 17 takes place 2.
constexpr CardText kOpenTitles[3] = {{"TID_MODE_CARD_OPEN_12", "Ticket match open"},
                                     {"TID_MODE_CARD_OPEN_13", "Tournament open"},
                                     {"TID_MODE_CARD_OPEN_17", "Results are in"}};
// Takes the entry's getKind() value, while the key below takes its getId() value; showEntryTexts
// uses this one for id 3.
constexpr const char kOpenModeKey[] = "TID_MODE_CARD_OPEN_MODE_%d";
constexpr const char kOpenKindKey[] = "TID_MODE_CARD_OPEN_%d";
// Just its text is read, as the fallback for both formatted keys above.
constexpr CardText kOpenTitle{"", "Open now"};
constexpr CardText kLimitNine{"TID_MODE_CARD_LIMIT_9", "Opened by your collection"};
constexpr CardText kLimit{"TID_MODE_CARD_LIMIT", "From <limit> trophies"};
constexpr CardText kLimitReached{"TID_MODE_CARD_LIMIT_REACHED", "Every trophy step reached"};
constexpr CardText kRunningLocked{"TID_MODE_CARD_RUNNING_LOCKED", "Running now: not open to you yet"};
constexpr CardText kTicketInput{"TID_MODE_CARD_TICKET_INPUT", "Tickets"};
constexpr CardText kTicketParts[2] = {{"TID_MODE_CARD_TICKET_PART_A", "Earn tickets"},
                                      {"TID_MODE_CARD_TICKET_PART_B", "to take part"}};
constexpr const char kTicketPartsFormat[] = "%s %s";
constexpr CardText kCounter{"TID_MODE_CARD_COUNTER", "<count>/<limit>"};
constexpr CardText kProgressText{"TID_MODE_CARD_PROGRESS", "Keep going to open it"};
// The colour of a text that stands out.
constexpr std::array<float, 4> kEmphasisColour = {1.0f, 0.82f, 0.25f, 1.0f};
constexpr const char kPartPlaceholder[] = "<part>";
constexpr const char kColourTagA[] = "<c1>";
constexpr const char kColourTagB[] = "<c2>";
constexpr const char kModeKey[] = "TID_MODE_CARD_MODE_%d";
constexpr const char kModeSixKey[] = "TID_MODE_CARD_MODE_SIX_%d";
constexpr const char kModeDetailKey[] = "TID_GAME_MODE_%d";
// The card's state labels.
constexpr const char kLabelState[] = "state";
constexpr const char kLabelOpen[] = "open";
constexpr const char kLabelCount[] = "count";
constexpr const char kLabelCount2[] = "count2";
constexpr const char kLabelEmpty[] = "empty";
constexpr const char kLabelProgress[] = "progress";
constexpr const char kLabelOne[] = "l1";
constexpr const char kLabelTwo[] = "l2";

// Without a home logic the model's static default is used, so the status texts can be made before
// a home exists.
int32_t configValue(const HomeLogic* logic, int32_t id) {
    return logic != nullptr ? logic->getConfig(id) : HomeModel::defaultValue(id);
}

// The share is cut down to a whole percent: tallies 2 and 1 give 200 / 3 = 66. The product is
// taken in 64 bits so that large tallies do not overflow, and a total of zero gives 0. From 50 up
// the text takes the first colour tag, below it the second.
String shareText(int32_t tallyA, int32_t tallyB) {
    const int32_t total = tallyA + tallyB;
    const int32_t p = total > 0 ? static_cast<int32_t>(static_cast<int64_t>(tallyA) * 100 / total) : 0;
    return kShare.get()
        .replace(String("<percent>"), String::format("%d", p))
        .replace(String("<colour>"), String(p < 50 ? kColourTagB : kColourTagA));
}

// The formatted key is a temporary that lives until the end of the return expression, which covers
// the lookup that reads its characters.
String formattedText(const char* keyFormat, int32_t value, const char* fallback) {
    return localizedTextOr(String::format(keyFormat, value).c_str(), fallback);
}

// Accepts a null field, so callers can pass the result of findTextField without a test of their
// own.
void setEmphasised(TextField* field, bool emphasised) {
    if (field != nullptr && emphasised) field->setTextColour(kEmphasisColour);
}

// A null entry counts as holding no values, which lets isModeSixSource ask about sources that have
// no entry.
bool containsValue(const ProfileEntry* entry, int32_t value) {
    if (entry == nullptr) return false;
    for (int32_t v : entry->values) {
        if (v == value) return true;
    }
    return false;
}

} // namespace

String entryCountersText(const ProfileEntry& entry) {
    // Counters 3 and 10 give "3 / 10 (7)".
    return String::format(kCountersFormat, entry.countA, entry.countB, entry.countB - entry.countA);
}

// refresh disables cards of these kinds while restrictModes is set, but it leaves out 6 itself, so
// a kind 6 card stays enabled although it is in this list.
bool isRestrictedModeKind(int32_t kind) {
    return kind == 6 || kind == 7 || kind == 14 || kind == 15 || kind == 24 || kind == 28;
}

// Game mode 6 alone is not enough: the source must be of the location or no-map kind, and entry
// types 12 and 13, as well as entries that hold the value 15, are ruled out first. mapSourceTexts
// uses the answer to choose between two subtitle keys.
bool isModeSixSource(const MapSource& source) {
    if (source.kind() != map_source::kLocationKind && source.kind() != map_source::kNoMapKind) return false;
    const int32_t type = source.getEntryType();
    if (type == 12 || type == 13) return false;
    if (containsValue(source.entry(), 15)) return false;
    return source.getGameMode() == 6;
}

// Text 17 wins over text 18. A missing row gives an empty text, which refresh reads as "no colour"
// and turns into white.
String modeColourText(const Table48Data* row) {
    if (row == nullptr) return String();
    return row->getText17().isEmpty() ? row->getText18() : row->getText17();
}

// refresh and updateCountdown both go through here, so the part that refresh takes as the content
// while running is the same one the countdown is written to.
MovieClip* modeChildClip(MovieClip& holder, int32_t modeKind) {
    return holder.findMovieClip(modeKind == 16 || modeKind == 17 ? "count_part" : "timer_part");
}

// Scans the rows in order and gives the first match, so a later row with the same number is not
// reached. Gives null when the table or the row is missing, and callers have to test for that.
const Table63Data* findTable63RowByKind(int32_t kind) {
    DataTable* table = DataTables::getTable(63);
    if (table == nullptr) return nullptr;
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* row = dynamic_cast<const Table63Data*>(table->rowAt(i));
        if (row != nullptr && row->getInt1() == kind) return row;
    }
    return nullptr;
}

// Clears emphasised before the switch, so the caller gets a defined value on every path; statuses
// 2, 4 and 8 then set it.
String userMapStatusText(const MapDocument& map, bool& emphasised, const HomeLogic* logic) {
    emphasised = false;
    const String part(kPartPlaceholder);
    switch (map.status) {
    case 2: {
        emphasised = true;
        String inner;
        // With setting 10040 at 1 the progress numbers are dropped and the "finished" text fills
        // the placeholder instead.
        if (configValue(logic, 10040) == 1) {
            inner = kReviewDone.get();
        } else {
            // Progress 7 of a target of 30 gives 700 / 30 = 23. A target of zero is caught first,
            // since the division would otherwise fail.
            const int32_t p = map.target != 0 ? static_cast<int32_t>(static_cast<int64_t>(map.progress) * 100 / map.target) : 0;
            // The first colour tag needs a percent strictly above setting 10034: with the setting
            // at 60, 60 still takes the second tag and 61 the first.
            inner = kReviewProgress.get()
                        .replace(String("<progress>"), String::format("%d", map.progress))
                        .replace(String("<needed>"), String::format("%d", configValue(logic, 10033)))
                        .replace(String("<percent>"), String::format("%d", p))
                        .replace(String("<colour>"), String(configValue(logic, 10034) < p ? kColourTagA : kColourTagB));
        }
        return kStatusTexts[2].get().replace(part, inner);
    }
    case 4:
        emphasised = true;
        // At least one vote is needed for a percentage; with none the "starts soon" text is
        // returned from the line below.
        if (map.tallyA + map.tallyB >= 1) return kStatusTexts[4].get().replace(part, shareText(map.tallyA, map.tallyB));
        return kStatusFour.get();
    // Unlike status 4 there is no text of its own for zero votes, so a featured map without votes
    // reads as 0 percent.
    case 8:
        emphasised = true;
        return kStatusTexts[8].get().replace(part, shareText(map.tallyA, map.tallyB));
    // These statuses index the table directly because their texts have no placeholder. Any status
    // outside 1 to 8 falls to entry 0, so a bad number cannot read past the table.
    case 1: case 3: case 5: case 6: case 7:
        return kStatusTexts[map.status].get();
    default:
        return kStatusTexts[0].get();
    }
}

// Starts from the mode's own subtitle and detail, then lets the first matching case replace some
// of them. The order decides overlaps: a source with a player's map shows that map's status even
// when its entry type is 18 or 19. content may be null when just the texts are wanted.
MapSourceTexts mapSourceTexts(MovieClip* content, const MapSource& source, int32_t textStyle, const HomeLogic* logic) {
    MapSourceTexts texts;
    const int32_t mode = source.getGameMode();
    // Bit 0 of textStyle asks for the special mode 6 wording, and the source must qualify for it
    // as well; a style of 2 therefore keeps the normal key.
    const char* keyFormat = (textStyle & 1) != 0 && isModeSixSource(source) ? kModeSixKey : kModeKey;
    texts.subtitle = String(localized(String::format(keyFormat, mode)));
    texts.detail = String(localized(String::format(kModeDetailKey, mode)));
    const int32_t type = source.getEntryType();
    if (type == 14 || type == 15) {
        // Replaces the subtitle alone, so an event entry still shows the detail line of its mode.
        texts.subtitle = kEventSubtitle.get();
    } else if (type == 17) {
        texts.subtitle = kResultSubtitle.get();
        texts.detail = kResultDetail.get();
    } else if (source.kind() == map_source::kNothingKind) {
        texts.subtitle = kNoMapsTitle.get();
        texts.detail = kNoMapsDetail.get();
        // The maps the player may still make of the stored limit (the home model's count of made maps).
        const int32_t total = configValue(logic, 10035) > 0 ? configValue(logic, 10035) : 5;
        const HomeModel* model = currentHomeModel();
        // Without a home model no maps count as made, so the full limit is shown as free.
        const int32_t made = model != nullptr ? model->getIntValue(kOwnMapCountValueId, 0) : 0;
        // Kept between 0 and total. With a total of 5, 3 made maps leave 2, 7 leave 0, and a
        // negative count leaves all 5.
        const int32_t left = made <= 0 ? total : made >= total ? 0 : total - made;
        texts.info = kMapsLeft.get()
                         .replace(String("<left>"), String::format("%d", left))
                         .replace(String("<total>"), String::format("%d", total));
    } else if (source.userMap() != nullptr) {
        texts.info = userMapStatusText(*source.userMap(), texts.emphasised, logic);
    } else if (type == 18) {
        const ProfileEntry* entry = source.entry();
        // Title and detail fall back separately, so an entry with a title but no detail keeps its
        // own title above the standard detail.
        texts.subtitle = entry != nullptr && !entry->title.isEmpty() ? entry->title : kFeaturedSubtitle.get();
        texts.detail = entry != nullptr && !entry->detail.isEmpty() ? entry->detail : kFeaturedDetail.get();
    } else if (type == 19) {
        texts.subtitle = kTicketSubtitle.get();
    }
    if (content != nullptr) {
        // All three fields are written even when a text is empty, which clears what an earlier
        // refresh left in them.
        content->setTextFieldTextFitted("title_text", texts.subtitle);
        content->setTextFieldText("detail_text", texts.detail);
        content->setTextFieldText("info_text", texts.info);
        setEmphasised(content->findTextField("info_text"), texts.emphasised);
    }
    return texts;
}

// source must not be null, because build and refresh use it untested. A missing host is reported
// but the card still works: each later use of host_ tests it first and falls back to plain
// behaviour.
ModeEntryCard::ModeEntryCard(const ModeEntryCardHost* host, std::unique_ptr<MapSource> source,
                             const ProfileEntry* entry, const HomeLogic* logic)
    : host_(host), source_(std::move(source)), entry_(entry), logic_(logic) {
    if (host_ == nullptr) reportError("a mode entry card was made without its host", false);
}

ModeEntryCard::~ModeEntryCard() {
    // The content clip holds these icons as bare child pointers while addedClips_ owns them, so
    // they are taken off their parent while they still exist.
    for (const auto& clip : addedClips_) clip->removeFromParent();
    // The clips made from the theme files go before the files are let go.
    if (themedClip_ != nullptr) themedClip_->removeFromParent();
    themedClip_.reset();
    if (fileNames_ != nullptr) {
        releaseClip();
        clip_ = nullptr;
        deleteNamedRecords(*fileNames_);
    }
}

// Works in three steps: the file, the export name, then the clip. A presetClip skips the acquiring
// and creating of files, but the export rules still run, so exportName_ and iconVariant are set
// either way.
void ModeEntryCard::build(std::unique_ptr<MovieClip> presetClip) {
    using namespace map_screen_clips;
    const bool modeArt = host_ != nullptr && host_->wantsModeArt();
    // k is the entry's getId() and g its getKind(); the "kind" in the numbered notes below mostly
    // means k. Without an entry both are -1, which matches none of the numbers tested here.
    const int32_t k = entry_ != nullptr ? entry_->getId() : -1;
    const int32_t g = entry_ != nullptr ? entry_->getKind() : -1;
    const int32_t mode = source_->getGameMode();
    const String storedFile = mapScreensFile();
    // 1. The entry's downloaded art file, when it could be acquired; else the stored file.
    String file;
    if (presetClip == nullptr && entry_ != nullptr && !entry_->themeFile.isEmpty()) {
        // Made once and kept even when the file cannot be acquired, so the destructor still hands
        // the records back.
        if (fileNames_ == nullptr) fileNames_ = std::make_unique<LoadedFiles>();
        if (acquireThemeFile(*fileNames_, entry_->themeFile) != nullptr) {
            file = DirectoryRegistry::instance().filePath(DirectoryRegistry::kThemeFiles, entry_->themeFile);
        }
    }
    if (file.isEmpty()) file = storedFile;
    // 2. The export, by the first rule that matches.
    if (k == 16 || k == 17) {
        exportName_ = String(kModeCardCountExport);
    } else if (k == 14 || k == 15) {
        // Ids 14 to 17 are settled before the source's kind is looked at, so such an entry keeps
        // its card even over a player's own map.
        exportName_ = String(modeArt ? kModeCardExport : kModeCardMapExport);
    } else if (source_->kind() == map_source::kOwnMapKind || source_->kind() == map_source::kNothingKind) {
        exportName_ = String(kModeCardMapExport);
    } else if (isEventModeKind(mode) && modeArt) {
        exportName_ = String(kModeCardModeExport);
        iconVariant = true;
    } else if (entry_ == nullptr) {
        // Past this branch entry_ is known to be set, which the theme step rule below relies on
        // when it dereferences it.
        exportName_ = String(kModeCardExport);
    } else if (k == 2) {
        exportName_ = String(kModeCardExport);
        // Kind 6 turns the variant off; for other kinds the rule leaves iconVariant at the value
        // it had.
        if (g == 6) iconVariant = false;
    } else if (k == 8 || k == 10 || k == 11) {
        const Table48Data* row = findTable48ByGameMode(g);
        // The art's export name is the row's string 2 with the art suffix. The mode card is taken
        // just when the loaded file holds that export, as its place for the art would otherwise
        // have nothing to show; else the plain card is used.
        const String artExport = row != nullptr ? row->getString2() + String(theme_art::kModeArtSuffix) : String();
        if (row != nullptr && modeArt && clipFileHasExport(findLoadedClipFile(file), &artExport)) {
            exportName_ = String(kModeCardModeExport);
            iconVariant = true;
        } else {
            exportName_ = String(kModeCardExport);
        }
    } else if (k == 18) {
        exportName_ = String(modeArt ? kModeCardModeExport : kModeCardFeaturedExport);
    } else if (isThemeStepKind(k)) {
        const Table49Data* row = findTable49RowById(themeValue(*entry_, ThemeValue::kTableRowId));
        if (row != nullptr) {
            // The row's file replaces the stored file alone, so art downloaded for the entry wins
            // over the file named in the table.
            if (file == storedFile && !row->getText1().isEmpty()) file = row->getText1();
            // Without mode art the name gets the theme suffix, so the row's export needs a second,
            // suffixed form in the clip file for that case.
            exportName_ = row->getText4() + (modeArt ? String() : String(kModeCardThemeSuffix));
        } else {
            exportName_ = String(kModeCardExport);
        }
        iconVariant = true;
    } else {
        exportName_ = String(kModeCardExport);
    }
    std::unique_ptr<MovieClip> clip = std::move(presetClip);
    // Left empty for a preset clip, because the card did not load it from a file it knows.
    clipFile_ = clip != nullptr ? String() : file;
    // The clip of (file, export), else of the stored file with the export (createClipWithFallback's
    // tries); the stored file is made in code, so its clips come from it directly. Without the export in
    // either the card has no clip.
    if (clip == nullptr && !(file == storedFile)) {
        // May still give null, in which case the next test tries the stored file with the same
        // export name.
        clip = createClipWithFallback(file, file, exportName_, String());
    }
    if (clip == nullptr && mapScreensClipFile().hasExport(exportName_)) {
        clipFile_ = storedFile;
        clip = createMapScreenClip(exportName_);
    }
    // 3.
    clip_ = clip.get();
    if (clip != nullptr) {
        // Measured before setup and refresh, while no child has yet been hidden, added or moved to
        // another frame. The move on the next line empties the local pointer, which is why clip_
        // was taken first.
        bounds_ = clip->getBounds();
        setup(std::move(clip));
    }
    // Runs without a clip too; refresh then returns at once and the state fields stay as they
    // were.
    refresh();
}

// Can be called again whenever the entry or the home changes. Labels, texts, colours and value
// icons are redone each time, while iconSlot_, countIconSlot_ and themedClip_ are kept once they
// are made. Later steps depend on earlier ones, above all on running_, open_ and content_.
void ModeEntryCard::refresh() {
    if (clip_ == nullptr) return;
    const int32_t k = entry_ != nullptr ? entry_->getId() : -1;
    const int32_t g = entry_ != nullptr ? entry_->getKind() : -1;
    const int32_t m = source_->getGameMode();
    // 1. Open: the entry's feature is reached and the host does not hold the card closed.
    open_ = logic_ != nullptr && !logic_->isFeatureLocked(k) && !(host_ != nullptr && host_->blocksOpenState());
    // 2. The timer child of the card's kind; it runs while the entry has time left.
    MovieClip* timer = modeChildClip(*clip_, k);
    // Needs both time on the entry and the timer child: a clip without that child is treated as
    // not running, and its texts go to the "content" part instead.
    running_ = timer != nullptr && entry_ != nullptr && entry_->countA > 0;
    const bool running = running_;
    // 3.
    disabled_ = entry_ != nullptr && restrictModes && isRestrictedModeKind(g) && g != 6;
    // Hidden first for every card; step 10 shows it again for ids 12 and 13.
    clip_->setChildVisible("x_part", false);
    // 4. The card's theme file, when it holds one that is loaded.
    String file;
    if (fileNames_ != nullptr && entry_ != nullptr && !entry_->themeFile.isEmpty()) {
        file = DirectoryRegistry::instance().filePath(DirectoryRegistry::kThemeFiles, entry_->themeFile);
        if (findLoadedClipFile(file) == nullptr) file = String();
    }
    // 5. The state label.
    if (k == 16 || k == 17) {
        const int32_t c = host_ != nullptr ? host_->getLabelChoice(clip_->getFrameIndexByLabel(kLabelState)) : 0;
        // A host choice of 2 or 1 overrides the card's own state. With choice 0 an open card reads
        // "open", else countA of 0 gives "empty" and 1 or more gives "count". entry_ needs no
        // test, since k can be 16 or 17 only when it is set.
        stateLabel_ = String(c == 2 ? kLabelTwo : c == 1 ? kLabelOne : open_ ? kLabelOpen
                             : entry_->countA < 1 ? kLabelEmpty : kLabelCount);
        clip_->setChildVisible("locked_mark", !open_ && c == 0);
        clip_->setChildVisible("progress_mark", false);
        clip_->setChildVisible("new_badge", false);
    } else if (entry_ != nullptr && open_) {
        stateLabel_ = String(kLabelOpen);
    } else if (entry_ != nullptr && entry_->countA > 0) {
        // Running but not open: a clip without the second count frame borrows the open frame, and
        // the lock mark set below tells the two apart.
        stateLabel_ = String(clip_->getFrameIndexByLabel(kLabelCount2) > 0 ? kLabelCount2 : kLabelOpen);
        clip_->setChildVisible("locked_mark", true);
    } else if (entry_ != nullptr && entry_->getLevel() >= 1 && entry_->stage <= 1) {
        stateLabel_ = String(kLabelProgress);
        clip_->setChildVisible("progress_mark", false);
        clip_->setChildVisible("new_badge", false);
    } else {
        stateLabel_ = String(kLabelState);
        clip_->setChildVisible("locked_mark", true);
    }
    // A clip that lacks the label stays on its present frame, while stateLabel_ still records the
    // state that was chosen.
    if (clip_->getFrameIndexByLabel(stateLabel_.c_str()) >= 0) clip_->gotoAndStopAtLabelString(stateLabel_);
    // 6. The content the texts go to.
    content_ = running ? timer : clip_->findMovieClip("content");
    // 7. The event entries' number: its badge's numbered part stops at the number's frame, and the
    // content's number text says it.
    if (k == 14 || k == 15) {
        const int32_t number = entry_ != nullptr ? entry_->shownNumber() : 0;
        const String label = String::format("%d", number);
        MovieClip* badge = clip_->findMovieClip(k == 14 ? "event_badge_14" : "event_badge_15");
        if (MovieClip* numbered = badge != nullptr ? badge->findMovieClip("number") : nullptr) {
            // A number without a frame of its own stops the badge where it is, so the part does
            // not play on through the other numbers.
            if (numbered->getFrameIndexByLabel(label.c_str()) >= 0) numbered->gotoAndStopAtLabelString(label);
            else numbered->stop();
        }
        if (content_ != nullptr) content_->setTextFieldText("number_text", kEventNumberText.get().replace(String("<number>"), label));
    }
    // 8. The source's texts.
    if (content_ != nullptr) {
        // Writes into content_, so while the entry runs the same texts land in the timer part
        // rather than in "content".
        texts_ = mapSourceTexts(content_, *source_, host_ != nullptr ? host_->getTextStyle() : 0, logic_);
        if (services != nullptr) services->refreshNewBadge(*clip_, entry_);
    }
    // 9. The two ribbons, at their event frame for entries 8, 10 and 11.
    for (const char* name : {"ribbon_a", "ribbon_b"}) {
        MovieClip* ribbon = clip_->findMovieClip(name);
        if (ribbon == nullptr) continue;
        // This step just picks the frame; the ribbons are left hidden by refresh.
        ribbon->setVisible(false);
        const char* label = (k == 8 || k == 10 || k == 11) ? "event" : "plain";
        if (ribbon->getFrameIndexByLabel(label) >= 0) ribbon->gotoAndStopAtLabel(label);
    }
    // 10. The ticket entries: their ticket part while running, the x part at their label with its texts.
    if (k == 12 || k == 13) {
        // Turns ids 12 and 13 into places 0 and 1 of the ticket title and text tables.
        const int32_t i = k - 12;
        clip_->setChildVisible("ticket_part", running);
        if (MovieClip* x = clip_->findMovieClip("x_part")) {
            x->setVisible(true);
            const char* label = k == 12 ? "t12" : "t13";
            if (x->getFrameIndexByLabel(label) >= 0) x->gotoAndStopAtLabel(label);
            if (TextField* title = x->findTextField("x_title")) title->setTextFitted(kTicketTitles[i].get());
            x->setTextFieldText("x_text", kTicketTexts[i].get());
            x->setChildVisible("x_mark", false);
        }
        if (k == 12 && content_ != nullptr) content_->setChildVisible("count_text", false);
    }
    // 11. The kind-9 part, with its text.
    clip_->setChildVisible("mode9_part", k == 9);
    if (k == 9) {
        if (TextField* part = clip_->findTextField("mode9_part")) part->setTextFitted(kModeNineText.get());
    }
    // 12. The event entries' two texts.
    if (k == 14 || k == 15) {
        if (TextField* title = clip_->findTextField("event_title")) title->setTextFitted(kEventCardTitle.get());
        clip_->setTextFieldText("event_text", kEventCardTexts[k - 14].get());
        if (services != nullptr && entry_ != nullptr) services->showExtraTexts(*clip_, *entry_);
    }
    // Splits the rest of the refresh in two: ordinary cards take counter, colour and icons from
    // the mode and entry, while theme steps take text and art from their table-49 row.
    if (!isThemeStepKind(k)) {
        // 13. The counted entries' count of their limit (other kinds show none), the mode's colour, or
        // for kinds 16 and 17 their table-63 row's.
        if (TextField* counter = clip_->findTextField("counter_text")) {
            // True only for ids 16 and 17, which come from an entry, so the entry_ reads below are
            // reached with a valid pointer.
            const bool counted = k == 16 || k == 17;
            counter->setVisible(counted);
            counter->setText(counted ? kCounter.get()
                                           .replace(String("<count>"), String::format("%d", entry_->count))
                                           .replace(String("<limit>"), String::format("%d", entry_->limitValue))
                                     : String());
        }
        clip_->setChildVisible(theme_art::kPlaceholder, false);
        const String text = modeColourText(findTable48ByGameMode(m));
        // Base 0 lets the text be hexadecimal with 0x or plain decimal, though a leading 0 alone
        // means octal. An empty text gives -1, whose low 24 bits are all set: white, a tint that
        // multiplies by 1 and changes nothing.
        int64_t value = text.isEmpty() ? -1 : std::strtoll(text.c_str(), nullptr, 0);
        if (k == 16 || k == 17) {
            if (const Table63Data* row = findTable63RowByKind(k); row != nullptr && !row->getText5().isEmpty()) {
                value = std::strtoll(row->getText5().c_str(), nullptr, 0);
            }
        }
        // The mask keeps red, green and blue and drops anything above them, so 0xFFFF8000 and
        // 0xFF8000 give the same colour.
        colour_ = static_cast<uint32_t>(value) & 0xFFFFFFu;
        if (DisplayObject* colourChild = clip_->getChildByName("colour")) {
            ColorTransform tint = colourChild->getColorTransform();
            // Each byte becomes a factor from 0 to 1: 0xFF8000 gives 1.0, about 0.5 and 0. The
            // child's present transform is read first and written back, so its other parts are
            // carried over.
            tint.setMultiplyRgb(((colour_ >> 16) & 0xFF) / 255.0f, ((colour_ >> 8) & 0xFF) / 255.0f, (colour_ & 0xFF) / 255.0f);
            colourChild->setColorTransform(tint);
        }
        // The kind-9 timer while a closed kind-9 entry runs; the kind-10 mark while the model's value 66 is set.
        if (running && k == 9 && !open_) clip_->setChildVisible("mode9_timer", false);
        const HomeModel* model = currentHomeModel();
        clip_->setChildVisible("mode10_mark", k == 10 && model != nullptr && model->getIntValue(66, 0) > 0);
        // The content's counters field: hidden, except for kind 9, which shows its two counters and
        // their difference.
        if (TextField* counters = content_ != nullptr ? content_->findTextField("counters_text") : nullptr) {
            // k is 9 only with an entry, so the dereference on the next line is covered.
            counters->setVisible(k == 9);
            counters->setText(k == 9 ? entryCountersText(*entry_) : String());
        }
        // The icons of the entry's values, side by side from the content's anchor, as tall as it.
        for (const auto& added : addedClips_) added->removeFromParent();
        // The old icons are detached above before they are destroyed here; without this step every
        // refresh would lay another set over the last.
        addedClips_.clear();
        DisplayObject* anchor = content_ != nullptr ? content_->getChildByName("anchor") : nullptr;
        // The anchor is just a measure for the row, giving it position and height, and is not
        // meant to be seen.
        if (anchor != nullptr) anchor->setVisible(false);
        if (anchor != nullptr && entry_ != nullptr && k != 16 && k != 17) {
            for (size_t i = 0; i < entry_->values.size(); ++i) {
                const int32_t v = entry_->values[i];
                const String exportName = String::format(map_screen_clips::kValueExportFormat, v);
                // Values of zero or less and values without an export are passed over, but the
                // position goes by the index: with values 4, 0 and 7, the last icon stands in the
                // third place.
                if (v <= 0 || !mapScreensClipFile().hasExport(exportName)) continue;
                std::unique_ptr<MovieClip> icon = createMapScreenClip(exportName);
                // An icon without height is dropped, since the next line divides by that height.
                if (icon == nullptr || icon->getHeight() <= 0.0f) continue;
                // An anchor 30 high and an icon 60 high give a scale of 0.5.
                const float scale = anchor->getHeight() / icon->getHeight();
                icon->setScale(scale);
                icon->setPosition(anchor->getX() + static_cast<float>(i) * icon->getWidth() * scale, anchor->getY());
                // addChild gets a bare pointer. Moving the owning pointer into addedClips_
                // afterwards leaves the clip at the same address, so the child stays valid.
                content_->addChild(icon.get());
                addedClips_.push_back(std::move(icon));
            }
        }
        // The card's icon, once: kind 18 the featured icon of the stored file; the mode's icon (kinds 14, 15
        // and 19 show none): while running the mode's icon text in the content's place, else the mode's art,
        // and the mode's table-48 icon when the art is missing.
        const String iconFile(theme_art::kDefaultClipFile);
        // The counted kinds take their slot's icons from their table-63 row's idle and running exports (else
        // the mode's), out of the card's file.
        const Table63Data* counted = (k == 16 || k == 17) ? findTable63RowByKind(k) : nullptr;
        // Their row's icon (its file and export, else the source's location and mode's), made once.
        if ((k == 16 || k == 17) && countIconSlot_ == nullptr && services != nullptr) {
            // File and export are used together or not at all: a row with just one of them passes
            // two empty names.
            const bool fromRow = counted != nullptr && !counted->getIconFile().isEmpty() && !counted->getText1().isEmpty();
            std::unique_ptr<MovieClip> icon = services->loadIcon(fromRow ? counted->getIconFile() : String(),
                                                                 fromRow ? counted->getText1() : String(), *source_, m);
            // If no icon could be loaded the slot stays null, so the next refresh tries again.
            if (icon != nullptr) {
                auto slot = std::make_unique<ClipSlot>();
                slot->setClip(std::move(icon));
                countIconSlot_ = ClipSlot::replacePlaceholder(std::move(slot), clip_, String("count_icon_place"), 1, 0);
            }
        }
        if (iconSlot_ == nullptr && k == 18) {
            iconSlot_ = ClipSlot::replacePlaceholder(
                std::make_unique<DataClipSlot>(mapScreensFile(), String(map_screen_clips::kFeaturedIconExport)), clip_,
                String("icon_place"), 1, 0);
        } else if (iconSlot_ == nullptr && k != 14 && k != 15 && k != 19 && source_->kind() != map_source::kNothingKind) {
            auto slot = std::make_unique<ClipSlot>();
            // The placeholder is looked for on the card itself, unless the running branch below
            // moves the search to the content.
            MovieClip* parent = clip_;
            if (running && content_ != nullptr) {
                // Ids 12 and 13 share one fixed icon; a counted entry uses its row's running
                // export, and the rest, or a row without that export, use the mode's icon text.
                const String icon = (k == 12 || k == 13)                                   ? String("mode_icon_12")
                                    : counted != nullptr && !counted->getRunningExport().isEmpty() ? counted->getRunningExport()
                                                                                                   : modeIconText(m);
                slot->setClip(createClipWithFallback(file, iconFile, icon, String()));
                parent = content_;
            } else if (counted != nullptr && !counted->getIdleExport().isEmpty()) {
                slot->setClip(createClipWithFallback(file, iconFile, counted->getIdleExport(), String()));
            } else {
                loadModeArt(*slot, m, iconVariant, file);
            }
            iconSlot_ = ClipSlot::replacePlaceholder(std::move(slot), parent, String("icon_place"), 1, 0);
        }
        // 14. The entry's own texts.
        showEntryTexts(k, g);
        // 15. A theme step's card keeps its enabled state.
        setEnabled(!disabled_);
    } else {
        // 16. A theme step: its row's text, the counter while it does not run, the themed art over the
        // placeholder, and the frame of a running step.
        const int32_t rowId = themeValue(*entry_, ThemeValue::kTableRowId);
        const Table49Data* row = findTable49RowById(rowId);
        if (TextField* field = clip_->findTextField("theme_text")) field->setTextFitted(themedText(row));
        // A step the home model lists among its event kinds shows no counter and stands as running.
        const HomeModel* model = currentHomeModel();
        // A listed step is treated like a running one even with no time left: its counter is not
        // written and it stands at frame 1.
        const bool listed = model != nullptr && model->hasEventKind(entry_->getId());
        if (entry_->countA < 1 && !listed) themeCounterText(clip_->findTextField("counter_text"));
        MovieClip* themePart = clip_->findMovieClip("theme_part");
        // Made on the first refresh and then reused. It goes into the theme part when the clip has
        // one, else straight onto the card.
        if (themedClip_ == nullptr) themedClip_ = placeThemedClip(themePart != nullptr ? *themePart : *clip_, rowId, 0);
        // Comes last on purpose of order: it replaces the frame chosen by the state label in step
        // 5, so a theme step ends at frame 1 or 0 whatever that label was.
        clip_->gotoAndStop(running || listed ? 1 : 0);
    }
}

// Follows the same order as the state label in refresh: open, running but closed, then in
// progress. In any other state both texts stay empty, and writing them clears the fields. The
// result is also kept in entryTexts_.
void ModeEntryCard::showEntryTexts(int32_t k, int32_t g) {
    entryTexts_ = EntryCardTexts();
    TextField* first = content_ != nullptr ? content_->findTextField("entry_text") : nullptr;
    TextField* second = content_ != nullptr ? content_->findTextField("limit_text") : nullptr;
    const HomeModel* model = currentHomeModel();
    if (open_) {
        // The title by kind, then the trophies the kind asks for (kind 9: its collection).
        if (k == 3 && !(model != nullptr && model->getIntValue(18, 0) == 1)) {
            // Id 3 is titled by its getKind() value, unless the model's value 18 is 1, in which
            // case it takes the title by id like the others.
            entryTexts_.title = formattedText(kOpenModeKey, g, kOpenTitle.text);
        } else if (k == 12 || k == 13 || k == 17) {
            entryTexts_.title = kOpenTitles[k == 17 ? 2 : k - 12].get();
        } else {
            entryTexts_.title = formattedText(kOpenKindKey, k, kOpenTitle.text);
        }
        const int32_t limit = logic_ != nullptr ? logic_->getLimitForType(k) : 0;
        const HomeSettings* progress = logic_ != nullptr ? logic_->getProgress() : nullptr;
        // Without progress data the best score counts as 0, so any positive limit is shown as
        // still to be reached.
        const int32_t best = progress != nullptr ? progress->headValues[HomeSettings::kBestScoreTotal] : 0;
        if (k == 9) {
            entryTexts_.limit = kLimitNine.get();
        } else if (best < limit || k == 12 || k == 13 || k == 17) {
            // With a limit of 600, a best score of 450 names the limit and 600 goes on to the
            // "reached" text. Ids 12, 13 and 17 name the limit whatever the score.
            entryTexts_.limit = kLimit.get().replace(String("<limit>"), String::format("%d", limit));
        } else {
            entryTexts_.limit = kLimitReached.get();
        }
        entryTexts_.emphasised = true;
    } else if (entry_ != nullptr && entry_->countA > 0) {
        // Both fields start with the same sentence; ids 12 and 13 replace both below.
        entryTexts_.title = kRunningLocked.get();
        entryTexts_.limit = entryTexts_.title;
        if (k == 12 || k == 13) {
            if (!(model != nullptr && model->getIntValue(67, 0) == 1)) {
                // The ticket count as an entry field; the two parts joined in the second field.
                makeInputField(first, kTicketInput.get(), nullptr);
                // Cleared so that the write at the end does not put the title over the field that
                // has just become an input.
                first = nullptr;
                entryTexts_.title = kTicketInput.get();
                // With the built-in texts this reads "Earn tickets to take part". The first field
                // is taken by the input, so both parts share the second one.
                entryTexts_.limit = String::format(kTicketPartsFormat, kTicketParts[0].get().c_str(), kTicketParts[1].get().c_str());
            } else {
                entryTexts_.title = kTicketParts[0].get();
                entryTexts_.limit = kTicketParts[1].get();
            }
        }
    } else if (entry_ != nullptr && entry_->getLevel() > 0 && entry_->stage <= 1) {
        // Leaves the limit text empty, so the second field is blanked.
        entryTexts_.title = kProgressText.get();
    }
    if (first != nullptr) first->setTextFitted(entryTexts_.title);
    if (second != nullptr) {
        second->setText(entryTexts_.limit);
        setEmphasised(second, entryTexts_.emphasised);
    }
}

// The elapsed time is not used, because the remaining time is worked out afresh from the seconds
// since the home data came in.
void ModeEntryCard::update(float) { updateCountdown(); }

// Returns the seconds left while the entry runs, and 0 without an entry or a clip. The number is
// returned even when the clip has no field to show it.
int32_t ModeEntryCard::updateCountdown() {
    if (entry_ == nullptr || clip_ == nullptr) return 0;
    const int32_t k = entry_->getId();
    // An entry that is not running leaves both the text and the result to the shared countdown
    // function.
    if (entry_->countA < 1) return entryCountdownText(entry_, clip_, entry_->getKind());
    const int32_t r = themeRemainingSeconds(entry_, secondsSinceHomeData());
    const String text = localizedTextOr(theme_art::kRunningKey, "Running: <TIME>").replace(String(theme_art::kTimeToken), formatTimeSpan(r));
    if (isThemeStepKind(k)) {
        // A theme step has its field on the card itself, whereas other kinds keep theirs inside
        // the timer or count part.
        if (TextField* field = clip_->findTextField(theme_art::kCountdownField)) field->setTextFitted(text);
        return r;
    }
    MovieClip* holder = modeChildClip(*clip_, k);
    if (holder == nullptr) return r;
    TextField* field = holder->findTextField(theme_art::kCountdownField);
    if (field == nullptr) field = holder->findTextField(theme_art::kCountdownAltField);
    // Compared first because update may run every frame while the text often stays the same; the
    // recursive field refresh is then skipped.
    if (field != nullptr && !(field->getText() == text)) {
        field->setText(text);
        refreshTextFieldsRecursive(holder, false, false, false);
    }
    return r;
}

ModeIconHolder::ModeIconHolder() = default;
// Detaches the slot from its parent before the slot is destroyed.
ModeIconHolder::~ModeIconHolder() { dropSlot(); }

void ModeIconHolder::dropSlot() {
    if (slot_ != nullptr) slot_->removeFromParent();
    slot_.reset();
}

// Returns the slot only when it has just been made. Null can mean either that nothing changed or
// that there is no icon, so a caller must not take it as "no icon".
ClipSlot* ModeIconHolder::update(int32_t mode, int32_t kind) {
    // A mode from 0 up decides the icon alone, yet a change of kind still rebuilds the slot, since
    // both numbers are compared.
    if (mode == mode_ && kind == kind_) return nullptr;
    mode_ = mode;
    kind_ = kind;
    // The old slot goes before the new choice is made, so a mode or kind without an icon leaves
    // the holder empty rather than showing the last one.
    dropSlot();
    const String file(theme_art::kDefaultClipFile);
    if (mode >= 0) {
        slot_ = std::make_unique<ClipSlot>();
        slot_->setClip(createExportedClipChecked(file, getModeExportName(mode)));
        return slot_.get();
    }
    // Reached with a negative mode only, where kinds 16 and 17 can still supply an icon through
    // their table-63 row.
    if (kind == 16 || kind == 17) {
        // The row's icon text, from the stored file.
        const Table63Data* row = findTable63RowByKind(kind);
        if (row != nullptr && !row->getText1().isEmpty()) {
            slot_ = std::make_unique<ClipSlot>();
            slot_->setClip(createExportedClipChecked(file, row->getText1()));
            return slot_.get();
        }
    }
    return nullptr;
}

// Looks for the placeholder before calling update: if it is missing, the new mode is not recorded
// and a later call can still build the icon.
void ModeIconHolder::place(MovieClip* parent, const String& placeholderName, int32_t mode, int32_t kind) {
    DisplayObject* placeholder = parent != nullptr ? parent->getChildByName(placeholderName.c_str()) : nullptr;
    if (placeholder == nullptr) return;
    placeholder->setVisible(false);
    // Runs for a newly made slot; an unchanged icon stays where it was placed before.
    if (ClipSlot* slot = update(mode, kind)) slot->placeAtPlaceholder(parent, placeholderName, 4, 1);
}

} // namespace ql
