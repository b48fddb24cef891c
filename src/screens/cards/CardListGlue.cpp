/*
 * Gathers small helpers for the card lists: stored flags, a rotation, numbered slots in a clip,
 * hover and group checks, row texts and button wiring. They are mostly independent of each other
 * and keep their state in the objects passed in. Many accept missing input and answer with null,
 * 0, false or an empty text, so callers must know which answer also means "nothing there".
 */
#include "screens/cards/CardListGlue.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "app/GroupState.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/CsvRow.h"
#include "data/KeychainFlags.h"
#include "data/rows/Table01Data.h"
#include "home/HomeSettings.h"
#include "home/ProfileRecords.h"
#include "screens/cards/CardListPanel.h"
#include "screens/cards/CardListUtilities.h"
#include "screens/home/TimedSlotsPopup.h"
#include "screens/rewards/ItemIconView.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/TextField.h"

namespace ql {

// An index that is absent or out of range is refused before it reaches the name table. The entry's
// text is read as a decimal number: "1" gives true, while "0", an empty text or one without
// leading digits gives false.
bool readKeychainFlag(std::optional<int> loadingIndex) {
    constexpr int kNames = static_cast<int>(std::size(card_glue::kFlagNames));
    if (!loadingIndex || *loadingIndex < 0 || *loadingIndex >= kNames) {
        return false;
    }
    const String name = String(card_glue::kFlagPrefix) + card_glue::kFlagNames[*loadingIndex];
    if (!keychainHasItem(name)) {
        return false;
    }
    const String text = readKeychainEntry(name);
    return std::strtol(text.c_str(), nullptr, 10) != 0;
}

// Half angles go into the product qz * qy * qx, so the order of the axes matters and swapping
// terms changes the rotation. For (0, 0, 90) the half angle is 45 degrees, giving z and w of about
// 0.707 and x and y of 0.
Quaternion quaternionFromEulerDegrees(float x, float y, float z) {
    const float hx = x * card_glue::kDegreesToRadians * 0.5f;
    const float hy = y * card_glue::kDegreesToRadians * 0.5f;
    const float hz = z * card_glue::kDegreesToRadians * 0.5f;
    const float sx = std::sin(hx);
    const float cx = std::cos(hx);
    const float sy = std::sin(hy);
    const float cy = std::cos(hy);
    const float sz = std::sin(hz);
    const float cz = std::cos(hz);
    Quaternion q;
    q.x = sx * cy * cz - cx * sy * sz;
    q.y = cx * sy * cz + sx * cy * sz;
    q.z = cx * cy * sz - sx * sy * cz;
    q.w = cx * cy * cz + sx * sy * sz;
    return q;
}

DisplayObject* findNumberedSlot(MovieClip& owner, int n) {
    const String name = String::format(card_glue::kSlotFormat, n);
    DisplayObject* slot = owner.getChildByName(name.c_str());
    if (slot == nullptr) {
        debugLog(String::format(card_glue::kMissingSlotFormat, name.c_str()));
    }
    return slot;
}

// A slot that is not a MovieClip is returned unfilled, so a non-null result does not prove that
// the texts were set. The value picks a localized text by key, empty when there is none.
DisplayObject* fillNumberedSlot(MovieClip& owner, int n, int value, const String& text) {
    DisplayObject* slot = findNumberedSlot(owner, n);
    auto* clip = dynamic_cast<MovieClip*>(slot);
    if (clip == nullptr) {
        return slot;
    }
    clip->setTextFieldText(card_glue::kSlotValueField,
                           localizedTextOr(String::format(card_glue::kSlotValueKeyFormat, value).c_str(), ""));
    clip->setTextFieldText(card_glue::kSlotTextField, text);
    return slot;
}

// Kind 0 wins whenever its count is positive; counts of 0 and 3 give kind 1. With both counts at 0
// the answer is 0 as well, so it does not prove that there is anything of that kind.
int firstPositiveKind(const std::function<int(int kind)>& countOf) {
    if (countOf(0) > 0) {
        return 0;
    }
    return countOf(1) > 0 ? 1 : 0;
}

// The edges count as inside: with a box from 10 to 50, x = 50 is over and 51 is not. The callback
// runs only on a change, and the new state is stored first so that the callback already sees it.
bool updateHoverState(HoverState& state, DisplayObject& widget, float stageX, float stageY) {
    const QuadRect box = widget.getStageBounds();
    const bool over = stageX >= box.left && stageX <= box.right && stageY >= box.top && stageY <= box.bottom;
    if (over != state.over) {
        state.over = over;
        if (state.onChange) {
            state.onChange(over);
        }
    }
    return over;
}

int getGroupRelation(const GroupMemberStatus* shownGroup, const GroupState& viewer, bool screenFlag) {
    if (shownGroup == nullptr) {
        return card_glue::kNoGroup;
    }
    // The screen flag matters only for the viewer's own group.
    if (shownGroup->id == viewer.getGroupId()) {
        return screenFlag ? card_glue::kSameGroupFlagged : card_glue::kSameGroup;
    }
    return card_glue::kOtherGroup;
}

// The result speaks for the popup alone; the collection is refreshed either way.
bool refreshAndNotifyKind27(CardListPanel& panel) {
    refreshCardCollection(panel);
    return refreshOpenPopupOfKind27();
}

DisplayObject* getBundleContentClip(MovieClip& cardClip, const RewardBundle& bundle) {
    if (bundle.isFeatured() || bundle.isMainOffer()) {
        return &cardClip;
    }
    // Other bundles have their content in a named child, which may be missing, so the result can
    // be null.
    return cardClip.getChildByName(card_glue::kBundleContent);
}

CallbackButton* createFlaggedButton(ScalableWidget& popup, const char* name, uint8_t flag) {
    auto* button = dynamic_cast<CallbackButton*>(popup.createCallbackButton(name, nullptr, 0));
    if (button != nullptr) {
        button->flag = flag;
        // The click is routed to the popup's own handler. The popup is captured by reference, so
        // it must outlive any click on the button.
        button->setOnClick([&popup, button] { popup.onButtonPressed(*button); });
    }
    return button;
}

int getTopPageId(const PagedPopup& popup) {
    const TabPage* page = popup.topPage();
    return page != nullptr ? page->getPageId() : 0;
}

namespace {

const String& rowText(const CsvRow* row, const char* column) {
    // A static text, so the reference returned for a null row stays valid after the call.
    static const String empty;
    return row != nullptr ? row->getStringByName(column) : empty;
}

} // namespace

const String& rowTitleText(const CsvRow* row) { return rowText(row, card_glue::kTitleColumn); }
const String& rowDescriptionText(const CsvRow* row) { return rowText(row, card_glue::kDescriptionColumn); }
const String& rowIconText(const CsvRow* row) { return rowText(row, card_glue::kIconColumn); }

String formatCount(int n) { return formatNumber(n, languageGroupsDigits()); }

// The function refers to the popup without keeping it alive, so it must not be called once the
// popup is gone.
std::function<void()> timedSlotsEventForwarder(TimedSlotsPopup& popup) {
    return [&popup] { popup.onLogicEvent(); };
}

void ItemViewsTicker::update(float dt) {
    for (ItemIconView* icon : icons_) {
        if (icon != nullptr) {
            icon->update(dt);
        }
    }
    for (RewardItemView* view : views_) {
        if (view != nullptr) {
            view->update(dt);
        }
    }
}

bool ItemViewsTicker::showsSingleItem() const { return bundle_ != nullptr && bundle_->isSingleType4(); }

// Not the opposite of showsSingleItem: a type 4 bundle with offer type 3 makes both true, with -1
// only the single one. Without a bundle both are false.
bool ItemViewsTicker::showsOtherBundle() const {
    return bundle_ != nullptr && (!bundle_->isSingleType4() || bundle_->offerType() != -1);
}

} // namespace ql
