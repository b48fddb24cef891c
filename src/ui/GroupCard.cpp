/*
 * Builds a card clip in memory when the caller brings none, then paints one group entry onto it.
 * The refresh is the centre: it asks the player object for two states, turns them into a button
 * look by a fixed rule order, and then sets the count, the badge and the backing. The entry and
 * the player are borrowed pointers, so both must stay alive while the card can still be refreshed.
 * Remembered text and badge values let a repeated refresh skip work that would change nothing. A
 * press of the action button goes out as a press of the card itself.
 */
#include "ui/GroupCard.h"

#include <algorithm>

#include "data/DataTables.h"
#include "data/GameData.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupParts.h"
#include "ui/ScreenTextHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The card: a backing of four looks, the nine type icons down its left side, the action button, the
// member count (frames 0 to 3 and a text), the badge part and its info line.
std::shared_ptr<ClipFile> makeGroupCardFile() {
    ClipFileWriter w;
    w.addShape(1, {{-110, -40, 110, 40, 226, 232, 244, 255}});
    w.addShape(2, {{-110, -40, 110, 40, 250, 226, 160, 255}});
    w.addShape(3, {{-110, -40, 110, 40, 180, 180, 190, 255}});
    w.addShape(4, {{-110, -40, 110, 40, 220, 200, 150, 255}});
    // Shapes, texts and timelines refer to each other by id, so each group keeps its own range:
    // for i = 8 the icon's shape is 18 and its timeline 28, just below the button's 30.
    for (uint16_t i = 0; i < 9; ++i) {
        const uint8_t shade = static_cast<uint8_t>(60 + i * 20);
        w.addShape(static_cast<uint16_t>(10 + i), {{-104, -34, -84, -14, shade, 90, 200, 255}});
        w.addTimeline(static_cast<uint16_t>(20 + i), {{static_cast<uint16_t>(10 + i), "face"}});
    }
    // The action button: an on and an off look, a text and a number.
    w.addShape(30, {{30, -14, 104, 14, 70, 170, 90, 255}});
    w.addShape(31, {{30, -14, 104, 14, 150, 150, 150, 255}});
    w.addTextField(32, String(), {34, -12, 84, 12});
    w.addTextField(33, String(), {86, -12, 102, 12});
    {
        std::vector<ClipFileFrame> frames(2);
        // The numbers in a frame are positions in the child list passed below, not ids: 0 is
        // on_face, 1 is off_face, 2 the text and 3 the number. Both frames therefore place the
        // same two text fields and differ only in the face.
        frames[0] = {{{0}, {2}, {3}}, String(group_card::kActionOnLabel)};
        frames[1] = {{{1}, {2}, {3}}, String(group_card::kActionOffLabel)};
        w.addTimelineFrames(34, {{30, "on_face"}, {31, "off_face"}, {32, group_card::kActionText}, {33, group_card::kActionNumber}},
                            frames);
    }
    // The member count: one to three marks, or frame 0 with the count text.
    w.addShape(40, {{-80, 18, -64, 34, 90, 90, 110, 255}});
    w.addShape(41, {{-60, 18, -44, 34, 90, 90, 110, 255}});
    w.addShape(42, {{-40, 18, -24, 34, 90, 90, 110, 255}});
    w.addTextField(43, String(), {-80, 16, -20, 36});
    {
        std::vector<ClipFileFrame> frames(4);
        // For frames 1 to 3 the frame number equals the number of marks placed, and refresh
        // depends on this when it passes the clamped member count straight on as a frame.
        frames[0] = {{{3}}, String()};
        frames[1] = {{{0}}, String()};
        frames[2] = {{{0}, {1}}, String()};
        frames[3] = {{{0}, {1}, {2}}, String()};
        w.addTimelineFrames(44, {{40, "mark_1"}, {41, "mark_2"}, {42, "mark_3"}, {43, group_card::kCountText}}, frames);
    }
    // The badge part (an empty clip the badge goes into) and its info line.
    w.addTimeline(45, {});
    w.addTextField(46, String(), {50, 18, 104, 36});
    w.addTimeline(47, {{46, group_card::kBadgeInfoText}});
    // The badges: two stored ones and a row icon.
    w.addShape(50, {{80, -38, 104, -18, 230, 180, 60, 255}});
    w.addTimeline(51, {{50, "face"}});
    w.addExport(group_card::kSpecialBadgeExport, 51);
    w.addShape(52, {{80, -38, 104, -18, 200, 60, 90, 255}});
    w.addTimeline(53, {{52, "face"}});
    w.addExport(group_card::kEventBadgeExport, 53);
    w.addShape(54, {{80, -38, 104, -18, 60, 140, 220, 255}});
    w.addTimeline(55, {{54, "face"}});
    w.addExport("badge_row", 55);
    // The card.
    std::vector<ClipFileChild> children = {{1, "look_open"}, {2, "look_open_lit"}, {3, "look_closed"}, {4, "look_closed_lit"}};
    for (uint16_t i = 0; i < 9; ++i) {
        children.push_back({static_cast<uint16_t>(20 + i), String(group_card::kIconNames[i])});
    }
    children.push_back({34, group_card::kActionButton});
    children.push_back({44, group_card::kCountClip});
    children.push_back({45, group_card::kBadge});
    children.push_back({47, group_card::kBadgeInfo});
    std::vector<ClipFileFrame> looks(4);
    for (int look = 0; look < 4; ++look) {
        looks[static_cast<size_t>(look)].placements.push_back({static_cast<int16_t>(look)});
        for (int16_t child = 4; child < static_cast<int16_t>(children.size()); ++child) {
            looks[static_cast<size_t>(look)].placements.push_back({child});
        }
        // Division and remainder split the look into closed and lit: look 2 gives [1][0],
        // "closed", which matches child 2, look_closed.
        looks[static_cast<size_t>(look)].label = String(group_card::kLookLabels[look / 2][look % 2]);
    }
    w.addTimelineFrames(60, children, looks);
    w.addExport(group_card::kExport, 60);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(group_card::kClipFile)));
}

// None falls out of the switch and gives an empty text.
String groupCardActionText(GroupCard::ActionText text) {
    switch (text) {
    case GroupCard::ActionText::Default: return popupPartsText("group.card.join", "Join");
    case GroupCard::ActionText::A: return popupPartsText("group.card.full", "Full");
    case GroupCard::ActionText::B: return popupPartsText("group.card.requested", "Requested");
    case GroupCard::ActionText::C: return popupPartsText("group.card.member", "Member");
    case GroupCard::ActionText::D: return popupPartsText("group.card.request", "Request");
    case GroupCard::ActionText::E: return popupPartsText("group.card.invite_only", "Invite only");
    case GroupCard::ActionText::F: return popupPartsText("group.card.starting", "Starting");
    case GroupCard::ActionText::None: break;
    }
    return String();
}

} // namespace

void registerGroupCardParts() {
    // The static is built on the first call only; later calls register the same file again instead
    // of building another.
    static const std::shared_ptr<ClipFile> file = makeGroupCardFile();
    registerBuiltInClipFile(String(group_card::kClipFile), file);
}

GroupCard::Action GroupCard::chooseAction(const GroupEntry& entry, int g, int e, bool recordAsksNumber) {
    using T = ActionText;
    // This test comes before any join state, so an open entry with its second value set shows F
    // even for g = 8.
    if (entry.secondValue && !entry.closed) {
        return {T::F, 1, false};
    }
    switch (g) {
    case 8: return {T::A, 0, false};
    case 7: return {T::B, 0, false};
    case 6: return {T::C, 0, false};
    default: break;
    }
    // From here on g matters only when e is 6: with g = 3 and e = 2 the result is the enabled
    // default text, while g = 3 and e = 6 gives the disabled E.
    if (e != 6) {
        return {T::Default, 1, true};
    }
    switch (g) {
    case 10:
    case 11: return {T::Default, 1, true};
    case 1: return {T::Default, recordAsksNumber ? 1 : 0, true};
    case 2: return {T::D, 0, true};
    case 3: return {T::E, 0, false};
    case 4:
    case 5:
    case 9: return {T::Default, 1, true};
    default: return {T::None, 0, false};
    }
}

int GroupCard::iconIndex(int type) {
    for (int i = 0; i < 8; ++i) {
        if (group_card::kOwnIconTypes[i] == type) {
            return i;
        }
    }
    // Types without an icon of their own are looked up as bits counted from type 2. Type 9 is bit
    // 7, which is set in 3971, so it gets the shared icon 8; type 6 is bit 4, which is clear, so
    // it gets none. The range check must come first, because shifting by a negative count or by 32
    // and more is undefined.
    const int bit = type - group_card::kSharedIconFirstType;
    if (bit >= 0 && bit < 32 && ((group_card::kSharedIconTypeBits >> bit) & 1u) != 0) {
        return 8;
    }
    return group_card::kNoIcon;
}

GroupCard::GroupCard(std::unique_ptr<MovieClip> clip, const IGroupCardPlayer* player) : player_(player) {
    reset();
    if (clip == nullptr) {
        // The built-in file has to be registered before a part of it can be instantiated by name.
        registerGroupCardParts();
        clip = instantiatePanelPart(String(group_card::kClipFile), String(group_card::kExport));
    }
    setup(std::move(clip));
    MovieClip* face = getOwnerClip();
    if (face == nullptr) {
        return;
    }
    DisplayObject* child = face->getChildByName(group_card::kActionButton);
    if (child != nullptr && face->isInstance(child)) {
        auto made = std::make_unique<GameButton>();
        GameButton* button = made.get();
        // The face takes over the new button and hands back the old child, which then becomes the
        // button's own content. The raw button pointer is used only after a child came back;
        // otherwise action_ stays null, and the other methods allow for that.
        std::unique_ptr<DisplayObject> shown = face->replaceChild(child, std::move(made));
        if (shown != nullptr) {
            // The old child now sits inside the button, so its own placement is cleared to keep it
            // from adding an offset there.
            shown->setMatrix(Matrix2x3());
            button->setup(std::move(shown));
            button->setListener(this);
            action_ = button;
        }
    }
}

// Defined here because the header only forward-declares MovieClip, and destroying badgeClip_ needs
// the complete type.
GroupCard::~GroupCard() = default;

// The player, the action button and an existing badge clip are left alone. With the remembered row
// back at -1, the next entry that has a badge row builds its badge anew.
void GroupCard::reset() {
    secondary_ = nullptr;
    entry_ = nullptr;
    badgeRowId_ = -1;
    badgeKind_ = 0;
    lastBadgeRowId_ = -1;
    highlightPair_[0] = highlightPair_[1] = true;
    status_ = String();
    lastStatus_ = String();
}

int GroupCard::countFrame() const {
    MovieClip* face = getOwnerClip();
    MovieClip* count = face != nullptr ? face->findMovieClip(group_card::kCountClip) : nullptr;
    return count != nullptr ? count->getCurrentFrame() : -1;
}

String GroupCard::countText() const {
    MovieClip* face = getOwnerClip();
    MovieClip* count = face != nullptr ? face->findMovieClip(group_card::kCountClip) : nullptr;
    const TextField* field = count != nullptr ? count->findTextField(group_card::kCountText) : nullptr;
    return field != nullptr ? field->getText() : String();
}

void GroupCard::showAction(const Action& action) {
    const String text = groupCardActionText(action.text);
    MovieClip* clip = action_ != nullptr ? action_->getOwnerClip() : nullptr;
    // The text is written and fitted to its box only when it changes. The status is stored before
    // the clip is checked, so statusText is right even for a card without an action button.
    if (!(text == lastStatus_)) {
        status_ = text;
        lastStatus_ = text;
        if (TextField* field = setClipFieldText(clip, group_card::kActionText, text)) {
            field->fitToBoxHeight(true);
            field->refit(false, false);
        }
    }
    if (clip == nullptr) {
        return;
    }
    clip->gotoAndStopAtLabel(action.enabled ? group_card::kActionOnLabel : group_card::kActionOffLabel);
    action_->setEnabled(action.enabled);
    if (action.enabled) {
        setClipFieldText(clip, group_card::kActionNumber, String::format("%d", action.number));
    }
}

// Relies on refresh having checked that both the face and the entry exist.
void GroupCard::showBadge() {
    MovieClip* face = getOwnerClip();
    const int rowId = entry_->badgeRowId;
    MovieClip* badge = face->findMovieClip(group_card::kBadge);
    MovieClip* info = face->findMovieClip(group_card::kBadgeInfo);
    if (rowId == -1) {
        face->setChildVisible(group_card::kBadge, false);
        face->setChildVisible(group_card::kBadgeInfo, false);
        // The badge clip is only hidden here, not destroyed. Forgetting the row makes the next
        // real row fail the comparison below, so its badge is made again.
        badgeRowId_ = -1;
        return;
    }
    face->setChildVisible(group_card::kBadge, true);
    face->setChildVisible(group_card::kBadgeInfo, true);
    if (rowId == badgeRowId_ && entry_->badgeKind == badgeKind_ && rowId == lastBadgeRowId_ && badgeClip_ != nullptr) {
        return; // the same row: the badge stays
    }
    const int kind = entry_->badgeKind;
    // The old clip must leave its parent before badgeClip_ is reassigned, since the assignment
    // destroys it.
    if (badgeClip_ != nullptr) {
        badgeClip_->removeFromParent();
    }
    if (kind == 14 || kind == 15 || kind == 18) {
        badgeClip_ = instantiatePanelPart(String(group_card::kClipFile),
                                          String(kind == 18 ? group_card::kEventBadgeExport : group_card::kSpecialBadgeExport));
    } else {
        // Any other kind shows the row's own icon clip: the clip file and export the row names.
        const GameData* row = DataTables::getRowByGlobalId(rowId);
        // Cleared first, so that a row that is missing or names no clip leaves the card without a
        // badge instead of with the previous one.
        badgeClip_.reset();
        if (row != nullptr && !row->getClipFileName().isEmpty() && !row->getClipExportName().isEmpty()) {
            badgeClip_ = instantiatePanelPart(row->getClipFileName(), row->getClipExportName());
        }
    }
    if (badgeClip_ != nullptr && badge != nullptr) {
        // The badge part only displays the clip; ownership stays with badgeClip_.
        badge->addChild(badgeClip_.get());
    }
    setClipFieldText(info, group_card::kBadgeInfoText, entry_->badgeText);
    badgeRowId_ = rowId;
    badgeKind_ = kind;
    lastBadgeRowId_ = rowId;
    ++badgeChanges_;
}

void GroupCard::refresh() {
    MovieClip* face = getOwnerClip();
    if (face == nullptr || entry_ == nullptr) {
        return;
    }
    // The type's icon, one at a time.
    const int icon = iconIndex(entry_->type);
    // When iconIndex returns kNoIcon, no i matches and all nine parts are hidden.
    for (int i = 0; i < 9; ++i) {
        face->setChildVisible(group_card::kIconNames[i], i == icon);
    }
    // Without a player both states are 0. As e is then not 6, the action becomes the enabled
    // default text with number 1, unless the second value rule of chooseAction applies.
    const int g = player_ != nullptr ? player_->joinState(*entry_) : 0;
    const int e = player_ != nullptr ? player_->ownState() : 0;
    showAction(chooseAction(*entry_, g, e, player_ != nullptr && player_->recordAsksNumber()));
    // The member count.
    if (MovieClip* count = face->findMovieClip(group_card::kCountClip)) {
        // Small groups show marks: a limit of 3 with 0 members still shows one mark, and a count
        // above 3 stops at frame 3. With a limit of 30 and 12 members, frame 0 shows "12/30".
        if (entry_->memberLimit < 4) {
            count->gotoAndStop(std::min(std::max(entry_->memberCount, 1), 3));
        } else {
            count->gotoAndStop(0);
            setClipFieldText(count, group_card::kCountText,
                               String(group_card::kCountFormat)
                                   .replace(String("%1"), String::format("%d", entry_->memberCount))
                                   .replace(String("%2"), String::format("%d", entry_->memberLimit)));
        }
    }
    showBadge();
    // The look.
    const bool lit = entry_->type == 1 && highlightPair_[0] && highlightPair_[1];
    face->gotoAndStopAtLabel(group_card::kLookLabels[entry_->closed ? 1 : 0][lit ? 1 : 0]);
}

void GroupCard::onButtonPressed(Button& button) {
    // The action button has no outcome of its own: pressing it reaches the same two listeners as
    // the card, which learn the card and not the button.
    if (&button == action_) {
        notifyListener();
    }
}

void GroupCard::notifyListener() {
    // The first listener must leave the card alive, because secondary_ is read from it after this
    // call.
    GameButton::notifyListener();
    if (secondary_ != nullptr) {
        secondary_->onGroupCardPressed(*this);
    }
}

} // namespace ql
