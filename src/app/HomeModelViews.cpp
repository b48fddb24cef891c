/*
 * Turns player state and data-table rows into lists, cards and popups for the home screens.
 * Display parents are given raw child pointers while a unique_ptr beside them keeps ownership, so
 * children are detached before their owners go. Builders return a list that is empty rather than
 * null when data is missing, and popups are filled completely before they are moved to the popup
 * manager. A link or notification writes one process-wide request; openPendingRequest later takes
 * it and routes it to these builders and popup functions.
 */
#include "app/HomeModelViews.h"

#include <algorithm>
#include <cstdlib>

#include "app/CardVisual.h"
#include "app/HomeMode.h"
#include "app/ModelViewportDisplay.h"
#include "app/RewardViewMaker.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table14Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table52Data.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/Table52Variants.h"
#include "home/UnlockRows.h"
#include "ui/ClipFile.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// A lookup can fail in three ways that all lead to the fallback: null, an empty text, or the key
// echoed back as its own text.
String localizedOr(const String& key, const char* fallback) {
    const String* text = localize(key);
    return text != nullptr && !text->isEmpty() && *text != key ? *text : String(fallback);
}

// Applies the same three tests as localizedOr, but falls back to the row's own name. A null row
// gets a visible placeholder, so popups opened without a row still have a title.
String rowLabel(const GameData* row) {
    if (row == nullptr) {
        return String("(none)");
    }
    const String& key = row->getTextKey();
    if (!key.isEmpty()) {
        const String* text = localize(key);
        if (text != nullptr && !text->isEmpty() && *text != key) {
            return *text;
        }
    }
    return row->getName();
}

// The owner sprite receives just the raw pointer. The caller must store the returned field for as
// long as it stays on display; dropping the result would leave the sprite with a dangling child.
std::unique_ptr<TextField> makeField(Sprite& owner, const String& text, float x, float y) {
    auto field = std::make_unique<TextField>();
    field->setText(text);
    field->setPosition(x, y);
    owner.addChild(field.get());
    return field;
}

PopupManager* resolvePopups(PopupManager* popups) { return popups != nullptr ? popups : getPopupManager(); }

// Takes the popup by value: when no manager can be found, it is destroyed here and the caller sees
// false.
bool show(PopupManager* popups, std::unique_ptr<Popup> popup) {
    PopupManager* manager = resolvePopups(popups);
    return manager != nullptr && manager->showPopup(std::move(popup), true, false, true);
}

// Places item i at y = i * step, so with a step of 40 the third item lands at y = 80. Call it
// after the last add, because items added later keep their own position.
void stackVertically(OwningList& list, float step) {
    for (int i = 0; i < list.count(); ++i) {
        list.at(i)->setPosition(0.0f, static_cast<float>(i) * step);
    }
}

// The visual rows of table 52 the player holds (the home model's own visual rows), in table order.
std::vector<const GameData*> ownedVisualRows(const PlayerState* player) {
    std::vector<const GameData*> owned;
    const DataTable* table = DataTables::getTable(52);
    for (int i = 0; player != nullptr && table != nullptr && i < table->rowCount(); ++i) {
        const GameData* row = DataTables::getRow(52, i);
        if (row != nullptr && row->getTableId() == 52 && player->hasItem(row)) {
            owned.push_back(row);
        }
    }
    return owned;
}

// Indexed by card status 0 to 5, in step with kStateTexts. Both arrays must keep the same order
// and length, and the range check in fillCharacterCard must match that length.
constexpr const char* kStateKeys[6] = {"TID_CARD_OWNED", "TID_CARD_NEW", "TID_CARD_LOCKED",
                                       "TID_CARD_UNLOCKABLE", "TID_CARD_SOON", "TID_CARD_MAX"};
constexpr const char* kStateTexts[6] = {"Owned", "New!", "Locked", "Unlock", "Coming soon", "Max level"};

} // namespace

// ---- cards and lists ----

RowCard::RowCard(const GameData* row) : row_(row) {
    // The backing is added first and so becomes child 0. showVisual relies on this when it inserts
    // the face at index 1.
    back_ = std::make_unique<Shape>();
    ShapeItem backing;
    backing.rect = {0.0f, 0.0f, kWidth, kHeight};
    backing.rgba = {0.2f, 0.24f, 0.34f, 1.0f};
    back_->setItems({backing});
    addChild(back_.get());
    name_ = makeField(*this, rowLabel(row), 8.0f, 8.0f);
    state_ = makeField(*this, String(), 8.0f, 40.0f);
    level_ = makeField(*this, String(), 8.0f, 100.0f);
    points_ = makeField(*this, String(), 8.0f, 124.0f);
    // Cards for rows of other tables get no hit area and stay passive, so unlock cards and notices
    // do not react to taps.
    if (row != nullptr && row->getTableId() == 16) {
        setHitRect({0.0f, 0.0f, kWidth, kHeight});
        setInteractive(true);
    }
}

// The member fields are destroyed after this body but before the Sprite base. Detaching the
// children here keeps the base from holding pointers to objects that are already gone.
RowCard::~RowCard() { removeAllChildren(); }

const GameData* RowCard::showVisual(const std::vector<const GameData*>& owned) {
    const GameData* visual = cardVisualRow(row_, owned);
    const auto* typed = visual != nullptr && visual->getTableId() == 52 ? static_cast<const Table52Data*>(visual) : nullptr;
    if (face_ == nullptr) {
        face_ = std::make_unique<GameButton>();
    }
    // The clip is built only while the face has none. A call made before the clip file is
    // registered leaves the card without a picture, and a later call can still add it.
    if (face_->clip() == nullptr && typed != nullptr && isClipFileRegistered(typed->getClipFile())) {
        face_->setup(createExportedClip(typed->getClipFile(), typed->getClipExport()));
        if (face_->clip() != nullptr) {
            addChildAt(face_.get(), 1); // over the backing, under the texts
        }
    }
    showCardVisual(*face_, row_, owned);
    visualRow_ = visual;
    return visual;
}

bool RowCard::onTouchEnd(const TouchEvent& event) {
    // Read before the base handler runs, since that handler processes the end of the touch and may
    // clear the pressed state. A finger that slid in from elsewhere, or was lifted outside the
    // card, opens nothing.
    const bool began = isTouchPressed(event.touchId);
    Sprite::onTouchEnd(event);
    if (!began || !hitTest(event.x, event.y)) {
        return false;
    }
    return openCharacterCard(row_, player);
}

namespace {
CharacterCardOpener& characterCardOpener() {
    // Created on first use, so an opener can be installed without depending on the order of static
    // initialization.
    static CharacterCardOpener opener;
    return opener;
}
} // namespace

// Replaces the opener set before. Passing an empty function uninstalls it, because
// openCharacterCard tests the function before calling it.
void setCharacterCardOpener(CharacterCardOpener opener) { characterCardOpener() = std::move(opener); }

bool openCharacterCard(const GameData* character, const PlayerState* player) {
    const CharacterCardOpener& opener = characterCardOpener();
    return character != nullptr && opener && opener(character, player);
}

OwningList::~OwningList() { removeAllChildren(); }

// A null item is ignored and leaves the count unchanged. The returned pointer stays valid while
// the list grows, because the vector moves the unique_ptrs and not the objects they own.
DisplayObject* OwningList::add(std::unique_ptr<DisplayObject> item) {
    if (item == nullptr) {
        return nullptr;
    }
    addChild(item.get());
    items_.push_back(std::move(item));
    return items_.back().get();
}

// Accepts an index out of range and answers null, whereas at() does no check. Items that are
// neither card nor row button, such as text lines, also give null.
const GameData* OwningList::rowAt(int i) const {
    if (i < 0 || i >= count()) {
        return nullptr;
    }
    if (const auto* card = dynamic_cast<const RowCard*>(at(i))) {
        return card->row();
    }
    if (const auto* button = dynamic_cast<const RowButton*>(at(i))) {
        return button->row();
    }
    return nullptr;
}

RowButton::RowButton(const GameData* row) : row_(row) {
    auto label = std::make_unique<TextField>();
    label->setText(rowLabel(row));
    // The raw pointer is kept before ownership passes to the button in setup, so labelText can
    // read the field afterwards.
    label_ = label.get();
    setName(row != nullptr ? row->getName() : String());
    setup(std::move(label));
}

const String& RowButton::labelText() const { return label_->getText(); }

// Presses arrive here because the list builders set the list as listener of each button. The cast
// drops buttons of other types, and a list without a handler ignores the press.
void RowButtonList::onButtonPressed(Button& button) {
    if (auto* rowButton = dynamic_cast<RowButton*>(&button); rowButton != nullptr && onPress) {
        onPress(rowButton->row());
    }
}

bool fillCharacterCard(RowCard& card, int32_t status, int32_t level, int32_t points, int32_t needed) {
    if (status == 6) {
        return false;
    }
    // Has to come before the array lookups below, which have entries for 0 to 5. Nothing on the
    // card has been written at this point, so a rejected code leaves it as it was.
    if (status < 0 || status > 5) {
        reportError(String::format("character card: no status %d", status));
        return false;
    }
    card.status = status;
    card.stateField().setText(localizedOr(String(kStateKeys[status]), kStateTexts[status]));
    card.levelField().setText(String::format("Lv. %d", level));
    // With status 0, points 30 and needed 50 the field reads "30 / 50". At status 5, or when
    // needed is 0 or less, it is blanked; callers that have no progress to show pass 0 for both.
    card.pointsField().setText(status == 5 || needed <= 0 ? String() : String::format("%d / %d", points, needed));
    return true;
}

std::unique_ptr<OwningList> buildCharacterGrid(const HomeLogic& logic) {
    auto grid = std::make_unique<OwningList>();
    const PlayerState* player = logic.getPlayerState();
    const DataTable* table = DataTables::getTable(16);
    if (player == nullptr || table == nullptr) {
        return grid;
    }
    // One bucket per rarity gives the rarity order without a sort and keeps table order inside
    // each bucket. The clamp below folds odd values into the end buckets: 9 goes to 6 and -1 goes
    // to 0.
    std::vector<const GameData*> byRarity[7];
    for (int i = 0; i < table->rowCount(); ++i) {
        const GameData* character = DataTables::getRow(16, i);
        // Ownership is decided by the character's base row, not by the character row itself. A
        // character with no base row is left out of the grid.
        const GameData* base = character != nullptr ? findBaseTable23Row(character) : nullptr;
        if (base != nullptr && player->hasItem(base)) {
            byRarity[std::clamp(logic.rowRarity(character), 0, 6)].push_back(character);
        }
    }
    const int32_t maxLevel = logic.getTierTable().maxLevel();
    const std::vector<const GameData*> owned = ownedVisualRows(player);
    for (const auto& rarity : byRarity) {
        for (const GameData* character : rarity) {
            auto card = std::make_unique<RowCard>(character);
            card->player = player;
            card->showVisual(owned);
            const int32_t level = player->getLevel(character);
            // With a maximum of 10, level 10 gives status 5 and level 9 gives status 0. The
            // maxLevel > 0 test matters when the maximum is 0: without it even a level 0 character
            // would be marked as maxed.
            fillCharacterCard(*card, maxLevel > 0 && level >= maxLevel ? 5 : 0, level, player->getValue4(character),
                              logic.getPointsForLevel(character));
            grid->add(std::move(card));
        }
    }
    layoutGrid(*grid, kCharacterGridColumns);
    return grid;
}

std::unique_ptr<RowButtonList> buildTable28List(const HomeLogic& logic, const GameData* character) {
    auto list = std::make_unique<RowButtonList>();
    std::vector<const Table28Data*> rows;
    const DataTable* table = DataTables::getTable(28);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const GameData* row = DataTables::getRow(28, i);
        if (row == nullptr || row->getTableId() != 28) {
            continue;
        }
        const auto* order = static_cast<const Table28Data*>(row);
        const GameData* owner = order->getCharacter().get();
        // Without a filter, rows that name no character pass, and the others need time state 3 on
        // their character. With a filter the owner must equal it, so rows without an owner drop
        // out.
        if ((character == nullptr || owner == character) && (owner == nullptr || logic.getRowTimeState(owner) == 3)) {
            rows.push_back(order);
        }
    }
    // Stable, so rows with equal order keep table order: orders 2, 1, 2 for rows a, b, c become b,
    // a, c.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Table28Data* a, const Table28Data* b) { return a->getOrder() < b->getOrder(); });
    for (const Table28Data* row : rows) {
        auto button = std::make_unique<RowButton>(row);
        // The list lives on the heap, so this raw listener pointer stays correct when the
        // unique_ptr is returned and moved into a popup. The buttons belong to the same list and
        // go away with it.
        button->setListener(list.get());
        list->add(std::move(button));
    }
    stackVertically(*list, 40.0f);
    return list;
}

std::unique_ptr<RowButtonList> buildTable14List() {
    auto list = std::make_unique<RowButtonList>();
    const DataTable* table = DataTables::getTable(14);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const GameData* row = DataTables::getRow(14, i);
        if (row != nullptr && row->getTableId() == 14 && static_cast<const Table14Data*>(row)->enabled) {
            auto button = std::make_unique<RowButton>(row);
            button->setListener(list.get());
            list->add(std::move(button));
        }
    }
    stackVertically(*list, 40.0f);
    return list;
}

std::unique_ptr<OwningList> buildUnlockList(const HomeLogic& logic, int32_t kind, const GameData* row) {
    auto list = std::make_unique<OwningList>();
    std::vector<const GameData*> variants;
    unlockRowsByKind(variants, row, kind);
    sortTable52Variants(variants, row);
    const PlayerState* player = logic.getPlayerState();
    // Runs after the sort and keeps that order within both parts: with A, B, C, D sorted and B and
    // D held, the result is B, D, A, C. Without a player the order does not change.
    std::stable_partition(variants.begin(), variants.end(),
                          [player](const GameData* v) { return player != nullptr && player->hasItem(v); });
    for (const GameData* variant : variants) {
        auto card = std::make_unique<RowCard>(variant);
        const bool held = player != nullptr && player->hasItem(variant);
        fillCharacterCard(*card, held ? 0 : 2, player != nullptr ? player->getLevel(variant) : 0, 0, 0);
        list->add(std::move(card));
    }
    // For these kinds the notices follow the variant cards, shown with status 4. They are skipped
    // for other kinds, whose list then ends with the variants.
    if (kind == 0 || kind == 3 || kind == 5 || kind == 6 || kind == 7) {
        const DataTable* notices = DataTables::getTable(40);
        for (int i = 0; notices != nullptr && i < notices->rowCount(); ++i) {
            const GameData* notice = DataTables::getRow(40, i);
            if (notice == nullptr || notice->getTableId() != 40) {
                continue;
            }
            const auto* typed = static_cast<const Table40Data*>(notice);
            if (typed->getKind() == kind && typed->isFlag1Clear()) {
                auto card = std::make_unique<RowCard>(notice);
                fillCharacterCard(*card, 4, 0, 0, 0);
                list->add(std::move(card));
            }
        }
    }
    layoutGrid(*list, kCharacterGridColumns);
    return list;
}

// ---- the progress bar and the tier list ----

std::unique_ptr<ProgressBarView> createProgressBarForEntry(const IndexedValueTable& table, const TierRow& entry,
                                                           int32_t from, int32_t to) {
    // Stays in place when the track is not found or the entry is its last tier, giving a bar whose
    // low and high ends are equal. With thresholds 0, 100 and 250, the entry at 100 gets a bar
    // from 100 to 250, and the entry at 250 gets 250 to 250.
    int32_t high = entry.threshold;
    if (const TierTrack* track = table.findTrack(entry.kind, entry.trackId)) {
        // Written as i + 1 < size because size() is unsigned: size() - 1 on an empty track would
        // wrap to a huge number. The entry is matched by threshold and level, so a copy of the row
        // works too.
        for (size_t i = 0; i + 1 < track->tiers.size(); ++i) {
            if (track->tiers[i]->threshold == entry.threshold && track->tiers[i]->level == entry.level) {
                high = track->tiers[i + 1]->threshold;
                break;
            }
        }
    }
    return std::make_unique<ProgressBarView>(entry.threshold, high, from, to);
}

std::unique_ptr<OwningList> showIndexedValues(const IndexedValueTable& table, int32_t kind, int32_t id) {
    auto panel = std::make_unique<OwningList>();
    std::vector<IndexedValueLine> lines;
    table.showInPanel(kind, id, lines);
    for (const IndexedValueLine& line : lines) {
        auto field = std::make_unique<TextField>();
        field->setText(String::format("Lv. %d: %d", line.level, line.value));
        panel->add(std::move(field));
    }
    stackVertically(*panel, 28.0f);
    return panel;
}

// ---- the model popups ----

ModelPopup::ModelPopup(int view, const String& title) : Popup(Popup::kDefaultKind), view_(view) {
    title_ = makeField(*this, title, 0.0f, -120.0f);
    auto ok = std::make_unique<Button>();
    ok->setName(String("ok"));
    ok_ = addAction(std::move(ok), 1, [this](int) {
        if (onOk) {
            // The handler is moved out before it runs, so it cannot run twice, and it may assign a
            // new onOk without destroying the function being executed. The popup closes after it
            // returns, also when no handler is set.
            auto run = std::move(onOk);
            onOk = nullptr;
            run();
        }
        close();
    });
}

// Viewports may sit inside the content sprite, beside the clip they follow. They have to leave
// their parents while the content still exists, so holders_ is emptied before the content is
// detached.
ModelPopup::~ModelPopup() {
    model_.reset();
    for (HeldModel& held : holders_) {
        held.view->removeFromParent();
    }
    holders_.clear();
    removeChild(title_.get());
    removeChild(content_.get());
    for (auto& line : lines_) {
        removeChild(line.get());
    }
}

const String& ModelPopup::title() const { return title_->getText(); }

void ModelPopup::setModel(std::unique_ptr<ModelHolder> model) { model_ = std::move(model); }

// The clip is kept as a raw pointer and read on each update, so it must outlive the holder. Clips
// inside the content are covered by setContent, which drops their viewports. On failure the view
// passed in is destroyed.
ModelViewportDisplay* ModelPopup::addModelHolder(std::unique_ptr<ModelViewportDisplay> view, DisplayObject* clip) {
    Sprite* parent = clip != nullptr ? clip->getParent() : nullptr;
    if (view == nullptr || parent == nullptr) {
        reportError(String::format("model popup %d: a model needs a view and a clip in a sprite", view_));
        return nullptr;
    }
    parent->addChildAt(view.get(), parent->getChildIndex(clip) + 1);
    view->setPosition(clip->getX(), clip->getY());
    view->setAlpha(clip->getAlpha());
    holders_.push_back({std::move(view), clip});
    return holders_.back().view.get();
}

void ModelPopup::update(float dt) {
    // The base update goes first, so a clip moved by it passes its new position and alpha to the
    // viewport in the same frame.
    Popup::update(dt);
    if (model_ != nullptr) {
        model_->update(dt);
    }
    for (HeldModel& held : holders_) {
        held.view->setPosition(held.clip->getX(), held.clip->getY());
        held.view->setAlpha(held.clip->getAlpha());
        held.view->update(dt);
    }
}

bool ModelPopup::onTouchBegin(const TouchEvent& event) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->refreshTopPopup();
    }
    return Popup::onTouchBegin(event);
}

// Walks from each held clip up through its parents, starting with the clip itself, so a viewport
// that follows the content sprite directly is dropped as well. This must happen before content_ is
// replaced; otherwise update would read clips that no longer exist.
void ModelPopup::setContent(std::unique_ptr<Sprite> content) {
    // Viewports that follow a clip of the old content go with it.
    std::erase_if(holders_, [this](HeldModel& held) {
        for (const DisplayObject* at = held.clip; at != nullptr; at = at->getParent()) {
            if (content_ != nullptr && at == content_.get()) {
                held.view->removeFromParent();
                return true;
            }
        }
        return false;
    });
    removeChild(content_.get());
    content_ = std::move(content);
    if (content_ != nullptr) {
        addChild(content_.get());
    }
}

TextField* ModelPopup::addLine(const String& text) {
    // The line count is read before the new field is pushed, so the first three lines sit at y =
    // -88, -60 and -32.
    lines_.push_back(makeField(*this, text, 0.0f, -88.0f + 28.0f * static_cast<float>(lines_.size())));
    return lines_.back().get();
}

// No range check: i must lie between 0 and lineCount() - 1.
const String& ModelPopup::lineAt(int i) const { return lines_[static_cast<size_t>(i)]->getText(); }

bool showCharacterValuePopup(const PlayerState& player, const GameData* row, PopupManager* popups) {
    if (row == nullptr) {
        return false;
    }
    auto popup = std::make_unique<ModelPopup>(model_popup::kCharacterValues, rowLabel(row));
    popup->row = row;
    const int32_t first = player.getListValue(1, row);
    const int32_t second = player.getListValue(2, row);
    // A second value of 499 gives form 1, and 500 gives form 2.
    popup->form = second >= model_popup::kSecondFormValue ? 2 : 1;
    popup->addLine(String::format("%d", first));
    popup->addLine(String::format("%d", second));
    // The character's default look, in a viewport that follows the model place under the lines.
    const auto* character = dynamic_cast<const CharacterData*>(row);
    // Rows that are not CharacterData, or that have no default look, still open the popup with
    // their two values but without a model.
    if (const Table29Data* look = character != nullptr ? character->getDefaultAppearance() : nullptr) {
        auto place = std::make_unique<Sprite>();
        place->setPosition(0.0f, model_popup::kModelPlaceY);
        // Must precede addModelHolder, which refuses a clip without a parent. The empty sprite is
        // both the content and the clip, so the viewport becomes its sibling inside the popup.
        popup->setContent(std::move(place));
        popup->addModelHolder(createModelViewport(model_popup::kModelViewKind, look, character, false, true,
                                                  model_popup::kModelViewSize, model_popup::kModelViewSize),
                              popup->content());
    }
    return show(popups, std::move(popup));
}

bool showEntryPopup(const HomeLogic& logic, int n, int64_t serverSeconds, PopupManager* popups) {
    const HomeContext* context = logic.getHomeContext();
    if (context == nullptr || n < 0) {
        return false;
    }
    std::vector<const RowIntPair*> featured;
    context->collectRecentCharacters(serverSeconds, featured);
    // Negative n was turned away above, so the cast to size_t cannot wrap. The list is collected
    // afresh for the given server time, and the same n may name another character later.
    if (static_cast<size_t>(n) >= featured.size() || featured[static_cast<size_t>(n)]->row == nullptr) {
        debugLog(String::format("entry popup: no featured character %d of %zu", n, featured.size()));
        return false;
    }
    const GameData* character = featured[static_cast<size_t>(n)]->row;
    auto popup = std::make_unique<ModelPopup>(model_popup::kFeatured, rowLabel(character));
    popup->row = character;
    auto card = std::make_unique<RowCard>(character);
    const PlayerState* player = logic.getPlayerState();
    card->player = player;
    card->showVisual(ownedVisualRows(player));
    const GameData* base = findBaseTable23Row(character);
    const bool held = player != nullptr && base != nullptr && player->hasItem(base);
    // Shows "New!" as long as the player does not hold the base row, and "Owned" after that. The
    // zero points leave the progress text blank.
    fillCharacterCard(*card, held ? 0 : 1, player != nullptr ? player->getLevel(character) : 0, 0, 0);
    popup->setContent(std::move(card));
    return show(popups, std::move(popup));
}

bool showTrackPopup(const HomeLogic& logic, int32_t id, const GameData* row, PopupManager* popups) {
    const int32_t threshold = logic.getTierTable().ladderThresholdForRow(row, id);
    // A negative threshold means the row has no entry on this track. Zero is a valid threshold and
    // does open the popup.
    if (threshold < 0) {
        debugLog(String::format("track popup: %s has no entry on track %d",
                                row != nullptr ? row->getName().c_str() : "(none)", id));
        return false;
    }
    auto popup = std::make_unique<ModelPopup>(model_popup::kTrackEntry, rowLabel(row));
    popup->row = row;
    popup->value = threshold;
    popup->addLine(String::format("%d", threshold));
    return show(popups, std::move(popup));
}

bool showQueuedPopup(HomeMode& home, PopupManager* popups) {
    PopupManager* manager = resolvePopups(popups);
    const PlayerState* player = home.player();
    if (manager == nullptr || manager->getTopPopup() != nullptr || player == nullptr ||
        player->getQueueLength(PlayerState::kQueueList) == 0) {
        return false;
    }
    // Between the OK press and the execution of the command, the value can still be at the front
    // of the queue. Without this check the same value would be offered a second time.
    for (const auto& command : home.logic().getCommandManager().getPending()) {
        if (command != nullptr && command->getType() == TakeQueuedValueCommand::kType) {
            return false; // the value shown last is being taken
        }
    }
    auto popup = std::make_unique<ModelPopup>(model_popup::kQueue,
                                              localizedOr(String("TID_QUEUED_REWARD"), "A reward is waiting"));
    popup->value = player->getQueueValue(PlayerState::kQueueList, 0);
    popup->addLine(String::format("%d", popup->value));
    // The handler holds a reference to home, which must therefore outlive the popup. The value is
    // taken on OK alone: the back button just closes the popup, so a later call can show the same
    // value again.
    popup->onOk = [&home] { home.addCommand(std::make_unique<TakeQueuedValueCommand>()); };
    return manager->showPopup(std::move(popup), true, false, true);
}

// ---- the pending open request ----

PendingOpenRequest& pendingOpenRequest() {
    static PendingOpenRequest request;
    return request;
}

bool storeOpenRequestFromNotification(int32_t kind, const std::vector<uint8_t>& payload) {
    if (payload.size() < 8) {
        return false;
    }
    auto readInt = [&payload](size_t at) {
        // Each byte is widened to unsigned before the shift, because shifting a byte of 0x80 or
        // more by 24 would not fit a signed int. Bytes 05 00 00 00 read as 5, and four FF bytes
        // read as -1.
        return static_cast<int32_t>(static_cast<uint32_t>(payload[at]) | (static_cast<uint32_t>(payload[at + 1]) << 8) |
                                    (static_cast<uint32_t>(payload[at + 2]) << 16) |
                                    (static_cast<uint32_t>(payload[at + 3]) << 24));
    };
    // A second notification overwrites a request that has not been opened yet. The fields are set
    // one by one, which leaves openedType as it was.
    PendingOpenRequest& request = pendingOpenRequest();
    request.type = kind;
    request.row = DataTables::findRowByGlobalId(readInt(0));
    request.id = readInt(4);
    return true;
}

bool openPendingRequest(HomeMode& home, PopupManager* popups) {
    // A copy, because the shared slot is cleared before the request is served.
    const PendingOpenRequest request = pendingOpenRequest();
    if (request.type < 0) {
        return false;
    }
    // Cleared before anything can fail, so a request that cannot be opened is used up and not
    // tried again on the next call. openedType has to be written after the reset, which sets it to
    // -1.
    pendingOpenRequest().reset();
    pendingOpenRequest().openedType = request.type;
    const HomeLogic& logic = home.logic();
    const HomeContext* context = home.context();
    const HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    const PlayerState* player = home.player();
    switch (request.type) {
    case 0:
    case 1: {
        RewardBundle* bundle = nullptr;
        for (size_t i = 0; settings != nullptr && i < settings->bundles.size() && bundle == nullptr; ++i) {
            if (settings->bundles[i] != nullptr && settings->bundles[i]->offerId() == request.id) {
                bundle = settings->bundles[i].get();
            }
        }
        if (bundle == nullptr) {
            debugLog(String::format("open request: no bundle %d", request.id));
            return false;
        }
        // Type 0 uses mode 1 whatever the claim check would say. Type 1 uses mode 2 when
        // checkOfferClaim returns 0, and mode 1 for other results.
        const int mode = request.type == 1 && logic.checkOfferClaim(request.id) == 0 ? 2 : 1;
        return showRewardBundlePopup(bundle, mode, false, &home);
    }
    case 2:
        if (request.row == nullptr) {
            return false;
        }
        if (request.row->getTableId() == 16) {
            return player != nullptr && showCharacterValuePopup(*player, request.row, popups);
        }
        return show(popups, makeItemRewardPopup(request.row, request.id, 0, true, &home));
    case 3: {
        auto popup = std::make_unique<ModelPopup>(model_popup::kCollection,
                                                  localizedOr(String("TID_COLLECTION"), "Collection"));
        popup->setContent(buildCharacterGrid(logic));
        return show(popups, std::move(popup));
    }
    case 4: {
        // Without settings the track number is -1; the popup is still opened and carries that
        // number as its value.
        const int32_t track = settings != nullptr ? settings->getNewestTrackNumber() : -1;
        auto popup = std::make_unique<ModelPopup>(model_popup::kTierList, localizedOr(String("TID_TRACK"), "Track"));
        popup->value = track;
        popup->setContent(showIndexedValues(logic.getTierTable(), 10, track));
        return show(popups, std::move(popup));
    }
    case 5: {
        const CounterBlock* block = settings != nullptr ? settings->counterBlock.get() : nullptr;
        // The negative test comes first, so the cast cannot turn -1 into a huge index, and the
        // size test guards the lookups after it. Both the item and its slot may be null.
        if (block == nullptr || request.id < 0 || static_cast<size_t>(request.id) >= block->items.size() ||
            block->items[static_cast<size_t>(request.id)] == nullptr ||
            block->items[static_cast<size_t>(request.id)]->slot == nullptr) {
            debugLog(String::format("open request: no reward slot %d", request.id));
            return false;
        }
        return show(popups, makeSlotRewardPopup(*block->items[static_cast<size_t>(request.id)]->slot,
                                                              request.id, 0, &home));
    }
    case 6: {
        auto popup = std::make_unique<ModelPopup>(model_popup::kUnlockList, rowLabel(request.row));
        popup->row = request.row;
        // Here the request's id is the unlock kind and not an entry number, so it also decides
        // whether notices are appended.
        popup->setContent(buildUnlockList(logic, request.id, request.row));
        return show(popups, std::move(popup));
    }
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        // These types need a positive newest track number, but the popup looks up the track given
        // by the request's own id, which may be a different one.
        if (settings == nullptr || settings->getNewestTrackNumber() <= 0) {
            debugLog("open request: no progress track");
            return false;
        }
        return showTrackPopup(logic, request.id, request.row, popups);
    default: {
        // Types 7 and 8 end up here too. With a null row the title is "(none)" and the list is not
        // filtered by character.
        auto popup = std::make_unique<ModelPopup>(model_popup::kOrderList, rowLabel(request.row));
        popup->row = request.row;
        popup->setContent(buildTable28List(logic, request.row));
        return show(popups, std::move(popup));
    }
    }
}

} // namespace ql
