/*
 * Gives the card screens their shared helpers: making sub-widgets and buttons, stacking sections
 * in a scroll view, easing items, building reward bundles, splitting link texts and reaching open
 * popups. The functions keep no state of their own and work on what the caller passes in, or on
 * the stage, the data tables and the popup manager. Bundles and sub-widgets come back in a
 * unique_ptr the caller owns, while buttons come back as plain pointers that may be null. The
 * callables made here capture addresses, so what they capture matters for how long they may be
 * kept.
 */
#include "screens/cards/CardListUtilities.h"

#include <algorithm>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "data/rows/Table29Data.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// A key without a localised text is shown as it is, so a missing entry is visible on screen
// instead of blank.
String localizedOrKey(const String& key) {
    const String* text = localize(key);
    return text != nullptr ? String(*text) : key;
}

// Takes the bytes from `from` up to but not including `to`; the offsets count bytes, not
// characters. `from` is clamped first and `to` then against it, so the length is never negative:
// "abc" from 2 to 9 gives "c", from 2 to 1 the empty text.
String substring(const String& text, int from, int to) {
    const std::string_view bytes = text.view();
    from = std::clamp(from, 0, static_cast<int>(bytes.size()));
    to = std::clamp(to, from, static_cast<int>(bytes.size()));
    return String::fromBytes(bytes.data() + from, to - from, -1);
}

// Centred across at x with its top at y; the y below it.
float placeStacked(DisplayObject& object, Sprite& content, float x, float y) {
    content.addChild(&object);
    const float height = object.getHeight();
    // The object's y is its middle, hence the half height: a top of 10 and a height of 40 place it
    // at 30 and return 50, the top of the next one.
    object.setPosition(x, y + height * 0.5f);
    return y + height;
}

} // namespace

// ---- building children ----

std::unique_ptr<ScalableWidget> makeSubWidget(Sprite& parent, const String& exportName) {
    auto widget = std::make_unique<ScalableWidget>();
    widget->setExportName(exportName);
    widget->setClip(instantiatePanelPart(String(card_utils::kSubWidgetClipFile), exportName));
    // The parent gets a plain pointer only. The returned unique_ptr is the owner, so a caller that
    // drops it deletes the widget at once.
    parent.addChild(widget.get());
    return widget;
}

Button* makeLabelledButton(ClipWidget& widget, const char* childName, const String& labelKey) {
    Button* button = widget.createButton(childName, true);
    // An empty key leaves the text the button came with.
    if (button != nullptr && !labelKey.isEmpty()) {
        button->setText(localizedOrKey(labelKey));
    }
    return button;
}

Button* makeListenedButton(IButtonListener& owner, ClipWidget& widget, const char* childName) {
    Button* button = widget.createButton(childName, true);
    if (button != nullptr) {
        button->setListener(&owner);
    }
    return button;
}

// One number gives the child's name, the button's id and its label, so the three cannot drift
// apart. The child is made visible before the button is put on it; without a clip that step alone
// is left out.
Button* makeNumberedButton(Popup& panel, int number) {
    const String childName = String::format(card_utils::kNumberedChildFormat, number);
    if (MovieClip* clip = panel.getClip()) {
        clip->setChildVisible(childName.c_str(), true);
    }
    return panel.addButtonWithIdAndLabel(childName.c_str(), number,
                                         String::format(card_utils::kNumberedLabelFormat, number));
}

void stretchChildToScreenWidth(MovieClip& clip, const char* childName, bool safeArea) {
    Stage* stage = mainStage();
    DisplayObject* child = clip.getChildByName(childName);
    if (stage == nullptr || child == nullptr) {
        return;
    }
    const float width = child->getWidth();
    // Guards the division below: a child that measures 0 wide keeps its scale.
    if (width <= 0.0f) {
        return;
    }
    const float scale = stage->scale();
    const float insetSum = stage->insetLeft() + stage->insetRight();
    float usable = stage->screenWidth() - insetSum / scale;
    if (safeArea) {
        usable = stage->screenWidth() + 2.0f * std::max(stage->insetLeft(), stage->insetRight()) - insetSum;
    }
    // The factor goes on top of the scale the child already has: a scale of 0.5, a width of 200
    // and a usable width of 800 give 2.0.
    child->setScaleX(child->getScaleX() * usable / width);
}

// ---- finding children ----

DisplayObject* findChildInClips(std::span<MovieClip* const> clips, const char* name) {
    // The order of the clips decides: the first one that has the child wins, and null clips are
    // passed over.
    for (MovieClip* clip : clips) {
        if (clip == nullptr) {
            continue;
        }
        if (DisplayObject* child = clip->getChildByName(name)) {
            return child;
        }
    }
    return nullptr;
}

// ---- lists ----

float stackSections(SectionStack& stack, float dt) {
    if (stack.view == nullptr) {
        return 0.0f;
    }
    ScrollView& view = *stack.view;
    // The whole stack is taken out and put back on each call, so a section that became ready since
    // the last call moves up to its new place.
    view.clearContent();
    Sprite& content = view.content();
    // A page that keeps a fixed content rectangle keeps its width through the emptying; otherwise the
    // emptied content measures 0 wide.
    const float x = view.getContentWidth() * 0.5f;
    float y = card_utils::kSectionTop;
    if (stack.header != nullptr) {
        y = placeStacked(*stack.header, content, x, y);
    }
    // Sections that are not ready wait here and go below the footer. With A and C ready and B not,
    // the order becomes A, C, footer, B. Without a waiting section the footer is not shown at all.
    std::vector<StackedSection*> pending;
    for (StackedSection* section : stack.sections) {
        if (section == nullptr) {
            continue;
        }
        if (!section->isReady()) {
            pending.push_back(section);
            continue;
        }
        // A ready section after a waiting one means the order on screen differs from the order in
        // the stack, which is worth a debug line.
        if (!pending.empty()) {
            debugLog(card_utils::kLateSectionLine);
        }
        // Updated before it is placed, because placeStacked reads the height and a change made by
        // the update would otherwise shift the sections below only on the next call.
        section->update(dt);
        y = placeStacked(section->object(), content, x, y);
    }
    if (!pending.empty()) {
        if (stack.footer != nullptr) {
            y = placeStacked(*stack.footer, content, x, y);
        }
        for (StackedSection* section : pending) {
            section->update(dt);
            y = placeStacked(section->object(), content, x, y);
        }
    }
    // The fixed rectangle of the previous call is dropped first so that the new content is
    // measured; otherwise the margin would be added again on every call. The returned y does not
    // include the margin.
    view.setContentRect(nullptr);
    QuadRect rect = view.getContentRect();
    rect.bottom += stack.margin;
    view.setContentRect(&rect);
    return y;
}

void easeItems(std::span<EasedItem> items, float progress) {
    const float p = std::clamp(progress, 0.0f, 1.0f);
    // Equals 3p² - 2p³, slow at both ends: 0.25 gives about 0.156 and 0.5 gives 0.5. The items' y
    // uses the plain square instead, which starts slowly and ends fast: halfway, a move from 100
    // to 200 stands at 125.
    const float a = p + p * ((1.0f - p) * (p - (1.0f - p)));
    const float q = p * p;
    for (EasedItem& item : items) {
        if (item.ease) {
            item.ease(a);
        }
        if (item.object != nullptr) {
            item.object->setY((1.0f - q) * item.startY + q * item.endY);
        }
    }
}

// ---- offers ----

std::unique_ptr<RewardBundle> makeTimedBundle(std::unique_ptr<RewardEntry> entry, bool flag) {
    auto bundle = std::make_unique<RewardBundle>();
    bundle->count = 0;                                   // the price
    bundle->d = 2;                                       // the state
    bundle->c = card_utils::kTimedBundleSeconds;         // the end time
    // release() gives the entry up to the bundle's rewards; the unique_ptr is empty from here on.
    bundle->rewards.add(entry.release());
    bundle->m = flag ? 2 : 1;                            // the display mode
    return bundle;
}

namespace {

bool offersItem(const GameData* row) {
    const auto* item = dynamic_cast<const Table29Data*>(row);
    // The cast gives null for a row of another table class, so such rows are turned down here
    // before any item call.
    if (item == nullptr || item->getPartner().row() == nullptr) {
        return false;
    }
    return !item->getFlag1() && progressOwnerOf(row) != row && !isOwnersDefaultItem(row);
}

std::unique_ptr<RewardBundle> sampleOffer(int32_t price, int32_t endTime, int32_t flagValue) {
    auto bundle = std::make_unique<RewardBundle>();
    bundle->kind = 0;
    bundle->count = price;
    bundle->raiseState(1);
    bundle->id = flagValue;
    bundle->c = endTime;
    return bundle;
}

// Returns a raw new object, so the caller has to hand it on to a bundle's rewards, as both uses
// below do. The const_cast is there because the entry takes a non-const row.
RewardEntry* itemEntry(const GameData* row) {
    return new RewardEntry(card_utils::kItemEntryType, 1, const_cast<GameData*>(row), 0);
}

} // namespace

// Appends to the offers and returns how many bundles were added. `count` limits the single offers
// only; each second one brings a pair on top, so a count of 4 adds up to 6 bundles.
int makeSampleOffers(std::vector<std::unique_ptr<RewardBundle>>& offers, int count) {
    const DataTable* table = DataTables::getTable(card_utils::kSampleOfferTable);
    if (table == nullptr || count <= 0) {
        return 0;
    }
    const int n = table->rowCount();
    // Starts at (n - 1) steps and falls by one step per row, so row i is priced at i steps, and
    // the end time runs the same way.
    int32_t price = n * card_utils::kSampleOfferPriceStep - card_utils::kSampleOfferPriceStep;
    int32_t endTime = n * card_utils::kSampleOfferTimeStep - card_utils::kSampleOfferTimeStep;
    int added = 0;
    int offered = 0;
    const GameData* previous = nullptr;
    for (int i = n - 1; i >= 0 && offered < count; --i) {
        const GameData* row = table->rowAt(i);
        if (offersItem(row)) {
            auto single = sampleOffer(price, endTime, card_utils::kSingleOfferFlag);
            single->rewards.add(itemEntry(row));
            offers.push_back(std::move(single));
            ++added;
            ++offered;
            // The pair joins this row with the one offered just before it, so each offered row is
            // in at most one pair.
            if (offered % 2 == 0 && previous != nullptr) {
                auto pair = sampleOffer(price, endTime, card_utils::kPairedOfferFlag);
                pair->rewards.add(itemEntry(row));
                pair->rewards.add(itemEntry(previous));
                offers.push_back(std::move(pair));
                ++added;
            }
            previous = row;
        }
        // Stepped for skipped rows too, which keeps price and time tied to the row's index and not
        // to the number of offers.
        price -= card_utils::kSampleOfferPriceStep;
        endTime -= card_utils::kSampleOfferTimeStep;
    }
    return added;
}

// Passed as the count of makeSampleOffers, these give at most 45, 75 and 3 bundles, pairs
// included.
int sampleOfferCountFor(int setting) {
    switch (setting) {
    case 1:
        return 30;
    case 2:
        return 50;
    default:
        return 2;
    }
}

// ---- text ----

void parseLinkText(LinkText& link, const String& text) {
    // All fields are set again, so a LinkText can be reused. The kind ends as 0 for an empty text,
    // 1 for a request with a rest, 2 for a page word and -1 for everything else.
    link.text = text;
    link.kind = -1;
    link.main = String();
    link.rest = String();
    if (text.isEmpty()) {
        link.kind = 0;
        return;
    }
    const std::string_view bytes = text.view();
    // Splits at the first separator only; later ones stay in the rest. The + 1 steps over a
    // separator of one byte.
    const size_t restAt = bytes.find(card_utils::kLinkRestSeparator);
    if (restAt != std::string_view::npos) {
        link.main = substring(text, 0, static_cast<int>(restAt));
        link.rest = substring(text, static_cast<int>(restAt) + 1, static_cast<int>(bytes.size()));
    } else {
        link.main = text;
    }
    // Searched in the main part alone, so a word separator within the rest has no effect. The view
    // points into link.main, which must not change while the word is compared.
    const std::string_view main = link.main.view();
    const size_t wordAt = main.find(card_utils::kLinkWordSeparator);
    if (wordAt == std::string_view::npos) {
        return;
    }
    const std::string_view word = main.substr(wordAt + 1);
    if (word == card_utils::kLinkRequestWord) {
        if (!link.rest.isEmpty()) {
            link.kind = 1;
        } else {
            // A request without a rest keeps the kind at -1 and leaves only this debug line.
            debugLog(card_utils::kLinkMissingRestLine);
        }
        return;
    }
    for (const char* pageWord : card_utils::kLinkPageWords) {
        if (word == pageWord) {
            link.kind = 2;
            return;
        }
    }
}

String buildSuffixedText(const String& text, bool flag) {
    const String format(card_utils::kSuffixFormat);
    // With a marker the text takes its place, so "[{text}]" would turn "abc" into "[abc]"; a
    // format without one is put in front of the text. The suffixes are added afterwards, so a
    // marker inside them stays as it is.
    String result = format.contains("{text}") ? format.replace(String("{text}"), text) : format + text;
    result = result + String(card_utils::kSuffixFirst);
    result = result + String(card_utils::kSuffixSecond);
    result = result + String(flag ? card_utils::kSuffixEndingOn : card_utils::kSuffixEndingOff);
    return result;
}

void initNamedPair(StringPair& storage, const String& text) {
    storage.first = String(card_utils::kPairName);
    storage.second = text;
}

const String& getRowArrayString(const CsvRow& row, int column, int index) {
    // An index out of range falls back to the first entry: 5 in an array of 3 reads entry 0. An
    // empty array also asks for entry 0, and getStringAt decides what that gives.
    if (index < 0 || index >= row.getArraySize(column)) {
        index = 0;
    }
    return row.getStringAt(column, index);
}

// ---- rows and menus ----

LongId fillMemberRow(MovieClip& row, const MemberRecord& member, const LongId& ownPlayer) {
    row.setTextFieldText(card_utils::kMemberNameField, member.name);
    // Set both ways, so a row reused for another member loses the marker. The first id decides the
    // marker, the second one is what the caller gets.
    row.setChildVisible(card_utils::kOwnMarker, member.firstId == ownPlayer);
    return member.secondId;
}

bool openOwnerMenuAtRow(HomePanelSet& menu, DisplayObject& row, bool menuFlag, DisplayObject** rememberedRow) {
    if (!menuFlag) {
        return false;
    }
    const bool opened = menu.openAt(LongId(), row, true);
    // Remembered even when the menu did not open; only a call without the menu flag leaves the old
    // row in place.
    if (rememberedRow != nullptr) {
        *rememberedRow = &row;
    }
    return opened;
}

// The callable keeps the menu's address and the rememberedRow pointer, so both targets have to
// outlive it; a null rememberedRow is allowed. A list without a main button opens nothing.
GroupMemberListView::OwnerMenuOpener groupMemberMenuOpener(HomePanelSet& menu, DisplayObject** rememberedRow) {
    return [&menu, rememberedRow](GroupMemberListView& list) {
        if (Button* anchor = list.mainButton()) {
            // The list asks only while its first entry has its group record: the menu flag.
            openOwnerMenuAtRow(menu, *anchor, true, rememberedRow);
        }
    };
}

bool refreshOpenPopupOfKind27() {
    PopupManager* popups = PopupManager::findInstance();
    Popup* popup = popups != nullptr ? popups->findOpenPopupType27() : nullptr;
    if (popup == nullptr) {
        return false;
    }
    popup->refresh();
    return true;
}

std::function<void()> popupCloser(Popup& popup) {
    // Used for comparison only and never dereferenced, so the callable may outlive the popup: when
    // the manager no longer lists it, the call does nothing.
    const Popup* captured = &popup;
    return [captured] {
        PopupManager* popups = PopupManager::findInstance();
        if (popups == nullptr) {
            return;
        }
        for (int i = 0; i < popups->getPopupCount(); ++i) {
            if (Popup* open = popups->getPopupAt(i); open == captured) {
                open->close();
                // Leaves the loop at once, since closing may change the list of popups being
                // walked.
                return;
            }
        }
    };
}

// Only signals the stop: it returns without waiting for the threads it wakes.
void stopWorker(StoppableWorker& worker) {
    worker.stop.store(true);
    worker.work.notify_all();
    worker.done.notify_all();
}

} // namespace ql
