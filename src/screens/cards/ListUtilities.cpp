/*
 * Builds and arranges the contents of list screens and turns raw values into the texts they show.
 * The helpers keep no state between calls: results go into the caller's rows, list, view or clip,
 * into the keychain, or back as a return value. Range rows pass through the text helpers before
 * they join the caller's list. Arranging sorts pointers to one set of items twice, once for the
 * column and once for depth, so that set must not be resized while it runs.
 */
#include "screens/cards/ListUtilities.h"

#include <algorithm>
#include <cmath>

#include "app/ClientSession.h"
#include "app/GroupEntryLists.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/LoadingState.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/KeychainFlags.h"
#include "data/rows/Table01Data.h"
#include "net/CatalogueMessage.h"
#include "net/CommandMessages.h"
#include "net/FieldTable.h"
#include "net/MessageManager.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

using namespace list_utilities;

namespace {

void setFieldText(MovieClip& clip, const char* name, const String& text) {
    if (TextField* field = clip.findTextField(name)) {
        field->setText(text);
    }
}

// Equal ends are tested first, so 1 to 1 gives a plain "1" without the template. For 11 to -1 the
// second place takes the open-end text instead of a number.
String rangeText(int32_t from, int32_t to) {
    const bool grouped = languageGroupsDigits();
    if (from == to) {
        return formatNumber(from, grouped);
    }
    const String second = to == -1 ? String(kOpenEndText) : formatNumber(to, grouped);
    return localized(String(kRangeTemplateKey))
        .replace(String(kRangeFromPlaceholder), formatNumber(from, grouped))
        .replace(String(kRangeToPlaceholder), second);
}

// Inserted before the first item of a larger rank: equal ranks keep their arrival order.
std::vector<RankedItem*> orderBy(std::vector<RankedItem>& items, int32_t RankedItem::*rank) {
    // The result points into `items`, so it holds only until that vector is resized or destroyed.
    // Ranks 2, 1, 2 for A, B, C give B, A, C: B goes in before A, and C finds no larger rank and
    // lands at the end.
    std::vector<RankedItem*> order;
    order.reserve(items.size());
    for (RankedItem& item : items) {
        auto at = std::find_if(order.begin(), order.end(),
                               [&](const RankedItem* placed) { return placed->*rank > item.*rank; });
        order.insert(at, &item);
    }
    return order;
}

float heightOf(const RankedItem& item) { return item.object != nullptr ? item.object->getHeight() : 0.0f; }

} // namespace

MovieClip* addRangeRows(RangeRowTarget target, int32_t blockId, int32_t reference) {
    const MessageManager* messages = MessageManager::global();
    const Message24123* block = messages != nullptr ? messages->findEntryById(blockId) : nullptr;
    if (block == nullptr || block->options.empty()) {
        return nullptr;
    }
    const char* exportName = blockId == kWideRowBlock ? kRangeRowBlock2Export : kRangeRowExport;
    MovieClip* highlighted = nullptr;
    int index = 0;
    for (const std::unique_ptr<RewardOption>& range : block->options) {
        // A skipped range does not advance `index`, so the odd and even backgrounds keep
        // alternating over the rows that are really shown.
        if (range == nullptr || range->c <= 0) {
            continue;
        }
        const int32_t from = range->a;
        const int32_t to = range->b;
        std::unique_ptr<MovieClip> row = createExportedClip(String(kRangeClipFile), exportName);
        // A row that cannot be created ends the whole build. The rows added before it stay in the
        // target, and the answer is the last one highlighted so far.
        if (row == nullptr) {
            reportError(String::format("range rows: no export %s", exportName));
            return highlighted;
        }
        setFieldText(*row, kRangeText, rangeText(from, to));
        setFieldText(*row, kValueText, String::format(kRangeValueFormat, formatNumber(range->c, false).c_str()));
        // Both ends count: for 11 to 20 a reference of 20 is lit and 21 is not. With to = -1 every
        // reference from 11 up is lit.
        const bool lit = reference >= from && (to >= reference || to == -1);
        row->setChildVisible(kHighlight, lit);
        const bool odd = (index % 2) == 1;
        row->setChildVisible(kOddBackground, !lit && odd);
        row->setChildVisible(kEvenBackground, !lit && !odd);
        // The plain pointer is taken before the move empties `row`. The target's vector then owns
        // the clip, and the list gets only the pointer.
        MovieClip* raw = row.get();
        target.rows.push_back(std::move(row));
        target.list.addItem(raw);
        if (lit) {
            highlighted = raw;
        }
        ++index;
    }
    return highlighted;
}

void RankedListView::afterArrange() {
    if (view_ != nullptr) {
        view_->updateContentSize();
    }
}

void arrangeRankedItems(RankedListView& list) {
    ScrollView* view = list.scrollView();
    if (view == nullptr) {
        return;
    }
    const float width = view->getViewWidth();
    // The old content goes first, because every item that has an object is added again below.
    view->clearContent();
    const std::vector<RankedItem*> column = orderBy(list.items(), &RankedItem::displayRank);
    const std::vector<RankedItem*> depth = orderBy(list.items(), &RankedItem::depthRank);

    float y = 0.0f;
    for (RankedItem* item : column) {
        const float height = heightOf(*item);
        if (item->object != nullptr) {
            view->addContent(item->object);
            // Positions are item centres. Heights of 100 and 60 put the first item at y 50 and the
            // second at 100 + 30 = 130. An item without an object has height 0, so it takes no
            // room but still gets a remembered y.
            item->object->setPosition(width / 2.0f, y + height / 2.0f);
        }
        item->rememberedY = y + height / 2.0f;
        y += height;
    }
    float before = 0.0f;
    for (RankedItem* item : depth) {
        const float height = heightOf(*item);
        // Only the stored offset is floored; the running sum keeps its fraction, so rounding does
        // not build up. Heights of 25 and 40 give floor(12.5) = 12 and then floor(25 + 20) = 45.
        item->targetOffset = std::floor(before + height / 2.0f);
        before += height;
    }
    Sprite& content = view->content();
    int index = 0;
    // Walking backwards gives child index 0 to the largest depth rank and the last index to the
    // smallest. `index` advances only for items with an object, which leaves no gaps in the child
    // order.
    for (auto it = depth.rbegin(); it != depth.rend(); ++it) {
        if ((*it)->object != nullptr) {
            content.moveChildToIndex((*it)->object, index++);
        }
    }
    // Called last, so that an override or the base's content fitting sees the final positions and
    // child order.
    list.afterArrange();
}

String formatStatLine(const std::map<int32_t, int32_t>* stats, int32_t key) {
    if (key <= 0 || stats == nullptr) {
        return String();
    }
    const String nameKey = String::format(kStatNameFormat, key);
    // Presence by the lookup's own answer: localized() answers the key itself under the show-keys
    // switch, so it cannot tell a missing text from a present one.
    const String* text = getLocalizedText(nameKey.c_str());
    // lastLookupFailed() has to be read before another text lookup is made, since it speaks of the
    // latest one.
    if (text == nullptr || lastLookupFailed() || text->isEmpty() || *text == nameKey) {
        return String(); // no text for the key
    }
    // Copies the text out of the lookup's pointer before localized() is called again below.
    const String name = *text;
    const auto found = stats->find(key);
    // A key missing from the map counts as 0 and so gives an empty line, just like a stored 0.
    const int32_t value = found != stats->end() ? found->second : 0;
    if (value == 0) {
        return String();
    }
    // Choice texts are numbered from 0 while the values start at 1: key 9 with value 3 uses
    // TID_STAT_CHOICE_2, whereas key 10 with value 3 simply shows "3".
    const bool choice = std::find(std::begin(kChoiceStatKeys), std::end(kChoiceStatKeys), key) != std::end(kChoiceStatKeys);
    const String valueText =
        choice ? localized(String::format(kStatChoiceFormat, value - 1)) : String::format("%d", value);
    return localized(String(kStatLineKey))
        .replace(String(kStatNamePlaceholder), name)
        .replace(String(kStatValuePlaceholder), valueText);
}

String formatSignedNumber(int32_t value) {
    // Zero takes the second form and reads "+0".
    return value < 0 ? String::format("%d", value) : String::format(kUnsignedFormat, value);
}

std::pair<String, String> makeTextPair(const char* text, const String& second) {
    return {String(text != nullptr ? text : ""), second};
}

GameButton* createLabelledPageButton(IButtonListener* page, MovieClip& parent, const char* childName,
                                     const char* labelKey) {
    DisplayObject* child = parent.getChildByName(childName);
    GameButton* button = child != nullptr ? replaceChildWithGameButton(parent, child, childName) : nullptr;
    // The same report covers a child that was found but could not be replaced by a button.
    if (button == nullptr) {
        reportError(String::format("page button: no child %s", childName != nullptr ? childName : ""));
        return nullptr;
    }
    button->setListener(page);
    button->setText(localized(String(labelKey)));
    return button;
}

MovieClip* findClipInList(const std::vector<MovieClip*>& clips, const char* name) {
    // The order of the list decides which clip wins when several have the child; null entries are
    // skipped.
    for (const MovieClip* clip : clips) {
        if (clip == nullptr) {
            continue;
        }
        if (MovieClip* child = clip->findMovieClip(name)) {
            return child;
        }
    }
    return nullptr;
}

void setAvailabilityVisible(DisplayObject* marker, MovieClip* clip, bool flag) {
    // Marker and clip child share one computed value, so they cannot disagree after a call.
    const bool visible = flag && !isHomeConfigValue15Set();
    if (marker != nullptr) {
        marker->setVisible(visible);
    }
    if (clip != nullptr) {
        clip->setChildVisible(kAvailabilityChild, visible);
    }
}

bool applyListMessage(const Message& message, const std::function<void(const std::vector<FieldRecord>&)>& rebuild) {
    const auto* catalogue = dynamic_cast<const CatalogueMessage*>(&message);
    // The cast gives access to the fields and the type number picks out the one catalogue message
    // meant here; both must hold before "entries" is read.
    if (catalogue == nullptr || message.messageType() != group_entries::kRowValuesType) {
        return false;
    }
    const FieldValue& list = catalogue->fields().at("entries");
    if (list.present && rebuild) {
        rebuild(list.records);
    }
    return true;
}

LoadingState* runningLoadingState() {
    GameInstance* game = GameInstance::current();
    // The cast gives null for a session of another type, which is then answered like having no
    // session.
    ClientSession* session = game != nullptr ? dynamic_cast<ClientSession*>(&game->session()) : nullptr;
    return session != nullptr ? &session->loading() : nullptr;
}

bool storeIntInKeychain(int32_t value, const LoadingState* loading) {
    if (loading == nullptr) {
        return false;
    }
    // The environment name is part of the key, so values stored for differently named environments
    // do not overwrite each other.
    const String key = String(kStoredIntKeyPrefix) + String(LoadingState::getEnvironmentName(loading->slotIndex()));
    return writeKeychainEntry(key, String::format("%d", value));
}

} // namespace ql
