/*
 * Rebuilds a text list of the message manager's records every frame and sends list requests from
 * three buttons. Nothing from the list is held between frames: drawing and picking both read the
 * global manager at the moment they run, and a missing manager gives the empty text or an unsent
 * request. Time comes from one injectable clock in milliseconds, cut to whole seconds before the
 * static helpers use it, so those helpers depend only on their arguments.
 */
#include "screens/messages/EntryListPopup.h"

#include <chrono>

#include "core/StringBuilder.h"
#include "net/EventListMessage.h"
#include "net/MessageManager.h"
#include "screens/messages/MessagePopupParts.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace elp = entry_list_popup;

namespace {

int64_t systemMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// False means there was no manager or it did not take the message; the callers here ignore the
// result, so a press without a manager sends nothing.
bool send(MessagePtr message) {
    MessageManager* manager = MessageManager::global();
    return manager != nullptr && manager->sendMessage(std::move(message));
}

} // namespace

// An empty clock is replaced by the system one, so clock_ can be called without a check. The open
// state is set by hand because update does not run the base step that would otherwise advance it.
EntryListPopup::EntryListPopup(Clock clock)
    : Popup(elp::kKind, String(elp::kClipFile), String(elp::kExport), PanelLook()),
      clock_(clock ? std::move(clock) : Clock(systemMilliseconds)) {
    // The list is redrawn every frame in place of the panel's own step: it opens and closes at once.
    setAnimatesOpen(false);
    setAnimatesClose(false);
    setAnimationState(kOpen);
    MovieClip* clip = messagePopupClip(*this);
    if (clip == nullptr) {
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    if (MovieClip* own = getClip()) {
        own->setPosition(width * 0.5f, own->getY());
    }
    // The difference may be negative, which shrinks the background. At a usable height of 640 it
    // is 64: the background grows by 64 and moves by 32, while the hint moves by the full 64.
    const float extra = height - elp::kDesignHeight;
    if (DisplayObject* background = clip->getChildByName(elp::kListBackground)) {
        background->setHeight(background->getHeight() + extra);
        background->setY(background->getY() + extra * 0.5f);
    }
    if (Button* close = setupCloseButton()) {
        if (auto* game = dynamic_cast<GameButton*>(close)) {
            game->setLabel(String(elp::kCloseLabel), true);
        }
    }
    if (TextField* hint = clip->findTextField(elp::kHint)) {
        hint->setText(String(elp::kHintText));
        hint->setY(hint->getY() + extra);
    }
    if (MovieClip* buttons = clip->findMovieClip(elp::kButtonsPart)) {
        // The button table and the labels are matched by index, so both must keep the same order.
        // A button that the clip lacks stays null and gets no label.
        const std::pair<GameButton**, const char*> made[] = {{&plainButton_, elp::kPlainButton},
                                                            {&sortButton_, elp::kSortButton},
                                                            {&pickButton_, elp::kPickButton}};
        const char* labels[] = {elp::kPlainLabel, elp::kSortLabel, elp::kPickLabel};
        for (size_t i = 0; i < 3; ++i) {
            *made[i].first = adoptGameButton(*buttons, made[i].second);
            if (*made[i].first != nullptr) {
                (*made[i].first)->setLabel(String(labels[i]), true);
            }
        }
    }
    refreshTextFieldsRecursive(this, false, false, false);
}

EntryListPopup::~EntryListPopup() {
    plainButton_ = nullptr;
    sortButton_ = nullptr;
    pickButton_ = nullptr;
}

int64_t EntryListPopup::nowSeconds() const { return clock_() / 1000; }

void EntryListPopup::update(float /*dt*/) {
    TextField* list = messagePopupText(*this, elp::kListText);
    if (list == nullptr) {
        return;
    }
    const MessageManager* manager = MessageManager::global();
    list->setText(manager != nullptr ? buildListText(*manager, nowSeconds()) : String(elp::kEmptyText));
}

void EntryListPopup::onButtonPressed(Button& button) {
    if (&button == closeButton()) {
        close();
    } else if (plainButton_ != nullptr && &button == plainButton_) {
        sendPlain();
    } else if (sortButton_ != nullptr && &button == sortButton_) {
        switchSort();
    } else if (pickButton_ != nullptr && &button == pickButton_) {
        sendPick();
    } else {
        Popup::onButtonPressed(button);
    }
}

void EntryListPopup::sendPlain() const { send(makeMessage<Message39003>()); }

// The manager's sort mode is set before the request goes out. The flag flips even when there is no
// manager to receive it.
void EntryListPopup::switchSort() {
    sortByValue_ = !sortByValue_;
    if (MessageManager* manager = MessageManager::global()) {
        manager->setSortMode(sortByValue_);
    }
    send(makeMessage<Message39004>(-1));
}

// The second search runs only if the first finds nothing. With loads of 12 and 20 no entry is
// below 11, so the fallback looks below 15 and can choose only the one with load 12.
const SortableRecord* EntryListPopup::pickEntry(const MessageManager& manager) {
    const SortableRecord* chosen = manager.findLiveEntry(elp::kValueLoadLimit, false);
    return chosen != nullptr ? chosen : manager.findLiveEntry(elp::kTimeLoadLimit, true);
}

// Kinds 1 and 2 map to each other's number, and kind 0 alternates with the clock: second 1000
// gives mode 1, second 1001 gives mode 2. Any other kind gives 0.
int32_t EntryListPopup::pickMode(int32_t kind, int64_t nowSeconds) {
    switch (kind) {
    case 2:
        return 1;
    case 1:
        return 2;
    case 0:
        return nowSeconds % 2 != 0 ? 2 : 1;
    default:
        return 0;
    }
}

void EntryListPopup::sendPick() const {
    const MessageManager* manager = MessageManager::global();
    const SortableRecord* chosen = manager != nullptr ? pickEntry(*manager) : nullptr;
    // With nothing to pick the press still sends a request, the plain one.
    if (chosen == nullptr) {
        sendPlain();
        return;
    }
    send(makeMessage<Message39003>(1, pickMode(chosen->d, nowSeconds()), chosen->primary));
}

String EntryListPopup::buildListText(const MessageManager& manager, int64_t nowSeconds) {
    const auto& entries = manager.records();
    if (entries.empty()) {
        return String(elp::kEmptyText);
    }
    StringBuilder text;
    text.append(String::format(elp::kHeaderFormat, static_cast<int>(entries.size())));
    for (const auto& held : entries) {
        const SortableRecord& entry = *held;
        int64_t amount = 0;
        const char* unit = elp::kNotedUnit;
        int64_t shown = entry.secondary;
        bool marked = entry.flag;
        String extra;
        if (const MessageManager::EntryNote* note = manager.findEntryNote(entry.primary)) {
            // A count of 2 or more shows the whole-number average, so a total of 250 over 3 gives
            // 83. A count of -1 shows the total negated, and other counts keep the record's own
            // value. The note's flag replaces the record's flag in all cases.
            if (note->count >= 2) {
                shown = note->total / note->count;
            } else if (note->count == -1) {
                shown = -static_cast<int64_t>(note->total);
            }
            marked = note->flag;
            extra = String::format(elp::kNoteFormat, note->first, note->second, note->count,
                                   note->flag ? elp::kMark : "");
        } else {
            // The stamp is cut to seconds first. An age of 60 still shows as 60s, 90 shows as 1min
            // and 3725 as 3720s+. A stamp ahead of the clock gives a negative age, shown in
            // seconds.
            const int64_t age = nowSeconds - entry.stamp / 1000;
            if (age <= 60) {
                amount = age;
                unit = elp::kSecondsUnit;
            } else if (age <= 3600) {
                amount = age / 60;
                unit = elp::kMinutesUnit;
            } else {
                amount = (age / 60) * 60;
                unit = elp::kLongUnit;
            }
        }
        // The name is held in a local so that the pointer from c_str() stays valid through the
        // format call. The 64-bit numbers are cast to int because the format reads them with %d.
        const String name = entry.textB != nullptr ? *entry.textB : String();
        text.append(String::format(elp::kLineFormat, entry.primary, name.c_str(), static_cast<int>(amount), unit, entry.c,
                                   static_cast<int>(shown), marked ? elp::kMark : "", extra.c_str()));
    }
    return text.toString();
}

} // namespace ql
