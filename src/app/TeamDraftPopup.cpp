/*
 * Runs the screens of a team room on the home: a room-found popup while searching and revealing
 * the arena, then the draft popup, and a loadout popup for one character. updateTeamRoomPopups is
 * the step that moves from search to draft, a call at a time. The room state behind draftRoom is
 * the shared source: the draft popup reads it, sends choices to it and redraws when its message
 * count rises. The visible parts come from one clip file built in memory, which must be registered
 * before a part is instantiated.
 */
#include "app/TeamDraftPopup.h"
#include "port/device/Haptic.h"

#include "ui/RowTextHelpers.h"

#include <algorithm>
#include <cmath>

#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/IntroMapPopup.h"
#include "app/ModeManager.h"
#include "app/SoundManager.h"
#include "app/TeamMemberCard.h"
#include "app/TeamRoomBridge.h"
#include "core/Log.h"
#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table59Data.h"
#include "core/BattleRandom.h"
#include "net/CatalogueMessage.h"
#include "ui/Button.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/TeamDraftModel.h"
#include "home/TeamRoomState.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PanelOperations.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using team_draft::kCardHeight;
using team_draft::kCardWidth;

// A localized text, or the fallback while the key has no text.
String draftText(const char* key, const char* fallback) {
    const String keyText(key); // the lookup may hand the key itself back
    const String* text = localize(keyText);
    // A null result, an empty text and the key handed back all count as missing, so a label shows
    // the English fallback and not a raw key.
    return text != nullptr && !text->isEmpty() && *text != keyText ? *text : String(fallback);
}

// The card faces by state: grey (unusable), green (available), orange (tentative ban), dark red (banned),
// blue (own choice), gold (own locked), teal (chosen), purple (teammate locked), red (opponent locked),
// light red (bannable), unused, pink (suggested), light green (the teammate owns it).
constexpr uint8_t kFaceColours[team_draft::kStateCount][3] = {
    {96, 96, 104},  {70, 170, 90},  {230, 140, 40}, {120, 30, 30},  {60, 110, 220}, {230, 190, 50}, {40, 160, 160},
    {130, 80, 200}, {200, 50, 50},  {220, 120, 120}, {96, 96, 104}, {230, 120, 200}, {150, 220, 120}};

struct DraftFieldLook {
    const char* name;
    QuadRect box;
    uint8_t align;
    std::array<float, 4> colour;
};

constexpr std::array<float, 4> kDraftLight = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr std::array<float, 4> kDraftInk = {0.1f, 0.1f, 0.14f, 1.0f};

// One table for the texts of several parts. setUpDraftFields searches the given clip for each name
// and passes over those it lacks. The name has to be the same here and in makeDraftFile, as no
// error tells of a mismatch.
constexpr DraftFieldLook kDraftFields[] = {
    {"name", {4, 4, 116, 24}, 0x12, kDraftInk},          {"level", {4, 100, 116, 118}, 0x12, kDraftInk},
    {"stats", {4, 120, 116, 138}, 0x12, kDraftInk},      {"label", {4, 60, 116, 80}, 0x12, kDraftLight},
    {"value", {4, 82, 116, 98}, 0x12, kDraftInk},         {"own_pick", {-240, -190, 320, -166}, 0x12, kDraftLight},
    {"phase_label", {-220, -280, 220, -252}, 0x12, kDraftLight}, {"countdown", {380, -280, 500, -252}, 0x12, kDraftLight},
    {"countdown_wait", {380, -250, 500, -226}, 0x12, kDraftLight},
    {"turn_text", {-220, -250, 220, -226}, 0x12, kDraftLight},   {"banner", {-300, -220, 300, -196}, 0x12, kDraftLight},
    {"map_name", {-500, -280, -260, -252}, 0x10, kDraftLight},   {"map_info", {-500, -250, -260, -226}, 0x10, kDraftLight},
    {"hint_text", {-300, 250, 300, 276}, 0x12, kDraftLight},     {"bans_0", {-500, 200, -20, 226}, 0x10, kDraftLight},
    {"bans_1", {20, 200, 500, 226}, 0x11, kDraftLight},          {"sort_label", {330, -190, 500, -166}, 0x12, kDraftLight},
    {"found_title", {-200, -80, 200, -50}, 0x12, kDraftLight},   {"found_map", {-200, 40, 200, 70}, 0x12, kDraftLight},
    {"found_counts", {-200, 72, 200, 96}, 0x12, kDraftLight},
    {"member_name", {4, 2, 170, 20}, 0x10, kDraftInk},          {"member_pick", {4, 20, 170, 38}, 0x10, kDraftInk},
};

void setUpDraftFields(MovieClip& clip) {
    Font* font = FontManager::firstFont();
    for (const DraftFieldLook& look : kDraftFields) {
        DisplayObject* object = clip.findDescendantByName(String(look.name));
        if (object != nullptr && object->isTextField()) {
            auto* field = static_cast<TextField*>(object);
            field->setFont(font);
            field->setBox(look.box);
            field->setAlignFlags(look.align);
            field->setTextColour(look.colour);
        }
    }
}

// Accepts a null clip, so callers need not check that a part was instantiated, and answers null if
// the name belongs to something other than a text, which makes the downcast valid.
TextField* findDraftField(const MovieClip* clip, const char* name) {
    DisplayObject* object = clip != nullptr ? clip->findDescendantByName(String(name)) : nullptr;
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

struct DraftButtonLook {
    const char* name;
    ClipFileRect rect;
};

// The entry order fixes the ids: entry k gets shape 180 + k and timeline 200 + k. The names are
// what togglePickView, updateSuggestionArrows and onButtonPressed look for, and the arrows' final
// digit tells which suggestion they point to.
constexpr DraftButtonLook kDraftButtons[] = {
    {"pick_view_btn", {-500, -190, -330, -166, 60, 110, 200, 255}},
    {"pick_view_btn2", {-320, -190, -250, -166, 60, 110, 200, 255}},
    {"sort_btn", {330, -190, 500, -166, 90, 90, 120, 255}},
    {"map_btn", {-500, -280, -260, -226, 44, 58, 96, 255}},
    {"arrow_left_1", {-500, 0, -470, 40, 230, 180, 60, 255}},
    {"arrow_right_1", {470, 0, 500, 40, 230, 180, 60, 255}},
    {"arrow_left_2", {-500, 50, -470, 90, 230, 120, 60, 255}},
    {"arrow_right_2", {470, 50, 500, 90, 230, 120, 60, 255}},
};

// Builds the file from the bottom up: shapes and texts first, then timelines that place them, then
// the exports under which instantiatePanelPart finds the parts. Ids are shared by the whole file,
// so a new part has to take a free one. The children of a timeline are named, and those names are
// what the popups search for.
std::shared_ptr<ClipFile> makeDraftFile() {
    ClipFileWriter w;
    // The card: one face per state (frame "state_N"), a highlight and four texts.
    std::vector<ClipFileChild> cardChildren;
    for (uint16_t i = 0; i < team_draft::kStateCount; ++i) {
        const auto* c = kFaceColours[i];
        // Each state has its own shape, but all of these children are called face: a frame places
        // just one of them, so the label of the frame alone decides the colour.
        w.addShape(static_cast<uint16_t>(100 + i), {{0, 0, kCardWidth, kCardHeight, c[0], c[1], c[2], 255}});
        cardChildren.push_back({static_cast<uint16_t>(100 + i), String("face")});
    }
    w.addShape(113, {{0, 0, kCardWidth, 4, 255, 255, 255, 255}});
    w.addShape(118, {{10, 30, 110, 96, 236, 232, 220, 255}}); // the picture frame
    for (uint16_t id = 114; id <= 117; ++id) {
        w.addTextField(id, String());
    }
    w.addTextField(119, String());
    cardChildren.push_back({118, String("picture")});
    cardChildren.push_back({113, String("highlight")});
    cardChildren.push_back({114, String("name")});
    cardChildren.push_back({115, String("level")});
    cardChildren.push_back({116, String("stats")});
    cardChildren.push_back({117, String("label")});
    cardChildren.push_back({119, String("value")});
    std::vector<ClipFileFrame> frames(team_draft::kStateCount);
    for (int i = 0; i < team_draft::kStateCount; ++i) {
        frames[static_cast<size_t>(i)].label = String::format("state_%d", i);
        // Placements are indexes into cardChildren. With thirteen faces at 0 to 12, the rest
        // follow as 13 picture, 14 highlight, 15 name, 16 level, 17 stats, 18 label and 19 value.
        // One more state would shift them all and would also claim shape id 113, which the
        // highlight uses.
        frames[static_cast<size_t>(i)].placements = {{static_cast<int16_t>(i)}, {13}, {14}, {15}, {16}, {17}, {18}, {19}};
    }
    w.addTimelineFrames(120, cardChildren, frames);
    w.addExport(team_draft::kCardExport, 120);

    // The draft popup: backdrop, turn indicators, texts and the buttons.
    w.addShape(130, {{-512, -288, 512, 288, 24, 30, 52, 255}});
    w.addShape(131, {{-512, -288, 512, -222, 36, 46, 80, 255}});
    w.addShape(132, {{-20, -222, -4, -206, 80, 200, 120, 255}});  // own turn
    w.addShape(133, {{4, -222, 20, -206, 220, 70, 70, 255}});      // opponent turn
    w.addShape(134, {{-310, 244, 310, 282, 60, 80, 130, 255}});    // selection hint back
    w.addShape(135, {{-300, -224, 300, -194, 140, 40, 40, 255}});  // banner back
    w.addShape(136, {{-230, -254, 230, -250, 230, 190, 60, 255}});  // the phase label's decoration
    // Text ids are handed out in order: the nine names of the loop take 140 to 148, the banner
    // 149, the hint 150 and the sort label 151. They have to stay below 170, where the timelines
    // begin.
    uint16_t nextText = 140;
    std::vector<ClipFileChild> popupChildren = {{130, String("bg")}, {131, String("top_bar")},
                                                {132, String("own_turn")}, {133, String("opp_turn")},
                                                {136, String("phase_deco")}};
    for (const char* name :
         {"phase_label", "countdown", "turn_text", "map_name", "map_info", "bans_0", "bans_1", "own_pick",
          "countdown_wait"}) {
        w.addTextField(nextText, String());
        popupChildren.push_back({nextText++, String(name)});
    }
    w.addTextField(nextText, String());
    // Back and text form a part of their own, so hiding banner_part hides both at once;
    // selection_hint is built the same way.
    w.addTimeline(170, {{135, String("banner_back")}, {nextText++, String("banner")}});
    popupChildren.push_back({170, String("banner_part")});
    w.addTextField(nextText, String());
    w.addTimeline(171, {{134, String("back")}, {nextText++, String("hint_text")}});
    popupChildren.push_back({171, String("selection_hint")});
    uint16_t shapeId = 180;
    uint16_t timelineId = 200;
    for (const DraftButtonLook& look : kDraftButtons) {
        w.addShape(shapeId, {look.rect});
        std::vector<ClipFileChild> children = {{shapeId, String("face")}};
        // The label is placed inside the button's timeline and so belongs to the button; this is
        // why TeamDraftPopup::field also looks through the clips of the buttons.
        if (std::string(look.name) == "sort_btn") {
            w.addTextField(nextText, String());
            children.push_back({nextText++, String("sort_label")});
        }
        w.addTimeline(timelineId, children);
        popupChildren.push_back({timelineId, String(look.name)});
        ++shapeId;
        ++timelineId;
    }
    w.addTimeline(250, popupChildren);
    w.addExport(team_draft::kPopupExport, 250);

    // The room-found popup: a card with a title, the arena name and a reveal bar that grows over 12 frames.
    w.addShape(260, {{-220, -100, 220, 100, 40, 52, 92, 255}});
    std::vector<ClipFileChild> revealChildren;
    std::vector<ClipFileFrame> revealFrames(12);
    for (uint16_t i = 0; i < 12; ++i) {
        // Every bar starts at -200 and is 400 * (i + 1) / 12 wide: about 33 in frame 0, 200 in
        // frame 5 and the full 400 in frame 11.
        w.addShape(static_cast<uint16_t>(261 + i),
                   {{-200, -20, -200 + 400.0f * static_cast<float>(i + 1) / 12.0f, 20, 230, 190, 60, 255}});
        revealChildren.push_back({static_cast<uint16_t>(261 + i), String("bar")});
        revealFrames[i].placements = {{static_cast<int16_t>(i)}};
    }
    w.addTimelineFrames(280, revealChildren, revealFrames);
    w.addTextField(281, String());
    w.addTextField(282, String());
    // The waiting part: the players' count and a cancel button under the card.
    w.addTextField(283, String());
    w.addShape(284, {{-60, 110, 60, 140, 140, 60, 60, 255}});
    w.addTimeline(285, {{284, String("face")}});
    w.addTimeline(290, {{260, String("bg")}, {281, String("found_title")}, {280, String("reveal")},
                        {282, String("found_map")}, {283, String("found_counts")}, {285, String("cancel_btn")}});
    w.addExport(team_draft::kRoomFoundExport, 290);
    // A member's card: name and pick, select / deselect buttons in one place, and a swap button whose
    // frames "swap_0" .. "swap_2" show no request, one from the member, one to it.
    w.addShape(300, {{0, 0, 240, 40, 214, 220, 232, 255}});
    w.addShape(301, {{176, 4, 204, 36, 70, 170, 90, 255}});
    w.addShape(302, {{176, 4, 204, 36, 150, 150, 160, 255}});
    w.addTextField(303, String());
    w.addTextField(304, String());
    w.addTimeline(305, {{301, String("face")}});
    w.addTimeline(306, {{302, String("face")}});
    static const uint8_t kSwapColours[3][3] = {{60, 110, 200}, {230, 180, 60}, {200, 60, 60}};
    std::vector<ClipFileChild> swapChildren;
    std::vector<ClipFileFrame> swapFrames(3);
    for (uint16_t i = 0; i < 3; ++i) {
        w.addShape(static_cast<uint16_t>(307 + i),
                   {{208, 4, 236, 36, kSwapColours[i][0], kSwapColours[i][1], kSwapColours[i][2], 255}});
        swapChildren.push_back({static_cast<uint16_t>(307 + i), String("face")});
        swapFrames[i].placements = {{static_cast<int16_t>(i)}};
        swapFrames[i].label = String::format("swap_%d", static_cast<int>(i));
    }
    w.addTimelineFrames(310, swapChildren, swapFrames);
    // Two item buttons and two gear buttons under the name, and the swap's trade preview: two picture
    // slots (the local member's character, then this member's) beside the swap button.
    static const char* const kLoadoutButtons[4] = {"item_btn_1", "item_btn_2", "gear_btn_1", "gear_btn_2"};
    for (uint16_t i = 0; i < 4; ++i) {
        // The four buttons start at 100, 118, 136 and 154, each 16 wide; the last one ends at 170,
        // short of the select button at 176.
        const float left = 100.0f + 18.0f * static_cast<float>(i);
        w.addShape(static_cast<uint16_t>(312 + i), {{left, 24, left + 16, 38, 120, 130, 150, 255}});
        w.addTimeline(static_cast<uint16_t>(316 + i), {{static_cast<uint16_t>(312 + i), String("face")}});
    }
    w.addTextField(320, String());
    w.addTextField(321, String());
    w.addTimeline(322, {{320, String("trade_a")}, {321, String("trade_b")}});
    w.addTimeline(311, {{300, String("bg")}, {303, String("member_name")}, {304, String("member_pick")},
                        {305, String("select_btn")}, {306, String("deselect_btn")}, {310, String("swap_btn")},
                        {316, String(kLoadoutButtons[0])}, {317, String(kLoadoutButtons[1])},
                        {318, String(kLoadoutButtons[2])}, {319, String(kLoadoutButtons[3])},
                        {322, String("trade_preview")}});
    w.addExport(team_draft::kMemberCardExport, 311);
    // The loadout popup: a card with the character, the pressed item and the two gears, and its content
    // with the countdown's number and a clip of one bar per second left.
    w.addShape(330, {{-200, -120, 200, 120, 40, 52, 92, 255}});
    for (uint16_t i = 0; i < 4; ++i) {
        w.addTextField(static_cast<uint16_t>(331 + i), String());
    }
    w.addTextField(335, String());
    std::vector<ClipFileChild> countdownChildren;
    std::vector<ClipFileFrame> countdownFrames(LoadoutPopup::kCountdownFrames);
    for (uint16_t i = 0; i < LoadoutPopup::kCountdownFrames; ++i) {
        // Frame i draws a bar 20 * i wide, so the frame number is the number of seconds left and
        // frame 0 has no width. Ids from 340 leave room for fifteen frames before the timeline
        // 355.
        w.addShape(static_cast<uint16_t>(340 + i),
                   {{-100, 96, -100 + 20.0f * static_cast<float>(i), 108, 230, 190, 60, 255}});
        countdownChildren.push_back({static_cast<uint16_t>(340 + i), String("bar")});
        countdownFrames[i].placements = {{static_cast<int16_t>(i)}};
    }
    w.addTimelineFrames(355, countdownChildren, countdownFrames);
    w.addTimeline(356, {{335, String("countdown_text")}, {355, String("countdown_clip")}});
    // The character's home entry, and a button over each of the item and the two gears.
    w.addTextField(336, String());
    w.addShape(337, {{-60, -12, 60, 12, 70, 90, 140, 255}});
    w.addTimeline(358, {{337, String("face")}});
    // Where the popup's own hint points (the text beside the character).
    w.addShape(338, {{-40, -100, 40, -80, 60, 70, 100, 255}});
    w.addTimeline(359, {{338, String("face")}});
    // Timeline 358 is placed three times under different names. One definition is enough, because
    // each placement becomes an instance that a button can take over separately.
    w.addTimeline(357, {{330, String("bg")}, {331, String("loadout_character")}, {332, String("loadout_item")},
                        {333, String("loadout_gear_1")}, {334, String("loadout_gear_2")}, {356, String("content")},
                        {336, String("loadout_entry")}, {358, String("item_btn")}, {358, String("gear_1_btn")},
                        {358, String("gear_2_btn")}, {359, String(LoadoutPopup::kHintPlace)}});
    w.addExport(team_draft::kLoadoutExport, 357);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(team_draft::kClipFile)));
}

// Null until a team room state exists. A result does not mean that a room is joined: code that
// depends on that also asks hasRoom, as onButtonPressed does.
TeamRoomState* draftRoom() {
    return hasTeamRoom() ? &getTeamRoom() : nullptr;
}

const PlayerState* draftRoomPlayer(const TeamRoomState& room) {
    const HomeLogic* logic = room.getHomeLogic();
    return logic != nullptr ? logic->getPlayerState() : nullptr;
}

// The draft's sounds by table-4 row name: silence when the data lacks the row.
void draftPlaySound(const char* name) {
    if (DataTable* sounds = DataTables::getTable(4)) {
        SoundManager::instance().playSound(sounds->findByNameSilent(String(name)), -1, -1, 1.0f, 0.0f, 1.0f);
    }
}

// The sort mode is a per-environment keychain setting: a decimal number (an optional minus and at most
// nine digits); anything else, or no entry, reads as mode 0.
int readStoredSortMode() {
    const String text = readKeychainEntry(environmentSettingName(team_draft::kSortModeSettingPrefix));
    const std::string digits(text.c_str());
    const size_t start = !digits.empty() && digits[0] == '-' ? 1 : 0;
    // Nine digits fit an int with room to spare, so stol cannot throw and the cast loses nothing.
    // "-1" reads as -1, while "-" alone, "12a" and a ten-digit number read as 0.
    if (digits.size() <= start || digits.size() - start > 9 ||
        !std::all_of(digits.begin() + static_cast<std::ptrdiff_t>(start), digits.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    return static_cast<int>(std::stol(digits));
}

// The home screen under the popups shows the model anew (nothing outside the home).
void refreshHomeScreen() {
    ModeManager* modes = getModeManager();
    auto* home = modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    if (home != nullptr && home->controller() != nullptr) {
        home->controller()->refreshHomeScreen();
    }
}

// Called on every step of updateTeamRoomPopups, so each kind is tested before it is registered.
// Popups made through the registry get room mode 0; the step itself makes them directly with the
// room's mode.
void registerDraftKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(team_draft::kDraftPopupKind)) {
        registry.registerKind<TeamDraftPopup>(team_draft::kDraftPopupKind, String("team_draft"),
                              [](int) -> std::unique_ptr<Popup> { return TeamDraftPopup::create(0); });
    }
    if (!registry.isRegistered(team_draft::kRoomFoundPopupKind)) {
        registry.registerKind<RoomFoundPopup>(team_draft::kRoomFoundPopupKind, String("room_found"),
                              [](int) -> std::unique_ptr<Popup> { return std::make_unique<RoomFoundPopup>(0); });
    }
}

} // namespace

void setUpTeamDraftFields(MovieClip& clip) {
    setUpDraftFields(clip);
}

std::shared_ptr<ClipFile> registerTeamDraftParts() {
    // The static keeps one file for the whole run, built on the first call; later calls only
    // register the same file again. The card factory and the popup constructors call this before
    // instantiatePanelPart, which looks the file up by name.
    static const std::shared_ptr<ClipFile> file = makeDraftFile();
    registerBuiltInClipFile(String(team_draft::kClipFile), file);
    return file;
}

// Adds the player's counts of the table-23 rows that belong to the character and have the given
// param. Negative counts are taken as 0, and the sum is kept in 64 bits and capped at INT32_MAX:
// counts of 2, -1 and 3 give 5.
int32_t sumTable23Values(const PlayerState& player, const GameData* character, int32_t param) {
    if (character == nullptr) {
        return 0;
    }
    Array<GameData*> entries;
    DataTables::addAllRowsOfTable(entries, 23);
    int64_t total = 0;
    for (int i = 0; i < entries.count(); ++i) {
        const auto* entry = dynamic_cast<const Table23Data*>(entries[i]);
        if (entry != nullptr && entry->getParam() == param && entry->getReferencedRow().row() == character) {
            total += std::max<int32_t>(0, player.getCount(entry));
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

String finalHint(int32_t total4, int32_t total5) {
    // Two items of a kind are enough. Totals of (1, 0) ask for both, (3, 1) for star items, (0, 2)
    // for gear, and (2, 2) is ready. The test for both has to come first, or the star text would
    // answer for it.
    if (total4 < 2 && total5 < 2) {
        return draftText("TID_DRAFT_HINT_BOTH", "Collect gear and star items for this character");
    }
    if (total5 < 2) {
        return draftText("TID_DRAFT_HINT_STAR", "Collect star items for this character");
    }
    if (total4 < 2) {
        return draftText("TID_DRAFT_HINT_GEAR", "Collect gear for this character");
    }
    return draftText("TID_DRAFT_HINT_READY", "Ready for battle");
}

// ---- the card ----

std::unique_ptr<TeamDraftCard> TeamDraftCard::create(const GameData* row, bool notOwned, bool notReleased,
                                                     bool maxStats) {
    // The factory sets the row and the flags before refreshStats and updateState read them.
    // Without a clip the card still gets its state and texts, just nothing to show them in, since
    // each field lookup accepts a missing clip.
    registerTeamDraftParts();
    std::unique_ptr<TeamDraftCard> card(new TeamDraftCard());
    card->row_ = row;
    card->notOwned_ = notOwned;
    card->notReleased_ = notReleased;
    card->maxStats_ = maxStats;
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(team_draft::kClipFile), String(team_draft::kCardExport));
    if (clip != nullptr) {
        setUpDraftFields(*clip);
        clip->stop();
        card->setup(std::move(clip));
        // setup has taken the clip over and the local pointer is empty by now, so the clip is
        // fetched again from the card.
        if (MovieClip* face = card->getOwnerClip()) {
            face->setPosition(-kCardWidth * 0.5f, -kCardHeight * 0.5f); // the card's origin is its centre
        }
    }
    if (row != nullptr) {
        card->setName(row->getNameString());
    }
    card->refreshStats();
    card->updateState(false);
    return card;
}

TextField* TeamDraftCard::field(const char* name) const {
    return findDraftField(getOwnerClip(), name);
}

// Puts the card into a state: the text that goes with it, the frame that colours it, and whether
// it can be pressed. A number out of range, or 10, is reported and leaves the card as it was.
// showFields governs level and stats; the value field is left to refreshStats. A set flag stops
// the card from taking presses.
void TeamDraftCard::setState(int state, bool showFields, bool flag) {
    if (state < 0 || state >= team_draft::kStateCount || state == 10) {
        reportError(String::format("draft card: no state %d", state));
        return;
    }
    cardState_ = state;
    fieldsShown_ = showFields;
    flag_ = flag;
    extraText_ = String();
    const TeamRoomState* room = draftRoom();
    switch (state) {
    case 2:
        extraText_ = draftText("TID_DRAFT_BAN_CHOSEN", "Ban?");
        break;
    case 3:
        extraText_ = draftText("TID_DRAFT_BANNED", "Banned");
        break;
    case 4:
        extraText_ = draftText("TID_DRAFT_YOUR_CHOICE", "Your pick");
        break;
    case 6:
        if (room != nullptr && row_ != nullptr) {
            // Counts the members who hold this character, the player himself not excepted. One
            // gives the member's name and "looks", three give "3 looking".
            std::vector<const TeamRoomMember*> holders;
            for (const TeamRoomMember& member : room->getMembers()) {
                if (member.character == row_) {
                    holders.push_back(&member);
                }
            }
            extraText_ = holders.size() == 1
                             ? memberDisplayName(*holders[0]) + " " + draftText("TID_DRAFT_LOOKING", "looks")
                             : String::format("%d ", static_cast<int>(holders.size())) +
                                   draftText("TID_DRAFT_LOOKING_MANY", "looking");
        }
        break;
    case 11:
        if (room != nullptr && row_ != nullptr) {
            // The suggestion is looked up by the player it is for and the character; the answer is
            // the sender's packed id. If no member has that id, the text goes without a name.
            const int64_t from = room->findSuggestion(TeamRoomState::packId(room->getOwnId()), row_->getGlobalId());
            const TeamRoomMember* member = room->findMemberByPackedId(from);
            // The texts hold no blank at their ends (the data checker's rule): the space is put here.
            extraText_ = (member != nullptr ? memberDisplayName(*member) : String()) + " " +
                         draftText("TID_DRAFT_SUGGESTS", "suggests");
        }
        break;
    default:
        break;
    }
    if (MovieClip* clip = getOwnerClip()) {
        clip->gotoAndStopAtLabelString(String::format("state_%d", state));
        if (DisplayObject* highlight = clip->findDescendantByName(String("highlight"))) {
            highlight->setVisible(false);
        }
        if (TextField* name = field("name")) {
            name->setText(row_ != nullptr ? row_->getNameString() : String());
        }
        if (TextField* label = field("label")) {
            label->setText(extraText_);
        }
        for (const char* name : {"level", "stats"}) {
            if (TextField* f = field(name)) {
                f->setVisible(showFields);
            }
        }
    }
    setInteractive(!flag);
}

// Picks one source for the numbers: fixed maximum values if the card was made with maxStats, else
// the record of the teammate chosen for a suggestion if it has this character, else the player's
// own data. Without a room and without maxStats everything stays 0. updateState does not touch
// these texts, so callers that need both call both.
void TeamDraftCard::refreshStats() {
    int32_t level = 0, total4 = 0, total5 = 0, value = 0;
    // The start value keeps the value part from being highlighted when no home logic can tell the
    // level that opens the slot.
    int32_t gearLevel = INT32_MAX;
    const TeamRoomState* room = draftRoom();
    const HomeLogic* logic = room != nullptr ? room->getHomeLogic() : nullptr;
    if (logic != nullptr) {
        gearLevel = logic->getTierTable().gearUnlockLevel(1);
    }
    if (maxStats_) {
        level = kMaxLevel;
        total4 = total5 = 2;
    } else if (room != nullptr && row_ != nullptr) {
        // The selected teammate's own stats of the character when he owns it, else the player's.
        const TeamRoomMember* teammate = room->suggestionTargetMember();
        const TeamMemberCharacter* owned = teammate != nullptr ? teammate->findCharacter(row_->getGlobalId()) : nullptr;
        if (owned != nullptr) {
            level = owned->level;
            total4 = owned->kind4Total;
            total5 = owned->kind5Total;
            // Only a teammate's record carries this value, so with the other sources it stays 0
            // and the value part is hidden.
            value = owned->entryValue;
        } else if (const PlayerState* player = draftRoomPlayer(*room)) {
            level = player->getLevel(row_);
            total4 = sumTable23Values(*player, row_, 4);
            total5 = sumTable23Values(*player, row_, 5);
        }
    }
    shownLevel_ = level;
    shownValue_ = value;
    levelText_ = draftText("TID_LEVEL_SHORT", "Lv") + String::format(" %d", level);
    String stats;
    if (total4 > 0) {
        stats = stats + String::format("G%d", total4);
    }
    if (total5 > 0) {
        // The blank is added only after a gear part: totals of 2 and 1 give "G2 S1", 0 and 1 give
        // "S1".
        stats = stats + String::format(stats.isEmpty() ? "S%d" : " S%d", total5);
    }
    statsText_ = stats;
    if (TextField* f = field("level")) {
        f->setText(levelText_);
    }
    if (TextField* f = field("stats")) {
        f->setText(stats);
    }
    // The value part: shown when above 0, highlighted once the level opens the first gear slot.
    valueHighlighted_ = value > 0 && level >= gearLevel;
    if (TextField* f = field("value")) {
        f->setText(value > 0 ? draftText("TID_DRAFT_VALUE", "Value") + String::format(" %d", value) : String());
        f->setVisible(value > 0);
        f->setTextColour(valueHighlighted_ ? std::array<float, 4>{0.85f, 0.6f, 0.05f, 1.0f} : kDraftInk);
    }
}

void TeamDraftCard::updateState(bool pickView) {
    const TeamRoomState* room = draftRoom();
    if (room == nullptr) {
        setState(notReleased_ || notOwned_ ? 0 : 1, false, false);
        return;
    }
    const DraftCardState decided = draftCardState(*room, row_, !notReleased_, !notOwned_, pickView);
    // A keep answer is honoured once the card has a state. A card without one takes the decided
    // state, or it would be left without a face.
    if (decided.keep && cardState_ >= 0) {
        return;
    }
    setState(decided.code, decided.enabled, decided.highlighted);
}

// ---- the draft popup ----

std::unique_ptr<TeamDraftPopup> TeamDraftPopup::create(int32_t roomMode) {
    return std::make_unique<TeamDraftPopup>(roomMode);
}

// Builds the popup in an order that matters: clip, buttons and list first, then the saved sort
// mode, then the cards, and refresh last, as it writes to all of them. If the clip cannot be made,
// the layout, the list and the member cards stay absent, and later code tests for that.
TeamDraftPopup::TeamDraftPopup(int32_t roomMode) : Popup(team_draft::kDraftPopupKind), roomMode_(roomMode) {
    registerTeamDraftParts();
    setClip(instantiatePanelPart(String(team_draft::kClipFile), String(team_draft::kPopupExport)));
    MovieClip* clip = getClip();
    if (clip != nullptr) {
        float width = 0, height = 0;
        PopupManager::usableScreen(width, height);
        clip->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
        // Runs before the buttons are made: sort_label sits inside sort_btn, and once a button has
        // taken that clip over, the label is found through the button and not through the popup's
        // clip.
        setUpDraftFields(*clip);
        for (const char* name : kButtonNames) {
            // The button takes the clip instance's place; the widget owns it.
            if (GameButton* button = createGameButton(name, 0)) {
                button->setName(String(name));
                button->setListener(this);
                buttons_.push_back(button);
            }
        }
        layout_ = std::make_unique<ListLayout>(std::make_unique<ScrollView>(team_draft::kListWidth, kCardHeight + 8.0f),
                                               ListLayout::kHorizontal);
        list_ = &layout_->view();
        list_->setScrollerIntOption(12); // pinned to the top-left corner
        list_->setPosition(-team_draft::kListWidth * 0.5f, -40.0f);
        clip->addChild(list_);
        // The member cards: the own side on the left, the other on the right, one row per seat.
        for (int shown = 0; shown < TeamRoomState::kSides; ++shown) {
            for (int seat = 0; seat < TeamRoomState::kSeats; ++seat) {
                auto card = std::make_unique<TeamMemberCard>();
                // Rows are 44 apart for cards 40 high, so seats 0, 1 and 2 sit at -176, -132 and
                // -88. The order of the two loops is the index rule that memberCard uses.
                card->setPosition(shown == 0 ? -500.0f : 260.0f, -176.0f + static_cast<float>(seat) * 44.0f);
                clip->addChild(card.get());
                memberCards_.push_back(std::move(card));
            }
        }
    }
    setSize(1024.0f, 576.0f);
    // The draft's music replaces the home's (silence when the data has no draft music), and the home does
    // not restart its own under the draft.
    SoundManager::instance().stopMusic();
    if (DataTable* music = DataTables::getTable(12)) {
        SoundManager::instance().playMusic(music->findByNameSilent(String(kMusicRow)));
    }
    {
        ModeManager* modes = getModeManager();
        auto* home = modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
        if (home != nullptr && home->controller() != nullptr) {
            home->controller()->musicRestart = false;
        }
    }
    // The two impact generators, readied now for the turn and the countdown.
    heavyHaptic_->prepare();
    lightHaptic_->prepare();
    // Read before buildCards, which sorts the cards by it.
    sortMode_ = savedSortMode();
    // Hidden until the first pick turn; the phase label's decoration belongs to room modes 16 and 17.
    setChildVisible("sort_btn", false);
    setChildVisible("phase_deco", false);
    buildCards();
    if (const TeamRoomState* room = draftRoom()) {
        showMap(room->getRoomInfo().mapRow);
    }
    setFieldText("banner", draftText("TID_DRAFT_PICK_VIEW", "Choose your pick"));
    if (TextField* label = field("sort_label")) {
        label->setText(sortMode_ == 0 ? draftText("TID_DRAFT_SORT_0", "Rarity") : draftText("TID_DRAFT_SORT_1", "Rarity down"));
    }
    showSelectionHint(0);
    refresh();
}

// The clip and the list were given plain pointers to objects that this popup owns. They are taken
// out of their parents here, cards before the list that shows them, so that no display list keeps
// a pointer to a freed object.
TeamDraftPopup::~TeamDraftPopup() {
    for (auto& card : memberCards_) {
        card->removeFromParent();
    }
    for (auto& card : cards_) {
        card->removeFromParent();
    }
    cards_.clear();
    if (list_ != nullptr) {
        list_->removeFromParent();
    }
    if (roomPanel_ != nullptr) {
        roomPanel_->removeFromParent();
    }
}

int TeamDraftPopup::savedSortMode() { return readStoredSortMode(); }
void TeamDraftPopup::setSavedSortMode(int mode) {
    writeKeychainEntry(environmentSettingName(team_draft::kSortModeSettingPrefix), String::format("%d", mode));
}

TextField* TeamDraftPopup::field(const char* name) const {
    if (TextField* found = findDraftField(getClip(), name)) {
        return found;
    }
    // A button's label lives in the clip the button shows.
    for (Button* button : buttons_) {
        if (TextField* found = findDraftField(button->getOwnerClip(), name)) {
            return found;
        }
    }
    return nullptr;
}

void TeamDraftPopup::setFieldText(const char* name, const String& text) {
    if (TextField* f = field(name)) {
        f->setText(text);
    }
}

void TeamDraftPopup::setChildVisible(const char* name, bool visible) {
    if (MovieClip* clip = getClip()) {
        DisplayObject* object = clip->findDescendantByName(String(name));
        // A button stands in for the part whose name it bears, so it is preferred to whatever the
        // clip still finds under that name. A name that neither knows is ignored.
        if (Button* button = findButton(String(name))) {
            object = button;
        }
        if (object != nullptr) {
            object->setVisible(visible);
        }
    }
}

// Makes a card for each character that is collectable and either released or owned, so an owned
// character stays on the list even if it is not released. Without home logic all count as
// released, and without player data all count as owned. Room modes 30 to 32 show maximum stats.
void TeamDraftPopup::buildCards() {
    const TeamRoomState* room = draftRoom();
    const HomeLogic* logic = room != nullptr ? room->getHomeLogic() : nullptr;
    const PlayerState* player = logic != nullptr ? logic->getPlayerState() : nullptr;
    const bool maxStats = roomMode_ >= 30 && roomMode_ <= 32;
    Array<GameData*> characters;
    DataTables::addAllRowsOfTable(characters, 16);
    for (int i = 0; i < characters.count(); ++i) {
        const GameData* row = characters[i];
        // Only collectable characters, and none the home model's configuration turns off (value 1).
        const auto* character = dynamic_cast<const CharacterData*>(row);
        if (character == nullptr || !character->isSelectable() ||
            (currentHomeModel() != nullptr && currentHomeModel()->getValueForRow(row) == 1)) {
            continue;
        }
        const bool released = logic == nullptr || logic->isRowReleased(row);
        const bool owned = player == nullptr || player->hasItem(findBaseTable23Row(row));
        if (!released && !owned) {
            continue;
        }
        std::unique_ptr<TeamDraftCard> card = TeamDraftCard::create(row, !owned, !released, maxStats);
        card->setListener(this);
        cards_.push_back(std::move(card));
    }
    sortCards(false);
}

// Orders cards_ and then lays them out again. With player data the home's own character order is
// used, which sorts rows and not cards, so the cards are moved over to follow their rows. Without
// it a stable sort by rarity does the work and leaves equal cards in their present order.
void TeamDraftPopup::sortCards(bool /*animate*/) {
    const bool descending = sortMode_ == 1;
    const TeamRoomState* room = draftRoom();
    const HomeLogic* logic = room != nullptr ? room->getHomeLogic() : nullptr;
    const PlayerState* player = logic != nullptr ? logic->getPlayerState() : nullptr;
    if (player != nullptr) {
        // The player's character order of the chosen mode (rarity up or down), the cards following their rows.
        std::vector<const GameData*> rows;
        rows.reserve(cards_.size());
        for (const auto& card : cards_) {
            rows.push_back(card->row());
        }
        sortRowsByMode(rows, descending ? CharacterSortMode::kClassDown : CharacterSortMode::kClass, *player,
                       logic->getTierTable());
        std::vector<std::unique_ptr<TeamDraftCard>> sorted;
        sorted.reserve(cards_.size());
        for (const GameData* row : rows) {
            // Cards already moved leave null entries behind, hence the test before row().
            auto it = std::find_if(cards_.begin(), cards_.end(),
                                   [row](const auto& card) { return card != nullptr && card->row() == row; });
            if (it != cards_.end()) {
                sorted.push_back(std::move(*it));
            }
        }
        // Cards whose row the sorted list did not name go to the end, so sorting cannot lose a
        // card.
        for (auto& card : cards_) {
            if (card != nullptr) {
                sorted.push_back(std::move(card));
            }
        }
        cards_ = std::move(sorted);
    } else {
        std::stable_sort(cards_.begin(), cards_.end(), [descending](const auto& a, const auto& b) {
            return descending ? compareByRarityDescending(a->row(), b->row()) : compareByRarity(a->row(), b->row());
        });
    }
    if (layout_ != nullptr) {
        // One row, a card every kCardSpacing from the view's left edge (the first card's left at 0).
        layout_->removeAll();
        for (auto& card : cards_) {
            layout_->addItem(card.get());
        }
        layout_->layoutItems(1, true, true, 0.0f, team_draft::kCardSpacing, (kCardWidth - team_draft::kCardSpacing) * 0.5f);
    }
}

// Cards are stored in the constructor's order: shown side times kSeats plus seat. Shown side 0 is
// the player's own side whatever number the room gives it. Indexes out of range, and a popup
// without member cards, give null.
TeamMemberCard* TeamDraftPopup::memberCard(int shownSide, int seat) const {
    const size_t index = static_cast<size_t>(shownSide * TeamRoomState::kSeats + seat);
    return shownSide >= 0 && shownSide < TeamRoomState::kSides && seat >= 0 && seat < TeamRoomState::kSeats &&
                   index < memberCards_.size()
               ? memberCards_[index].get()
               : nullptr;
}

TeamDraftCard* TeamDraftPopup::findCard(const GameData* row) const {
    for (const auto& card : cards_) {
        if (card->row() == row) {
            return card.get();
        }
    }
    return nullptr;
}

Button* TeamDraftPopup::findButton(const String& name) const {
    for (const auto& button : buttons_) {
        if (button->getName() == name) {
            return button;
        }
    }
    return nullptr;
}

void TeamDraftPopup::showText(const String& text) {
    shownTexts_.push_back(text);
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingTextCentred(text);
    }
}

// Stats and state both depend on the room, so both are renewed. The card given as except keeps the
// state that pressCard has just set on it; null renews all.
void TeamDraftPopup::refreshCards(TeamDraftCard* except) {
    for (auto& card : cards_) {
        if (card.get() != except) {
            card->refreshStats();
            card->updateState(pickView_);
        }
    }
}

void TeamDraftPopup::refreshMembers(const TeamRoomState& room) {
    // A negative side, for a player on neither team, is taken as 0. Shown side 0 is then ownSide
    // and shown side 1 the other: with ownSide 1, the left column lists side 1 and the right one
    // side 0.
    const int32_t ownSide = std::max(0, room.ownSide());
    const TeamRoomMember* next = room.turnMember();
    for (int shown = 0; shown < TeamRoomState::kSides; ++shown) {
        const int32_t side = shown == 0 ? ownSide : 1 - ownSide;
        for (int32_t seat = 0; seat < TeamRoomState::kSeats; ++seat) {
            const TeamRoomMember* member = nullptr;
            for (const TeamRoomMember& m : room.getMembers()) {
                if (m.side == side && m.seat == seat) {
                    member = &m;
                }
            }
            TeamMemberCard* card = memberCard(shown, seat);
            if (card == nullptr) {
                continue;
            }
            if (member == nullptr) {
                // An empty seat shows a placeholder member of its own id {1000 + side, seat}, without swaps;
                // the card keeps copies only, so the placeholder goes at the end of this step.
                TeamRoomMember placeholder;
                placeholder.playerId = LongId(1000 + side, seat);
                placeholder.side = side;
                placeholder.seat = seat;
                card->show(&placeholder, false);
                card->setAlpha(0.85f);
                // Nobody to select: the buttons a member who sat there had go with him.
                for (Button* button : {card->selectButton(), card->deselectButton()}) {
                    if (button != nullptr) {
                        button->setEnabled(false);
                        button->setVisible(false);
                    }
                }
                continue;
            }
            const PlayerState* player = draftRoomPlayer(room);
            const bool ownsTheirs = member->character == nullptr || player == nullptr ||
                                    player->hasItem(findBaseTable23Row(member->character));
            card->show(member, memberOffersSwap(room, TeamRoomState::packId(member->playerId), roomMode_, ownsTheirs));
            // The member whose turn it is stands out at full strength. Comparing pointers relies
            // on turnMember pointing into the list that getMembers returns.
            card->setAlpha(member == next ? 1.0f : 0.85f);
        }
    }
    // The bans (locked picks of the first stage) of each side, hidden once the picking is closed.
    for (int shown = 0; shown < TeamRoomState::kSides; ++shown) {
        const int32_t side = shown == 0 ? ownSide : 1 - ownSide;
        String bans;
        bool ownBanChanged = false;
        for (int32_t seat = 0; seat < TeamRoomState::kSeats; ++seat) {
            // A locked ban comes first. During the first stage the own side's tentative choice
            // stands in for it; the opponents' tentative one is not shown.
            const GameData* ban = room.getLockedPick(side, seat);
            if (ban == nullptr && shown == 0 && room.getPhase() <= TeamRoomState::kFreePicking) {
                ban = room.getTentativePick(side, seat);
            }
            // Compared per seat with what the last call saw, so the flash and the sound come once
            // per change and not with each refresh. A ban that is withdrawn counts as a change
            // too.
            if (shown == 0 && ban != lastOwnBans_[static_cast<size_t>(seat)]) {
                lastOwnBans_[static_cast<size_t>(seat)] = ban;
                ownBanChanged = true;
            }
            if (ban != nullptr) {
                bans = bans + (bans.isEmpty() ? String() : String(", ")) + ban->getNameString();
            } else if (shown == 1 && room.isOpponentMarked(seat)) {
                // The seat is marked as having banned although no character can be named for it,
                // so a placeholder holds its place in the list.
                bans = bans + (bans.isEmpty() ? String() : String(", ")) + String("(banned)");
            }
        }
        const char* name = shown == 0 ? "bans_0" : "bans_1";
        setFieldText(name, bans);
        setChildVisible(name, room.getPhase() != TeamRoomState::kClosed);
        if (ownBanChanged) {
            // A changed own-team ban flashes and sounds.
            ++banFlashes_;
            draftPlaySound(kBanSound);
            // The alpha runs from 0.3 to 1: halfway through it is 0.65. The text is looked up
            // again in each step.
            actions_.add(0.0f, 0.3f, [this](float progress) {
                if (TextField* f = field("bans_0")) {
                    f->setAlpha(0.3f + 0.7f * progress);
                }
            });
        }
    }
}

// Brings the whole popup in line with the room. What is new is found by comparing phase and turn
// counter with the values saved at the end of the previous call, so turn announcements, sounds and
// fades happen once per change, while the phase label and the visible areas are set each time.
// Saving those values earlier would silence the announcements.
void TeamDraftPopup::refresh() {
    TeamRoomState* room = draftRoom();
    ++refreshes_;
    if (room == nullptr) {
        return;
    }
    const int phase = room->getPhase();
    if (phase == TeamRoomState::kClosed) {
        room->setSuggestionTarget(0);
        room->clearSuggestions();
    }
    refreshMembers(*room);
    const TeamRoomMember* turn = room->turnMember();
    const bool ownTeamTurn = turn != nullptr && turn->side == room->ownSide();
    setChildVisible("own_turn", phase == TeamRoomState::kTurns && ownTeamTurn);
    setChildVisible("opp_turn", turn != nullptr && !ownTeamTurn);
    // The own countdown area while the player can choose, the waiting one while others do.
    const bool ownArea = room->canPick() || phase <= TeamRoomState::kFreePicking;
    setChildVisible("countdown", ownArea);
    setChildVisible("countdown_wait", !ownArea);
    const bool changed = phase != lastPhase_ || room->getTurnCounter() != lastTurnCounter_;
    const TeamRoomMember* own = room->ownMember();
    const GameData* ownCharacter = own != nullptr ? own->character : nullptr;
    if (ownCharacter != lastOwnCharacter_ || refreshes_ == 1) {
        // The preview of the player's own character (its empty look without one).
        lastOwnCharacter_ = ownCharacter;
        setFieldText("own_pick", ownCharacter != nullptr ? ownCharacter->getNameString()
                                                         : draftText("TID_DRAFT_NO_PICK", "No character yet"));
    }
    if (changed && phase == TeamRoomState::kTurns) {
        if (room->isOwnTurn()) {
            showText(draftText("TID_DRAFT_YOUR_TURN", "Your turn!"));
            draftPlaySound(kYourTurnSound);
            vibrateDevice();
            ++heavyHaptics_;
            heavyHaptic_->trigger();
            // On the own turn a press has to pick for the player himself, so a teammate chosen for
            // a suggestion is let go.
            room->setSuggestionTarget(0);
            // The counter is shown one higher, so 0 reads as Turn 1.
            setFieldText("turn_text", String::format("Turn %d", room->getTurnCounter() + 1));
        } else {
            draftPlaySound(kWaitingSound);
            setFieldText("turn_text", draftText("TID_DRAFT_WAITING", "Waiting"));
        }
        if (!sortShown_) {
            // The sort button comes with the first pick turn, and the cards take their order again.
            sortShown_ = true;
            setChildVisible("sort_btn", true);
            sortCards(true);
        }
    }
    if (changed && phase == TeamRoomState::kClosed) {
        draftPlaySound(kFinalSound);
        // The final look: a hint by the items the player holds for his character (fewer than two of a kind).
        int32_t total4 = 0, total5 = 0;
        const PlayerState* player = draftRoomPlayer(*room);
        if (player != nullptr && own != nullptr && own->character != nullptr) {
            total4 = sumTable23Values(*player, own->character, 4);
            total5 = sumTable23Values(*player, own->character, 5);
        }
        setFieldText("turn_text", finalHint(total4, total5));
    }
    // The phase label.
    String label;
    if (phase <= TeamRoomState::kFreePicking) {
        label = draftText("TID_DRAFT_BAN_PHASE", "Ban a character");
    } else if (phase == TeamRoomState::kTurns) {
        label = ownTeamTurn ? draftText("TID_DRAFT_OWN_TURN", "Your team picks") : draftText("TID_DRAFT_OPP_TURN", "Opponents pick");
    } else {
        label = draftText("TID_DRAFT_FINAL", "Picks are in");
    }
    setFieldText("phase_label", label);
    if ((roomMode_ == 16 || roomMode_ == 17) && !decorated_) {
        decorated_ = true;
        setChildVisible("phase_deco", true);
    }
    if (phase != lastPhase_) {
        // A new phase: its label fades in over 0.3 s, then the turn text over 0.2 s.
        actions_.clear();
        if (TextField* f = field("bans_0")) {
            f->setAlpha(1.0f); // a ban flash cut short
        }
        for (const char* name : {"phase_label", "turn_text"}) {
            if (TextField* f = field(name)) {
                f->setAlpha(0.0f);
            }
        }
        actions_.add(0.0f, 0.3f, [this](float progress) {
            if (TextField* f = field("phase_label")) {
                f->setAlpha(progress);
            }
        });
        actions_.addAfterLast(0.0f, 0.2f, [this](float progress) {
            if (TextField* f = field("turn_text")) {
                f->setAlpha(progress);
            }
        });
    }
    if (changed && phase >= TeamRoomState::kTurns) {
        // A new turn or the closed picking: the countdown areas fade in over 0.2 s.
        for (const char* name : {"countdown", "countdown_wait"}) {
            if (TextField* f = field(name)) {
                // The visibility set further up is passed on, so the area in use fades in and the
                // hidden one ends hidden.
                prepareTeamRoomPanel(f, f->isVisible(), true, actions_, 0.2f);
            }
        }
    }
    // In the turns each refresh may change what a card stands for, so all are renewed; in the free
    // picking this is done just when the phase or the turn counter has changed.
    if (phase == TeamRoomState::kTurns || (phase == TeamRoomState::kFreePicking && changed)) {
        refreshCards(nullptr);
    }
    lastPhase_ = phase;
    lastTurnCounter_ = room->getTurnCounter();
}

// One frame of the draft. New messages are taken in first, so that the countdown, the hint and the
// buttons below work on a refreshed popup; the intro comes after them because it hides the sort
// button that refresh may have shown. The fades run last and so include the steps that were added
// in this frame. A closing popup does nothing beyond its base update.
void TeamDraftPopup::update(float dt) {
    Popup::update(dt);
    if (getAnimationState() == kClosing || getAnimationState() == kClosed) {
        return;
    }
    TeamRoomState* room = draftRoom();
    if (room == nullptr) {
        return;
    }
    if (room->getMessageCount() > lastMessageCount_) {
        room->purgeSuggestions();
        refresh();
        lastMessageCount_ = room->getMessageCount();
    }
    if (roomPanel_ != nullptr) {
        roomPanel_->advance(dt);
    }
    if (!introDone_) {
        updateIntro(*room, dt);
    }
    // The countdown: ticks and light haptics as the seconds fall while the player can choose.
    const int32_t seconds = room->remainingSeconds();
    if (room->getPhase() >= TeamRoomState::kFreePicking && seconds >= 0) {
        // A tick needs a known earlier number and a lower new one: 10 to 9 ticks, 9 to 30 at the
        // start of a turn does not, and neither does the first reading. A fall of several seconds
        // in one frame ticks once.
        if (lastShownSeconds_ >= 0 && seconds < lastShownSeconds_) {
            const TeamRoomMember* turn = room->turnMember();
            if (turn == nullptr || !turn->locked) {
                draftPlaySound(room->isOwnTurn() ? kOwnTickSound : kWaitTickSound);
                if (draftCountdownHaptic(seconds, room->canPick()) != DraftHaptic::kNone) {
                    ++lightHaptics_;
                    lightHaptic_->trigger();
                }
            }
        }
        lastShownSeconds_ = seconds;
        // The active area: the own one while the player can choose, the waiting one otherwise.
        setFieldText(room->canPick() ? "countdown" : "countdown_wait", String::format("%d", seconds));
        // The loadout popup or the map information popup on top shows the same clock.
        if (PopupManager* popups = PopupManager::findInstance()) {
            if (Popup* top = popups->getTopPopup()) {
                // popupInterface answers with a pointer only if the popup knows the tag, so the
                // cast is to the type that the tag belongs to. Just the top popup is asked.
                if (auto* loadout = static_cast<LoadoutPopup*>(top->popupInterface(LoadoutPopup::kPopupInterface))) {
                    loadout->setCountdown(seconds);
                } else if (auto* map = static_cast<IntroMapPopup*>(top->popupInterface(IntroMapPopup::kPopupInterface))) {
                    map->setCountdown(seconds);
                }
            }
        }
    }
    // The banner and the dimming of the first stage's pick view; the hint follows the selected teammate.
    const bool banner = pickView_ && room->getPhase() <= TeamRoomState::kFreePicking;
    setChildVisible("banner_part", banner);
    if (MovieClip* clip = getClip()) {
        // The top part dims under the banner.
        if (DisplayObject* top = clip->findDescendantByName(String("top_bar"))) {
            const uint8_t level = banner ? 128 : 255;
            ColorTransform& colour = top->colorTransform();
            colour.multiplyRed = colour.multiplyGreen = colour.multiplyBlue = level;
        }
    }
    const int64_t selected = room->getSuggestionTarget();
    showSelectionHint(selected);
    if (selected != 0 && !hintInFront_) {
        // The hint has just come up: it and the selected teammate's card are brought to the front once.
        hintInFront_ = true;
        if (MovieClip* clip = getClip()) {
            if (DisplayObject* hint = clip->findDescendantByName(String("selection_hint"))) {
                clip->addChild(hint);
            }
            for (auto& card : memberCards_) {
                if (card->memberId() == selected) {
                    clip->addChild(card.get());
                }
            }
        }
    }
    // Falls back once nobody is selected, which arms the step for the next selection. A change
    // straight from one teammate to another does not repeat it.
    hintInFront_ = selected != 0;
    if (room->getPhase() == TeamRoomState::kTurns) {
        const TeamRoomMember* turn = room->turnMember();
        // Has to follow the countdown step, which has written the number earlier in this frame.
        // The next refresh makes the right area visible again.
        if (turn != nullptr && turn->locked) {
            // The turn is decided: no countdown until the next.
            for (const char* name : {"countdown", "countdown_wait"}) {
                setFieldText(name, String());
                setChildVisible(name, false);
            }
        }
    }
    for (auto& card : memberCards_) {
        card->refreshSelectButtons(room->getSuggestionTarget());
        card->refreshSwapButton();
    }
    updateSuggestionArrows();
    if (list_ != nullptr) {
        list_->update(dt);
    }
    actions_.update(dt);
    // A set of its own, because refresh clears actions_ on a change of phase and would otherwise
    // cut the intro's fades short, leaving cards transparent.
    introActions_.update(dt);
}

void prepareTeamRoomPanel(DisplayObject* panel, bool show, bool animate, ActionSet& actions, float seconds) {
    if (panel == nullptr) {
        return;
    }
    // Written as a negated comparison so that a NaN duration also takes the immediate path.
    if (!animate || !(seconds > 0.0f)) {
        panel->setVisible(show);
        if (show) {
            panel->setAlpha(1.0f);
        }
        return;
    }
    if (show) {
        panel->setVisible(true);
        panel->setAlpha(0.0f);
        // The step keeps the plain pointer, so the panel has to outlive the action set or the set
        // has to be cleared first.
        actions.add(0.0f, seconds, [panel](float progress) { panel->setAlpha(progress); });
    } else {
        actions.add(0.0f, seconds, [panel](float progress) {
            panel->setAlpha(1.0f - progress);
            if (progress >= 1.0f) {
                panel->setVisible(false);
            }
        });
    }
}

// Called each frame until endIntro. While the map popup is not on top it tries to show one, and a
// success starts the full intro time; the new popup is found as the top one on a later call. If
// none can be made or shown, the timer goes on falling and ends the intro anyway, so that the
// draft still begins.
void TeamDraftPopup::updateIntro(TeamRoomState& room, float dt) {
    setChildVisible("sort_btn", false);
    introTimer_ -= dt;
    PopupManager* popups = PopupManager::findInstance();
    Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    auto* map = top != nullptr && top->getPopupKind() == IntroMapPopup::kKind ? queryPopupInterface<IntroMapPopup>(top) : nullptr;
    if (map == nullptr && popups != nullptr) {
        if (IntroMapPopupMaker maker = introMapPopupMaker()) {
            if (std::unique_ptr<Popup> made = maker(room.getRoomInfo().mapRow)) {
                if (auto* intro = queryPopupInterface<IntroMapPopup>(made.get())) {
                    intro->setIntroMode(true);
                }
                if (popups->showPopup(std::move(made), true)) {
                    introTimer_ = kIntroSeconds;
                }
            }
        }
    }
    // Waits for the map's opening to finish and then announces the draft and the arena once; the
    // room panel made here is added to the clip later, by endIntro.
    if (map != nullptr && !introTextsShown_ && map->isOpeningDone()) {
        introTextsShown_ = true;
        const GameData* row = room.getRoomInfo().mapRow;
        showText(draftText("TID_DRAFT_INTRO_TITLE", "Team draft"));
        showText(row != nullptr ? row->getNameString() : draftText("TID_DRAFT_INTRO_MAP", "Arena"));
        roomPanel_ = std::make_unique<RoomPanel>(row);
    }
    // A room that has moved on ends the intro at once, however much time is left. Otherwise the
    // closing animation is started once, when less than kIntroClosingAt seconds remain.
    if (room.getPhase() > TeamRoomState::kNoRoom || introTimer_ < 0.0f) {
        endIntro(room);
    } else if (map != nullptr && introTimer_ < kIntroClosingAt && !introClosingPlayed_) {
        introClosingPlayed_ = true;
        map->playClosingAnimations();
    }
}

// Sets introDone_ first, which stops further calls from update. The room panel is made here if the
// map's opening did not get to its end, so there is one to add in either case.
void TeamDraftPopup::endIntro(const TeamRoomState& room) {
    introDone_ = true;
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->closePopupOfKind(IntroMapPopup::kKind);
    }
    setChildVisible("sort_btn", sortShown_);
    if (roomPanel_ == nullptr) {
        roomPanel_ = std::make_unique<RoomPanel>(room.getRoomInfo().mapRow);
    }
    if (MovieClip* clip = getClip()) {
        clip->addChild(roomPanel_.get());
    }
    // The draft parts: the member cards, then the card list, fade in after the first wait.
    const TeamRoomMember* own = room.ownMember();
    const bool leader = own != nullptr && own->seat == 0;
    // Made transparent at once, since the fades that bring them back start only after the wait.
    for (auto& card : memberCards_) {
        card->setAlpha(0.0f);
    }
    if (list_ != nullptr) {
        list_->setAlpha(0.0f);
    }
    // A step without duration serves as the wait; the fades are chained to it, cards first and
    // then the list, so the wait chosen for the member in seat 0 delays both.
    introActions_.add(leader ? kLeaderIntroWait : kIntroWait, 0.0f, [this, leader](float) {
        if (leader) {
            setChildVisible("leader_mark", true); // the leader's extra step
        }
    });
    introActions_.addAfterLast(0.0f, kIntroFirstFade, [this](float progress) {
        for (auto& card : memberCards_) {
            card->setAlpha(progress);
        }
    });
    introActions_.addAfterLast(0.0f, kIntroSecondFade, [this](float progress) {
        if (list_ != nullptr) {
            list_->setAlpha(progress);
        }
    });
}

bool TeamDraftPopup::onTouchEnd(const TouchEvent& event) {
    refreshHomeScreen();
    return Popup::onTouchEnd(event);
}

void TeamDraftPopup::togglePickView() {
    pickView_ = !pickView_;
    for (const char* name : {"pick_view_btn", "pick_view_btn2"}) {
        if (Button* button = findButton(String(name))) {
            // The label names the view that the next press leads to, not the one on show.
            button->setText(pickView_ ? draftText("TID_DRAFT_SHOW_BANS", "Bans") : draftText("TID_DRAFT_SHOW_PICKS", "Picks"));
        }
    }
    refreshCards(nullptr);
}

void TeamDraftPopup::cycleSortMode() {
    // Modes 0 and 1 alternate. Other stored numbers find their way back: -2 goes to -1, then 0,
    // then 1, while 5 goes to 0.
    sortMode_ = sortMode_ < 0 ? sortMode_ + 1 : (sortMode_ == 0 ? 1 : 0);
    const String label = sortMode_ == 0   ? draftText("TID_DRAFT_SORT_0", "Rarity")
                         : sortMode_ == 1 ? draftText("TID_DRAFT_SORT_1", "Rarity down")
                                          : String();
    setFieldText("sort_label", label);
    setSavedSortMode(sortMode_);
    sortCards(false);
}

// Each of the first two suggestions for the player has a pair of arrows, and one of the pair shows
// when the suggested card is scrolled out of view. While the player himself is choosing for a
// teammate the list stays empty, which hides all four.
void TeamDraftPopup::updateSuggestionArrows() {
    static const char* const kArrows[2][2] = {{"arrow_left_1", "arrow_right_1"}, {"arrow_left_2", "arrow_right_2"}};
    const TeamRoomState* room = draftRoom();
    std::vector<TeamRoomState::Suggestion> suggestions;
    if (room != nullptr && room->getSuggestionTarget() == 0) {
        suggestions = room->suggestionsFor(TeamRoomState::packId(room->getOwnId()));
    }
    for (size_t i = 0; i < 2; ++i) {
        bool left = false, right = false;
        if (i < suggestions.size() && list_ != nullptr) {
            for (const auto& card : cards_) {
                if (card->row() != nullptr && card->row()->getGlobalId() == suggestions[i].characterId) {
                    // The card's place within the view: with the list scrolled by 200, a card at
                    // 150 comes to -50 and shows the left arrow. A card whose middle is inside the
                    // view shows neither.
                    const float centre = card->getX() - list_->getNegatedX();
                    left = centre < 0.0f;
                    right = centre > team_draft::kListWidth;
                    break;
                }
            }
        }
        setChildVisible(kArrows[i][0], left);
        setChildVisible(kArrows[i][1], right);
    }
}

void TeamDraftPopup::showMap(const GameData* row) {
    setFieldText("map_name", row != nullptr ? row->getNameString() : String());
    // Keys count rows from 0 and the fallback from 1: row 2 asks for TID_ARENA_2 and falls back to
    // "Arena 3".
    setFieldText("map_info", row != nullptr ? draftText(String::format("TID_ARENA_%d", row->getRowIndex()).c_str(),
                                                      String::format("Arena %d", row->getRowIndex() + 1).c_str())
                                            : String());
}

void TeamDraftPopup::showSelectionHint(int64_t memberId) {
    setChildVisible("selection_hint", memberId != 0);
    if (memberId != 0) {
        setFieldText("hint_text", draftText("TID_DRAFT_SUGGEST_HINT", "Choose a character to suggest"));
    }
}

void TeamDraftPopup::onButtonPressed(Button& button) {
    refreshHomeScreen();
    TeamRoomState* room = draftRoom();
    if (room == nullptr || !room->hasRoom()) {
        return;
    }
    // Tested before the names, because a card bears its character's name, which says nothing about
    // what the press means.
    if (auto* card = dynamic_cast<TeamDraftCard*>(&button)) {
        pressCard(*card);
        return;
    }
    const String& name = button.getName();
    if (name == String("pick_view_btn") || name == String("pick_view_btn2")) {
        togglePickView();
    } else if (name == String("sort_btn")) {
        cycleSortMode();
    } else if (name.startsWith(String("arrow_"))) {
        // Same numbering as in updateSuggestionArrows: names ending in 2 belong to the second
        // suggestion. The suggestions are fetched anew, so the index is checked against the list
        // as it is now.
        const size_t index = name.endsWith(String("2")) ? 1 : 0;
        const auto suggestions = room->suggestionsFor(TeamRoomState::packId(room->getOwnId()));
        if (index < suggestions.size() && list_ != nullptr) {
            for (const auto& card : cards_) {
                if (card->row() != nullptr && card->row()->getGlobalId() == suggestions[index].characterId) {
                    // Brings the card to the middle of the view, but not past the start: a card
                    // nearer than half a view to the beginning scrolls to 0.
                    const float target = std::max(0.0f, card->getX() - team_draft::kListWidth * 0.5f);
                    list_->scrollTo(target, 0.0f);
                    break;
                }
            }
        }
    } else if (name == String("map_btn")) {
        showMap(room->getRoomInfo().mapRow);
    }
}

// pressDraftCard decides what a press means in the present state; the code below carries that out.
// The message comes first, then the request to the room, then the look of this card and, last, the
// other cards, which are drawn from the room as the request has left it.
void TeamDraftPopup::pressCard(TeamDraftCard& card) {
    TeamRoomState* room = draftRoom();
    if (room == nullptr) {
        return;
    }
    const DraftCardPress press = pressDraftCard(*room, card.row(), card.cardState(), pickView_);
    switch (press.text) {
    case DraftCardPress::kAlreadyBanned:
        showText(draftText("TID_DRAFT_ALREADY_BANNED", "Already banned"));
        break;
    case DraftCardPress::kAlreadyChosen:
        showText(draftText("TID_DRAFT_ALREADY_CHOSEN", "Already chosen"));
        break;
    case DraftCardPress::kSuggestionSent:
        showText(draftText("TID_DRAFT_SUGGESTION_SENT", "Suggestion sent"));
        break;
    default:
        break;
    }
    bool applied = true;
    if (press.confirm) {
        // A refused pick leaves the card's state alone, although its message and the refresh of
        // the others still follow.
        applied = room->confirmPick(card.row());
    } else if (press.preview) {
        room->selectCharacter(card.row());
    }
    if (applied && press.newState >= 0) {
        // An own locked card gets the flag and so stops taking presses; level and stats show only
        // if the player can still pick after the request.
        card.setState(press.newState, room->canPick(), press.newState == DraftCardState::kOwnLocked);
    }
    if (press.togglePickView) {
        togglePickView();
    }
    if (press.refreshOtherCards) {
        // This card is left out so that the state set above stays; togglePickView, if it was
        // called, has renewed it along with the rest.
        refreshCards(&card);
    }
}

// ---- the loadout popup ----

namespace {

LoadoutViewMaker& loadoutViewMaker() {
    // Created at first use, so it exists whenever setLoadoutViewMaker runs, even during start-up.
    // A popup reads it in its constructor; setting another maker later does not change popups
    // already open.
    static LoadoutViewMaker maker;
    return maker;
}

constexpr int32_t kHintParamA = 5;
constexpr int32_t kHintParamB = 4;

} // namespace

void setLoadoutViewMaker(LoadoutViewMaker maker) { loadoutViewMaker() = std::move(maker); }

// Fills the texts, makes the three buttons and asks the view maker for the character's icon and
// the two gear cards; either maker may be unset, which leaves those views null. It ends with
// setCountdown(-1), so the countdown stays hidden until the draft popup passes on a number.
LoadoutPopup::LoadoutPopup(int variant, const GameData* character, const HomeModelItem* entry, const GameData* item,
                           const GameData* gear0, const GameData* gear1)
    : Popup(team_draft::kLoadoutPopupKind), variant_(variant), character_(character), entry_(entry), item_(item),
      gears_{gear0, gear1} {
    registerTeamDraftParts();
    setClip(instantiatePanelPart(String(team_draft::kClipFile), String(team_draft::kLoadoutExport)));
    if (MovieClip* clip = getClip()) {
        float width = 0, height = 0;
        PopupManager::usableScreen(width, height);
        clip->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
        setUpDraftFields(*clip);
        showRows();
        if (TextField* field = findDraftField(clip, "loadout_entry")) {
            field->setText(entry_ != nullptr && entry_->text != nullptr ? *entry_->text : String());
        }
        hintTargets_[0] = addButtonWithId("item_btn", kItemButtonId);
        hintTargets_[1] = addButtonWithId("gear_1_btn", kGearButtonIds[0]);
        addButtonWithId("gear_2_btn", kGearButtonIds[1]);
        const LoadoutViewMaker& maker = loadoutViewMaker();
        if (maker.icon) {
            iconView_ = maker.icon(*clip, character_);
        }
        for (int k = 0; k < 2 && maker.card; ++k) {
            cardViews_[static_cast<size_t>(k)] = maker.card(*clip, k, gears_[static_cast<size_t>(k)]);
        }
        DisplayObject* bar = clip->findDescendantByName(String("countdown_clip"));
        if (bar != nullptr && bar->isMovieClip()) {
            countdownClip_ = static_cast<MovieClip*>(bar);
            countdownClip_->gotoAndStop(0);
        }
    }
    setSize(400.0f, 240.0f);
    setCountdown(-1);
}

// Builds the popup for a gear choice: the given slot shows the new gear, the other what the home
// has selected for it. For slot 1 that is the selected row of slot 0 and then the gear. Missing
// home data leaves the entry and the other slot empty, and no item is shown.
std::unique_ptr<LoadoutPopup> LoadoutPopup::forSelection(const HomeMode& home, const GameData* character,
                                                        const GameData* gear, int32_t slot, bool hintsEnabled) {
    const HomeContext* context = home.context();
    const PlayerState* player = home.player();
    const HomeModelItem* entry =
        context != nullptr && player != nullptr ? context->findEntryForRow(*player, character) : nullptr;
    std::array<const GameData*, 2> gears{};
    for (int32_t k = 0; k < 2; ++k) {
        gears[static_cast<size_t>(k)] =
            k == slot ? gear : (context != nullptr ? context->findSelectedForRow(character, k) : nullptr);
    }
    auto popup = std::make_unique<LoadoutPopup>(20, character, entry, nullptr, gears[0], gears[1]);
    popup->setHintsEnabled(hintsEnabled);
    return popup;
}

void LoadoutPopup::setHintsEnabled(bool enabled) {
    hintsEnabled_ = enabled;
    // Turning hints on asks for a new one at the next update; turning them off does not withdraw a
    // request already made, which refreshHint then ignores.
    hintPending_ = hintPending_ || enabled;
}

void LoadoutPopup::setHintMode(uint8_t mode) {
    hintMode_ = mode;
    hintPending_ = true;
}

void LoadoutPopup::update(float dt) {
    Popup::update(dt);
    if (iconView_ != nullptr) {
        iconView_->update(dt);
    }
    for (const auto& card : cardViews_) {
        if (card != nullptr) {
            card->update(dt);
        }
    }
    // Worked out once per request and not each frame. Waiting for update lets the hint mode and
    // the switch be set in any order after construction.
    if (hintPending_) {
        refreshHint();
        hintPending_ = false;
    }
}

// Shows at most one hint. Each of the two conditions needs a level that unlocks the param while
// the character holds nothing of it, and the first wins over the second. hintMode_ then chooses
// between a text with the character's name at the hint place and one tied to a button: the first
// condition uses the button unless the mode is 0, the second unless it is 1.
void LoadoutPopup::refreshHint() {
    if (!hintsEnabled_) {
        return;
    }
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    bool a = false;
    bool b = false;
    if (player != nullptr && character_ != nullptr) {
        const IndexedValueTable& tiers = home->logic().getTierTable();
        const int32_t level = player->getLevel(character_);
        a = player->sumTable23Values(kHintParamA, character_) == 0 && level >= tiers.itemUnlockLevel(kHintParamA);
        b = player->sumTable23Values(kHintParamB, character_) == 0 && level >= tiers.itemUnlockLevel(kHintParamB);
    }
    // Cleared before the early return, so a hint whose reason has gone disappears.
    hint_ = PopupHint();
    if (!a && !b) {
        return;
    }
    MovieClip* clip = getClip();
    DisplayObject* place = clip != nullptr ? clip->findDescendantByName(String(kHintPlace)) : nullptr;
    const auto named = [&](const char* key, const char* fallback) {
        hint_.target = place;
        hint_.text = localizedTextOr(key, fallback).replace(String(kHintNameMark), rowDisplayName(character_));
        hint_.anchored = false;
    };
    const auto button = [&](int i, const char* key) {
        hint_.target = hintTargets_[static_cast<size_t>(i)];
        hint_.text = localizedTextOr(key, key);
        hint_.anchored = true;
    };
    if (a) {
        if (hintMode_ != 0) {
            button(0, kHintKeyA);
        } else {
            named(kHintTemplateA, "{0} can wear a new item");
        }
    } else if (hintMode_ == 1) {
        named(kHintTemplateB, "{0} can take new gear");
    } else {
        button(1, kHintKeyB);
    }
    hint_.shown = hint_.target != nullptr;
}

void LoadoutPopup::showRows() {
    MovieClip* clip = getClip();
    const auto show = [&](const char* name, const GameData* row) {
        if (TextField* field = findDraftField(clip, name)) {
            field->setText(row != nullptr ? row->getName() : String());
        }
    };
    show("loadout_character", character_);
    show("loadout_item", item_);
    show("loadout_gear_1", gears_[0]);
    show("loadout_gear_2", gears_[1]);
}

// Steps to the next item that the player owns for this character, in table order and of the same
// param as the one shown, or param 4 when none is. False means that nothing changed, because data
// is missing or there is no other item to change to.
bool LoadoutPopup::changeItem() {
    TeamRoomState* room = draftRoom();
    const PlayerState* player = room != nullptr ? draftRoomPlayer(*room) : nullptr;
    const DataTable* table = DataTables::getTable(23);
    if (player == nullptr || room->ownMember() == nullptr || character_ == nullptr || table == nullptr) {
        return false;
    }
    const auto* shown = dynamic_cast<const Table23Data*>(item_);
    const int32_t param = shown != nullptr ? shown->getParam() : 4;
    std::vector<const GameData*> owned;
    int at = -1;
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* entry = rowCast<Table23Data>(table->rowAt(i));
        if (entry == nullptr || entry->getParam() != param || entry->getReferencedRow().get() != character_ ||
            !player->isItemOwnedState(entry)) {
            continue;
        }
        if (entry == item_) {
            at = static_cast<int>(owned.size());
        }
        owned.push_back(entry);
    }
    // at is -1 if the shown item is not in the list, which leads to the first one. With three
    // items and the last one shown, (2 + 1) % 3 goes back to 0; with a single one, next is the
    // item itself.
    const GameData* next = owned.empty() ? nullptr : owned[static_cast<size_t>(at + 1) % owned.size()];
    if (next == nullptr || next == item_) {
        return false;
    }
    item_ = next;
    room->sendLoadout(next);
    showRows();
    return true;
}

// Like changeItem, but steps through the character's row group, for slot 0 or 1 alone; other slots
// are refused before they can index gears_.
bool LoadoutPopup::changeGear(int slot) {
    TeamRoomState* room = draftRoom();
    const HomeLogic* logic = room != nullptr ? room->getHomeLogic() : nullptr;
    HomeContext* context = logic != nullptr ? logic->getHomeContext() : nullptr;
    if (context == nullptr || room->ownMember() == nullptr || character_ == nullptr || (slot != 0 && slot != 1)) {
        return false;
    }
    const RowGroup* group = context->findRowGroup(character_, false);
    if (group == nullptr || group->rows.empty()) {
        return false;
    }
    // A reference into gears_, so the assignment below changes what showRows displays.
    const GameData*& shown = gears_[static_cast<size_t>(slot)];
    const auto found = std::find(group->rows.begin(), group->rows.end(), shown);
    // One past the shown gear, or 0 if the group does not hold it; the remainder in the next line
    // wraps the end round, so in a group of two the second is followed by the first.
    const size_t at = found == group->rows.end() ? 0 : static_cast<size_t>(found - group->rows.begin()) + 1;
    const GameData* next = group->rows[at % group->rows.size()];
    if (next == nullptr || next == shown) {
        return false;
    }
    shown = next;
    room->sendLoadoutSlots(false, 1, next, slot); // a choice of the group: held
    showRows();
    return true;
}

void LoadoutPopup::onActionButton(Button*, int id) {
    if (id == kItemButtonId) {
        changeItem();
    } else if (id == kGearButtonIds[0] || id == kGearButtonIds[1]) {
        changeGear(id == kGearButtonIds[0] ? 0 : 1);
    }
}

// A negative number hides the countdown and empties its text; the bar keeps its frame, as it is
// hidden with the rest.
void LoadoutPopup::setCountdown(int32_t seconds) {
    countdownSeconds_ = seconds;
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    if (DisplayObject* content = clip->findDescendantByName(String("content"))) {
        content->setVisible(seconds >= 0);
    }
    if (TextField* number = findDraftField(clip, "countdown_text")) {
        number->setText(seconds >= 0 ? String::format("%d", seconds) : String());
    }
    if (countdownClip_ != nullptr && seconds >= 0) {
        // The frame equals the seconds left, held at the last frame: longer times show a full bar,
        // which begins to shrink below kCountdownFrames - 1.
        countdownClip_->gotoAndStop(std::min(seconds, kCountdownFrames - 1));
    }
}

String LoadoutPopup::fieldText(const char* name) const {
    const TextField* field = findDraftField(getClip(), name);
    return field != nullptr ? field->getText() : String();
}

// Starts in the searching state: title, a hidden reveal bar and the first of the waiting items in
// the map's place. showRoomMap with found set turns it to the found state later. The screen is
// kept from sleeping for as long as the popup lives, and the destructor undoes that.
RoomFoundPopup::RoomFoundPopup(int32_t roomMode) : Popup(team_draft::kRoomFoundPopupKind), roomMode_(roomMode) {
    registerTeamDraftParts();
    setClip(instantiatePanelPart(String(team_draft::kClipFile), String(team_draft::kRoomFoundExport)));
    if (MovieClip* clip = getClip()) {
        float width = 0, height = 0;
        PopupManager::usableScreen(width, height);
        clip->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
        setUpDraftFields(*clip);
        if (TextField* title = findDraftField(clip, "found_title")) {
            title->setText(draftText("TID_ROOM_SEARCHING", "Looking for a room"));
        }
        DisplayObject* reveal = clip->findDescendantByName(String("reveal"));
        if (reveal != nullptr && reveal->isMovieClip()) {
            reveal_ = static_cast<MovieClip*>(reveal);
            reveal_->gotoAndStop(0);
            reveal_->setVisible(false);
        }
        if (clip->getChildByName("cancel_btn") != nullptr) {
            cancel_ = addButtonWithId("cancel_btn", kCancelButtonId);
        }
    }
    setSize(440.0f, 200.0f);
    items_ = waitingItems();
    updateButton();
    if (!items_.empty()) {
        showItem(items_[0], false);
    }
    setIdleTimerDisabled(true);
}

RoomFoundPopup::~RoomFoundPopup() {
    // The clip holds a plain pointer to the view, which is taken out before the view is freed.
    if (mapView_ != nullptr) {
        mapView_->removeFromParent();
    }
    setIdleTimerDisabled(false);
}

std::vector<const GameData*> RoomFoundPopup::waitingItems() {
    std::vector<const GameData*> items;
    const DataTable* table = DataTables::getTable(kWaitingItemTable);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = rowCast<Table59Data>(table->rowAt(i));
        // Rows that are not flagged or have no linked row are left out. Without the table the list
        // is empty, which turns the carousel off.
        if (row != nullptr && row->getFlag1() && row->linkedTable15Row.get() != nullptr) {
            items.push_back(row->linkedTable15Row.get());
        }
    }
    return items;
}

void RoomFoundPopup::showItem(const GameData* row, bool stop) {
    itemTimer_ = 0.0f;
    showRoomMap(row, stop);
}

void RoomFoundPopup::shuffleItems(std::vector<const GameData*>& items) {
    BattleRandom random(0);
    // A Fisher-Yates shuffle from the end: three items swap at index 2, then at 1, and stop. Lists
    // of none or one are left alone. The generator starts from the same seed each time but works
    // on the order left by the last pass, so the order can still differ from pass to pass.
    for (size_t i = items.size(); i-- > 1;) {
        const auto j = static_cast<size_t>(random.next(static_cast<int32_t>(i + 1)));
        std::swap(items[i], items[j]);
    }
}

bool RoomFoundPopup::raiseState(int32_t state) {
    // States only move up here; an equal or lower one is ignored and the caller is told so.
    if (state <= progressState_) {
        return false;
    }
    progressState_ = state;
    updateButton();
    return true;
}

void RoomFoundPopup::updateButton() {
    // Cancelling is open in state 1 alone and while the first limit is below the second: 2 of 6
    // allows it, 6 of 6 does not. requestCancel moves to state 2, which ends it.
    cancelUsable_ = progressState_ == 1 && limits_[0] < limits_[1];
    if (cancel_ != nullptr) {
        cancel_->setEnabled(cancelUsable_);
        cancel_->setDimmed(!cancelUsable_);
    }
}

void RoomFoundPopup::requestCancel() {
    if (progressState_ > 1) {
        return;
    }
    // The state is raised before the message goes out, so a second press sends nothing.
    progressState_ = 2;
    updateButton();
    sendCatalogueMessage(kCancelType);
    ++cancelsSent_;
}

void RoomFoundPopup::onActionButton(Button* button, int id) {
    if (button != nullptr && button == cancel_ && id == kCancelButtonId) {
        requestCancel();
    }
}

float RoomFoundPopup::smallViewAlpha() const {
    if (!found_) {
        return 1.0f;
    }
    // The fade counts from itemTimer_ and follows 0.4 - t * t: full strength at 0 s, 0.6 at 0.4 s,
    // and nothing from about 0.63 s on.
    return std::max(0.4f - itemTimer_ * itemTimer_, 0.0f) / 0.4f;
}

TextField* RoomFoundPopup::field(const char* name) const { return findDraftField(getClip(), name); }

void RoomFoundPopup::applyProgress(int32_t count, int32_t firstLimit, int32_t secondLimit, bool on) {
    if (progressState_ <= 0) {
        progressState_ = 1;
        lastPartMarked_ = limits_[0] < limits_[1];
        MovieClip* clip = getClip();
        const int children = clip != nullptr ? clip->getChildCountShort() : 0;
        if (DisplayObject* last = children > 0 ? clip->getChildAt(children - 1) : nullptr) {
            last->setVisible(lastPartMarked_);
        }
    }
    // A negative count leaves the numbers as they are, so a call can start the progress without
    // giving one. Otherwise the count is stored one higher: 4 becomes 5.
    if (count >= 0) {
        progressOn_ = on;
        progressCount_ = static_cast<float>(count) + 1.0f;
        limits_[0] = firstLimit;
        limits_[1] = secondLimit;
    }
    updateButton();
}

// Shows an arena, either as one of the waiting items or, with found set, as the room's own. The
// second case starts the reveal: from then on elapsed_ runs and update no longer changes the item.
void RoomFoundPopup::showRoomMap(const GameData* row, bool found) {
    mapRow_ = row;
    // The map view gives way to the row's: the view the maker builds in the place of the "found_map"
    // part, else the map's name there.
    if (mapView_ != nullptr) {
        mapView_->removeFromParent();
        mapView_.reset();
    }
    MovieClip* clip = getClip();
    TextField* place = field("found_map");
    // Four things are needed for a view. If the maker is missing or returns null, the name is
    // written into the text instead; with a view the text is emptied so that the two do not
    // overlap.
    if (RoomMapViewMaker maker = roomMapViewMaker(); maker != nullptr && clip != nullptr && row != nullptr && place != nullptr) {
        float left = 0.0f, top = 0.0f;
        const float width = place->getBoxWidth(left);
        const float height = place->getBoxHeight(top);
        mapView_ = maker(row, width, height);
        if (mapView_ != nullptr) {
            mapView_->setPosition(place->getX() + left, place->getY() + top); // the part's box
            clip->addChild(mapView_.get());
        }
    }
    if (clip != nullptr && row != nullptr && mapView_ == nullptr) {
        setTextFromRow(*clip, row, "found_map");
    } else if (place != nullptr) {
        place->setText(String());
    }
    if (!found) {
        return;
    }
    found_ = true;
    elapsed_ = 0.0f;
    draftPlaySound(kFoundSound);
    float clipSeconds = 0.0f;
    if (reveal_ != nullptr) {
        reveal_->setVisible(true);
        reveal_->playRangeOnce(0, reveal_->getFrameCount() - 1);
        // The clip is taken to run at 24 frames per second: its 12 frames last 0.5 s, to which
        // kRevealExtraSeconds is added. Without the clip just the extra time counts.
        clipSeconds = static_cast<float>(reveal_->getFrameCount()) / 24.0f;
    }
    revealSeconds_ = clipSeconds + kRevealExtraSeconds;
    if (TextField* title = field("found_title")) {
        title->setText(draftText("TID_ROOM_FOUND", "Room found!"));
    }
}

bool RoomFoundPopup::isReadyForDraft() const {
    if (!found_) {
        return false;
    }
    // Either the bar has reached its last frame or the time is up; the second covers a clip that
    // is missing or has one frame. elapsed_ above 0 asks for at least one update after the reveal
    // began.
    const bool clipAtEnd = reveal_ != nullptr && reveal_->getFrameCount() > 1 &&
                           reveal_->getCurrentFrame() == reveal_->getFrameCount() - 1 && elapsed_ > 0.0f;
    return clipAtEnd || elapsed_ > revealSeconds_;
}

void RoomFoundPopup::update(float dt) {
    Popup::update(dt);
    // NaN or infinity would stay in the timers for good, so such a step is dropped, along with
    // steps of zero or less.
    if (!std::isfinite(dt) || dt <= 0.0f) {
        return;
    }
    if (found_) {
        elapsed_ += dt;
    }
    itemTimer_ += dt;
    // The carousel: the next item once the shown one had its time; after the last, the list again
    // reshuffled (the same permutation every time).
    if (!found_ && !items_.empty() && itemTimer_ >= kItemSeconds) {
        // The index moves first: with three items, after 2 it becomes 3, goes back to 0, and the
        // list is shuffled before its first item is shown.
        if (++itemIndex_ >= static_cast<int>(items_.size())) {
            itemIndex_ = 0;
            shuffleItems(items_);
        }
        showItem(items_[static_cast<size_t>(itemIndex_)], false);
    }
    const int32_t n = limits_[0];
    const int32_t m = limits_[1];
    TextField* counts = field("found_counts");
    // Without a second limit there is nothing to count, so the count text is left alone and the
    // cancel button is made visible.
    if (m < 1) {
        if (cancel_ != nullptr) {
            cancel_->setVisible(true);
        }
    } else {
        if (counts != nullptr) {
            counts->setText(draftText("TID_ROOM_WAIT_COUNTS", "<N> / <M>")
                                .replace(String("<N>"), String::format("%d", n))
                                .replace(String("<M>"), String::format("%d", m)));
        }
        updateButton();
    }
}

// ---- the home's step ----

TeamDraftPopup* findTeamDraftPopup() {
    PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr ? queryPopupInterface<TeamDraftPopup>(popups->findPopupByType(team_draft::kDraftPopupKind))
                             : nullptr;
}

RoomFoundPopup* findRoomFoundPopup() {
    PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr ? queryPopupInterface<RoomFoundPopup>(popups->findPopupByType(team_draft::kRoomFoundPopupKind))
                             : nullptr;
}

// The home's step, meant to be repeated: each call looks at which popups exist and does what is
// due. A room without popups first gets a room-found popup, which reveals the arena; when that is
// ready, it closes and the draft popup follows. Once the draft exists there is nothing more to do
// until the room ends. A room-found popup that cannot be shown yet is tried again on the next
// call.
void updateTeamRoomPopups() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    registerDraftKinds();
    auto* found = findRoomFoundPopup();
    TeamDraftPopup* draft = findTeamDraftPopup();
    const TeamRoomState* room = draftRoom();
    if (room == nullptr || !room->hasRoom()) {
        // The room ended: its popups go (a room-found popup still searching stays).
        if (draft != nullptr && !draft->isClosing()) {
            draft->close();
        }
        if (found != nullptr && found->isFound() && !found->isClosing()) {
            found->close();
        }
        return;
    }
    if (draft != nullptr) {
        return;
    }
    if (found == nullptr) {
        // A room that arrived without a search on screen still reveals its arena first.
        if (!popups->showPopup(std::make_unique<RoomFoundPopup>(room->getRoomInfo().kind), false, false, true)) {
            return;
        }
        // The popup was handed over to the manager, so it is looked up again instead of being kept
        // as a pointer.
        found = findRoomFoundPopup();
        if (found == nullptr) {
            return;
        }
    }
    if (!found->isFound()) {
        found->showRoomMap(room->getRoomInfo().mapRow, true);
        tellTeamRoomLog(String::format("room-found popup revealing the arena (%.1f s)", found->revealSeconds()));
    }
    if (found->isReadyForDraft() && !found->isClosing()) {
        // Read before close, after which the popup is no longer used.
        const int32_t mode = found->roomMode();
        found->close();
        if (popups->showPopup(TeamDraftPopup::create(mode), false, false, true)) {
            if (TeamDraftPopup* shown = findTeamDraftPopup()) {
                int usable = 0;
                for (const auto& card : shown->cards()) {
                    usable += card->cardState() != 0 ? 1 : 0;
                }
                tellTeamRoomLog(String::format("draft popup shown: %d cards, %d usable, phase %d",
                                               static_cast<int>(shown->cards().size()), usable, room->getPhase()));
            }
        }
    }
}

} // namespace ql
