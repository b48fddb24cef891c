/*
 * Fills one reward clip with what its entry holds: title, amount, icons, portraits or 3D models,
 * chosen by entry type and layout number. The constructor takes a given clip or creates one, finds
 * the type's table row and runs build, which applies the general steps first and the type's own
 * contents last, so that these can overwrite earlier texts. Small helpers tolerate missing
 * children, since layouts differ in what their clips contain. Placed parts are owned by the view
 * while the clip tree refers to them, which fixes the order of destruction. After that, update
 * moves the models, runs their animation and cycles the showcase.
 */
#include "screens/rewards/RewardItemView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/ModelViewportDisplay.h"
#include "app/TextValues.h"
#include "scene3d/ModelHolder.h"
#include "core/BattleRandom.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "data/SelectedGameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table02Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table45Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table53Data.h"
#include "data/rows/Table68Data.h"
#include "data/rows/Table76Data.h"
#include "home/CharacterChoices.h"
#include "home/CharacterOrder.h"
#include "home/HomeClock.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "screens/rewards/IndexedValuePanel.h"
#include "screens/rewards/ItemIconView.h"
#include "screens/rewards/RewardEntryTexts.h"
#include "screens/rewards/RewardScreenOps.h"
#include "screens/rewards/GearSlotCard.h"
#include "screens/rewards/RewardViews.h"
#include "screens/rewards/ViewportScene.h"
#include "ui/ClipInit.h"
#include "ui/Button.h"
#include "ui/ClipSlot.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/RewardClips.h"
#include "ui/TextField.h"

namespace ql {

namespace riv = reward_item_view;

// addModelViewport and update both branch on this list. A stage layout puts its model at a
// placeholder in the clip or its background and gets a scene behind it; the other layouts use a
// model area whose placeholder the models follow. A layout added here changes both behaviours
// together.
bool riv::isStageLayout(int32_t layout) {
    switch (layout) {
    case 10: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 24: case 25: case 26: case 29:
    case 30: case 31:
        return true;
    default:
        return false;
    }
}

namespace reward_view_ops {

// The localized text of the key, else the fallback (the lookup may hand the key itself back).
String text(const char* key, const char* fallback) { return localizedTextOr(key, fallback); }

// Null when no home logic is running, so callers have to check it; showSums then ends up with zero
// sums.
const HomeSettings* currentProgress() {
    const HomeLogic* logic = currentHomeLogic();
    return logic != nullptr ? logic->getProgress() : nullptr;
}

String upper(const String& in) {
    String out;
    out.copyConvertedCase(in, 1);
    return out;
}

// The format must take exactly one int. Results longer than 63 characters are cut to fit the
// buffer, which would turn a long key or child name into a different one.
String formatted(const char* format, int32_t n) {
    char name[64];
    std::snprintf(name, sizeof(name), format, n);
    return String(name);
}

String replaced(const String& in, const char* token, const String& by) {
    return in.replace(String(token), by);
}

TextField* field(MovieClip* clip, const char* name) { return clip != nullptr ? clip->findTextField(name) : nullptr; }
MovieClip* child(MovieClip* clip, const char* name) { return clip != nullptr ? clip->findMovieClip(name) : nullptr; }

// A missing clip or field is skipped silently. The show methods rely on this and write to names
// that a given layout may not have.
void setText(MovieClip* clip, const char* name, const String& value) {
    if (TextField* f = field(clip, name)) {
        f->setText(value);
    }
}

void setVisible(DisplayObject* object, bool visible) {
    if (object != nullptr) {
        object->setVisible(visible);
    }
}

// A frame outside the clip leaves it where it stands, so callers can pass an unchecked index such
// as a rarity or a negative result.
void stopAtFrame(MovieClip* clip, int frame) {
    if (clip != nullptr && frame >= 0 && frame < clip->getFrameCount()) {
        clip->gotoAndStop(frame);
    }
}

// The frame labelled "shown", else the last frame (also when the label is on the first frame).
void stopAtShown(MovieClip& clip) {
    const int frame = clip.getFrameIndexByLabel(riv::kShownLabel);
    // A missing label gives a negative index and is treated like frame 0. A ten-frame clip without
    // the label stops at frame 9, and the max keeps an empty clip at 0.
    clip.gotoAndStop(frame > 0 ? frame : std::max(0, clip.getFrameCount() - 1));
}

// For these types showAmount writes the amount through the localized amount template and, outside
// layouts 16 and 27, hides the count box unless the amount is above 1.
bool isPlainType(int32_t type) {
    return type == 0 || type == 6 || type == 10 || type == 14 || type == 15 || type == 40;
}

// Falls back in steps: the localized text, then the row's internal name when the key is empty or
// its text is missing or empty. A null row gives an empty string, so callers can pass a failed
// lookup straight in.
String rowName(const GameData* row) {
    if (row == nullptr) {
        return String();
    }
    const String& key = row->getTextKey();
    if (!key.isEmpty()) {
        const String* t = localize(key);
        if (t != nullptr && !t->isEmpty()) {
            return *t;
        }
    }
    return row->getNameString();
}

const GameData* table52RowOf(const RewardEntry& entry) {
    const DataTable* table = DataTables::getTable(52);
    return table != nullptr ? table->rowAt(entry.extra) : nullptr;
}

// The n-th row of table 52 (in row order) that belongs to the row: a character's clips, or an item's.
const GameData* findTable52RowAt(const GameData* row, int n) {
    const DataTable* table = DataTables::getTable(52);
    if (row == nullptr || table == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* candidate = dynamic_cast<const Table52Data*>(table->rowAt(i));
        // The countdown stands last in the condition, so only rows that belong to the row use it
        // up. With n = 1 the first match lowers n to 0 and is passed over, and the second match is
        // returned.
        if (candidate != nullptr && (candidate->character.get() == row || candidate->item.get() == row) && n-- == 0) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace reward_view_ops

using namespace reward_view_ops;

bool clipHasFrameLabel(const MovieClip* clip, const String& label) {
    return clip != nullptr && clip->getFrameIndexByLabel(label.c_str()) >= 0;
}

// Rarities 2 to 5 have labels of their own. Other values, and clips that lack the wanted label, go
// to the default label; if that is missing too, the clip keeps its frame.
void showRarityLabel(MovieClip* clip, int32_t rarity) {
    if (clip == nullptr) {
        return;
    }
    if (rarity >= 2 && rarity <= 5) {
        const String label = formatted(riv::kRarityLabelFormat, rarity);
        if (clipHasFrameLabel(clip, label)) {
            clip->gotoAndStop(clip->getFrameIndexByLabel(label.c_str()));
            return;
        }
    }
    if (clipHasFrameLabel(clip, String(riv::kRarityDefaultLabel))) {
        clip->gotoAndStopAtLabel(riv::kRarityDefaultLabel);
    }
}

// The result tells the caller whether a label was found, so that it can fall back to a frame
// number, as type 27 does. On false the clip has not been moved.
bool showKindLabel(MovieClip* clip, int32_t kind) {
    if (clip == nullptr || kind < 1 || kind > 5) {
        return false;
    }
    const String label = formatted(riv::kKindLabelFormat, kind);
    const int frame = clip->getFrameIndexByLabel(label.c_str());
    if (frame < 0) {
        return false;
    }
    clip->gotoAndStop(frame);
    return true;
}

std::unique_ptr<RewardItemView> RewardItemView::create(const RewardEntry* entry, int32_t layout, MovieClip* target) {
    return std::unique_ptr<RewardItemView>(new RewardItemView(entry, layout, target));
}

// A given target is borrowed: it is filled but not deleted here. Without one, a clip is created
// for the entry and layout and its text fields are localized before anything is written to them.
// The entry is kept as a pointer, so it must outlive the view's use of it.
RewardItemView::RewardItemView(const RewardEntry* entry, int32_t layout, MovieClip* target)
    : layout_(layout), entry_(entry) {
    if (target != nullptr) {
        clip_ = target;
        ownsClip_ = false;
    } else if (entry != nullptr) {
        RewardClip made;
        if (rewardCreateClip(*entry, layout, made)) {
            ownedClip_ = createClipFromExport(nullptr, 0, made.exportName, -1);
            if (ownedClip_ != nullptr) {
                localizeTextFields(*ownedClip_);
            }
            clip_ = ownedClip_.get();
            ownsClip_ = clip_ != nullptr;
        }
    }
    // A view without an entry or a clip stays empty.
    if (entry_ != nullptr && clip_ != nullptr) {
        // The type row has to be known before build, because the stage frame and the count frames
        // are read from it. It may be null, and the code that uses it checks for that.
        typeRow_ = findTable45RowById(entry_->type);
        build();
    }
}

// Parts that sit inside the clip are released before the clip itself, the input field first. For a
// borrowed target ownedClip_ is empty, so just the pointer is dropped and the target lives on
// without the parts.
RewardItemView::~RewardItemView() {
    input_.reset(); // before the clip that holds its text field
    model_.reset();
    companion_.reset();
    iconSlot_.reset();
    iconView_.reset();
    secondIconView_.reset();
    variantRows_.clear();
    for (auto& extra : extraClips_) {
        extra.reset();
    }
    extraClips_.clear();
    slotCard_.reset();
    ownedClip_.reset();
    clip_ = nullptr;
    entry_ = nullptr;
    modelArea_ = nullptr;
    typeRow_ = nullptr;
}

// The order matters. showMarkers hides the amount box, which showAmountBox may show again from
// showTypeContents, and the type's contents replace titles that showTitle has set. Moving the type
// step forward would let the general steps undo it.
void RewardItemView::build() {
    if (layout_ == 27) {
        // The stage: the content clip shows the type's frame and the entry's own stage clip in the type's
        // placeholder, scaled uniformly into it.
        MovieClip* content = child(clip_, riv::kContent);
        const auto* row = static_cast<const Table45Data*>(typeRow_);
        if (content != nullptr && row != nullptr && !row->getFrameLabel().isEmpty()) {
            content->gotoAndStopAtLabelString(row->getFrameLabel());
            char name[96];
            std::snprintf(name, sizeof(name), riv::kStagePlaceholderFormat, row->getFrameLabel().c_str());
            DisplayObject* place = content->getChildByName(name);
            RewardClip made;
            if (place != nullptr && rewardCreateClip(*entry_, 27, made)) {
                std::unique_ptr<MovieClip> stage = createClipFromExport(nullptr, 0, made.exportName, -1);
                if (stage != nullptr) {
                    localizeTextFields(*stage);
                    // The placeholder is measured before placeClip, which may remove and delete
                    // it. Its box is taken in its parent's coordinates and the new clip's in its
                    // own.
                    const QuadRect box = place->getBoundsIn(place->getParent());
                    const QuadRect own = stage->getBoundsIn(stage.get());
                    const float w = own.right - own.left;
                    const float h = own.bottom - own.top;
                    // Ownership moves into placeClip, so a plain pointer is kept for the scaling;
                    // it stays valid because extraClips_ holds the clip after a successful
                    // placement.
                    MovieClip* raw = stage.get();
                    if (placeClip(std::move(stage), content, place) && w > 0 && h > 0) {
                        // The smaller ratio wins, so the clip fits without distortion: a 100 by
                        // 100 clip in a 200 by 150 box gets 1.5. It is multiplied onto the scale
                        // that placeClip copied from the placeholder's matrix. The size check
                        // before it rules out a division by zero.
                        const float scale = std::min((box.right - box.left) / w, (box.bottom - box.top) / h);
                        raw->setScale(raw->getScaleX() * scale, raw->getScaleY() * scale);
                    }
                }
            }
        }
    }
    showTitle();
    showAmount();
    showMarkers();
    showTypeContents();
}

void RewardItemView::showTitle() {
    TextField* title = field(clip_, riv::kTitle);
    if (title == nullptr && layout_ == 2) {
        title = field(clip_, riv::kTitleAlt);
    }
    if (title != nullptr) {
        title->setModelText(true);
        // Layouts 25 and 26 get an empty title here; a type's own step may still write one later.
        if (layout_ == 25 || layout_ == 26) {
            title->setText(String());
        } else {
            const int32_t t = entry_->type;
            // The types listed here get no general name. Their texts come from the type's own
            // step, for example showItemTexts for items or showSlotItem for type 5.
            if (t != 2 && t != 3 && t != 4 && t != 5 && t != 24 && t != 30 && t != 31) {
                const String name = rewardDisplayName(*entry_);
                // A type 9 name is kept on a single line unless it contains the marker. This has
                // to be set before the text is fitted, since fitting depends on the line mode.
                if (t == 9 && name.indexOf(String(riv::kMultiLineMarker)) < 0) {
                    title->setMultiline(false);
                }
                title->setTextFitted(name);
            }
        }
    }
    if (layout_ == 29) {
        for (const char* name : {riv::kTitle, riv::kSubtitle}) {
            if (TextField* f = field(clip_, name)) {
                // Only the low four bits are replaced and the high four are kept: 0x31 becomes
                // 0x32.
                f->setAlignFlags(static_cast<uint8_t>((f->getAlignFlags() & 0xF0) | 2));
            }
        }
    }
}

// Sets the background frame for the amount and writes the count text, or in layout 27 a name
// instead. The count may sit in several places, so the text field and its box are searched for
// first and the rules are applied to whatever was found.
void RewardItemView::showAmount() {
    const int32_t type = entry_->type;
    const int32_t amount = entry_->value;
    MovieClip* parent = clip_;
    // These two types may keep their background and count in a nested area; if the clip has none,
    // the search stays at the root.
    if (type == 12 || type == 41) {
        if (MovieClip* area = child(clip_, riv::kType41Area)) {
            parent = area;
        }
    }
    const auto* row = static_cast<const Table45Data*>(typeRow_);
    const int32_t band = row != nullptr ? row->getCountFrame(amount) : -1;
    if (band >= 0) {
        stopAtFrame(child(parent, riv::kBackground), band);
    }
    MovieClip* box = child(parent, riv::kCountBox);
    TextField* count = field(parent, riv::kCountText);
    // The search goes from the parent into the box and tries the text's name before the box's name
    // at both levels. The box name is tried as well because that child can itself be a text field.
    if (count == nullptr) {
        count = field(parent, riv::kCountBox);
    }
    if (count == nullptr && box != nullptr) {
        count = field(box, riv::kCountText);
        if (count == nullptr) {
            count = field(box, riv::kCountBox);
        }
    }
    // When the box child is not a movie clip it is still needed as a plain display object, so that
    // its visibility can be switched.
    DisplayObject* boxObject = box != nullptr ? static_cast<DisplayObject*>(box)
                                              : (parent != nullptr ? parent->getChildByName(riv::kCountBox) : nullptr);
    const bool plain = isPlainType(type);
    if (layout_ != 27) {
        if (!plain) {
            if (count != nullptr) {
                const String shown = formatted(riv::kCountFormat, amount);
                // The clip's holder, when present, is handed to the setter that keeps the centre
                // while the text changes. Otherwise the text is set directly.
                if (DisplayObject* holder = clip_->getChildByName(riv::kCountHolder)) {
                    TextField::setTextKeepCentre(holder, count, shown);
                } else {
                    count->setText(shown);
                }
            }
            // The count box shows a count above 1 only when it holds the count text.
            if (box != nullptr && count != nullptr && count->getParent() == box) {
                box->setVisible(amount > 1);
            }
        } else if (amount > 1 || layout_ == 16) {
            if (count != nullptr) {
                count->setText(replaced(text(riv::kPlainAmountKey, "<AMOUNT>"), riv::kAmountPlaceholder,
                                        String::valueOf(amount)));
            }
            setVisible(boxObject, true);
        } else {
            setVisible(boxObject, false);
        }
        return;
    }
    // Layout 27 uses the count field mainly for words: the type's text, a row's name or a fixed
    // word. The types not named here show the count. The box is made visible in each case, even
    // for an amount of 1.
    if (count != nullptr) {
        String shown;
        if (plain) {
            shown = text(formatted(riv::kTypeTextFormat, type).c_str(), "");
        } else if (type == 3 || type == 30) {
            shown = rowName(entry_->row);
        } else if (type == 19) {
            shown = text(riv::kStageTextKeys[0], "Look");
        } else if (type == 25) {
            shown = text(riv::kStageTextKeys[1], "Order");
        } else if (type == 35) {
            shown = text(riv::kStageTextKeys[2], "Place");
        } else if (type == 24) {
            shown = rowName(rewardItemRow(*entry_));
        } else {
            shown = formatted(riv::kCountFormat, amount);
        }
        count->setText(shown);
    }
    setVisible(boxObject, true);
}

// Everything optional starts hidden. In layout 3 the markers are numbered by type, so an entry of
// type 4 shows marker 4 and hides the rest; a type without a marker shows none.
void RewardItemView::showMarkers() {
    setVisible(clip_->getChildByName(riv::kMarker), false);
    if (layout_ == 3) {
        for (int n = 0; n < riv::kTypeMarkerCount; ++n) {
            if (DisplayObject* marker = clip_->getChildByName(formatted(riv::kTypeMarkerFormat, n).c_str())) {
                marker->setVisible(n == entry_->type);
            }
        }
    }
    setVisible(clip_->getChildByName(riv::kAmountBox), false);
}

// The texts are written even when the amount is 1 or less and the box stays hidden. Types that do
// not call this keep the box hidden by showMarkers.
void RewardItemView::showAmountBox() {
    MovieClip* box = child(clip_, riv::kAmountBox);
    if (box == nullptr) {
        return;
    }
    box->setVisible(entry_->value > 1);
    setText(box, riv::kAmountText, String::valueOf(entry_->value));
    setText(box, riv::kAmountCaption, text(riv::kAmountCaptionKey, "Amount"));
}

// If the parent or the placeholder is missing, the slot is destroyed and nothing changes. The view
// has one icon slot, so a second successful call replaces the first icon. The placeholder is
// hidden but stays in the clip.
void RewardItemView::placeIconSlot(std::unique_ptr<DataClipSlot> slot, MovieClip* parent, const char* placeholder,
                                   int fitMode) {
    if (slot == nullptr || parent == nullptr || parent->getChildByName(placeholder) == nullptr) {
        return;
    }
    iconSlot_ = std::move(slot);
    iconSlot_->placeAtPlaceholder(parent, String(placeholder), fitMode, 1);
    parent->setChildVisible(placeholder, false);
}

// Puts the clip in the placeholder's stead, with the same matrix and colour transform, directly
// after it in the child order. On success extraClips_ owns the clip, as the holder is given just a
// pointer; on failure the clip is destroyed. Callers must not use the placeholder after a
// successful call, because it may be gone.
bool RewardItemView::placeClip(std::unique_ptr<MovieClip> made, MovieClip* parent, DisplayObject* placeholder) {
    if (made == nullptr || parent == nullptr || placeholder == nullptr) {
        return false;
    }
    Sprite* holder = placeholder->getParent();
    if (holder == nullptr) {
        return false;
    }
    made->setMatrix(placeholder->getMatrix());
    made->setColorTransform(placeholder->getColorTransform());
    holder->addChildAt(made.get(), holder->getChildIndex(placeholder) + 1);
    placeholder->setVisible(false);
    // Hiding alone would do for the display. Only a child that the movie clip counts among its own
    // instances is also taken out; another kind of holder keeps its hidden placeholder.
    if (auto* owner = dynamic_cast<MovieClip*>(holder); owner != nullptr && owner->isInstance(placeholder)) {
        owner->removeChildInstance(placeholder); // deleted with the handed-back pointer
    }
    extraClips_.push_back(std::move(made));
    return true;
}

// Returns true once the clip stands in the first placeholder. The second one is optional: its
// absence or a failed load does not change the result. A missing first placeholder is logged,
// while a row of another class or a null parent fails silently.
bool RewardItemView::placeTable52Clip(const GameData* row, MovieClip* parent, const String& placeholder,
                                      const String& secondPlaceholder) {
    const auto* variant = dynamic_cast<const Table52Data*>(row);
    if (variant == nullptr || parent == nullptr) {
        return false;
    }
    DisplayObject* place = parent->getChildByName(placeholder.c_str());
    if (place == nullptr) {
        debugLog(String::format("reward view: no placeholder '%s' for %s", placeholder.c_str(),
                                row->getName().c_str()));
        return false;
    }
    std::unique_ptr<MovieClip> made = loadClipInitNamed(variant->getClipFile(), variant->getClipExport());
    if (made == nullptr) {
        return false;
    }
    stopAtShown(*made);
    // The frame is read before the clip is moved away, so that the copy can stop at the same one.
    const int frame = made->getCurrentFrame();
    if (!placeClip(std::move(made), parent, place)) {
        return false;
    }
    if (!secondPlaceholder.isEmpty()) {
        if (DisplayObject* second = parent->getChildByName(secondPlaceholder.c_str())) {
            // The second placeholder needs a clip of its own, loaded again, since one display
            // object cannot stand in two places.
            std::unique_ptr<MovieClip> copy = loadClipInitNamed(variant->getClipFile(), variant->getClipExport());
            if (copy != nullptr) {
                copy->gotoAndStop(frame);
                placeClip(std::move(copy), parent, second);
            }
        }
    }
    return true;
}

// Works like placeTable52Clip, but with the clip file and export that the row itself names and
// with a single placeholder. It logs nothing; the caller reports a false result.
bool RewardItemView::placeRowClip(const GameData* row, MovieClip* parent, const String& placeholder) {
    if (row == nullptr || parent == nullptr) {
        return false;
    }
    DisplayObject* place = parent->getChildByName(placeholder.c_str());
    if (place == nullptr) {
        return false;
    }
    std::unique_ptr<MovieClip> made = loadClipInitNamed(row->getClipFileName(), row->getExportName());
    if (made == nullptr) {
        return false;
    }
    stopAtShown(*made);
    return placeClip(std::move(made), parent, place);
}

// Tries the arrangements a clip may offer, in this order: the strip, a single icon in the clip, a
// single icon in the content clip, and numbered slots at the root. The first one found is used and
// the rest are left alone. Rows beyond the fifth are not shown.
void RewardItemView::showTable52Icons(const std::vector<const GameData*>& rows) {
    const int n = std::min<int>(static_cast<int>(rows.size()), 5);
    if (MovieClip* strip = child(clip_, riv::kFiveIconStrip)) {
        for (int i = 1; i <= 5; ++i) {
            strip->setChildVisible(formatted(riv::kStripPartFormat, i).c_str(), false);
        }
        // The strip has one part for each count. Three rows show part 3 and fill its slots 1 to 3,
        // with the other parts hidden. Without rows the lookup asks for part 0.
        MovieClip* part = child(strip, formatted(riv::kStripPartFormat, n).c_str());
        if (part != nullptr) {
            part->setVisible(true);
            for (int i = 1; i <= n; ++i) {
                placeTable52Clip(rows[static_cast<size_t>(i - 1)], part, formatted(riv::kStripSlotFormat, i));
            }
        }
        return;
    }
    const GameData* own = table52RowOf(*entry_);
    if (clip_->getChildByName(riv::kIconPlaceholder) != nullptr) {
        placeTable52Clip(own, clip_, String(riv::kIconPlaceholder));
        return;
    }
    MovieClip* content = child(clip_, riv::kContent);
    if (content != nullptr && content->getChildByName(riv::kIconPlaceholder) != nullptr) {
        placeTable52Clip(own, content, String(riv::kIconPlaceholder));
        return;
    }
    for (int i = 1; i <= 5; ++i) {
        const String first = formatted(riv::kRootSlotFormat, i);
        const String second = formatted(riv::kRootSlotCopyFormat, i);
        // Both placeholders are hidden before the count is checked, so slots beyond n do not show
        // through. The placed clips are separate objects and stay visible.
        clip_->setChildVisible(first.c_str(), false);
        clip_->setChildVisible(second.c_str(), false);
        if (i <= n) {
            placeTable52Clip(rows[static_cast<size_t>(i - 1)], clip_, first, second);
        }
    }
}

void RewardItemView::showRowTexts(const GameData* row) {
    const String name = rowName(row);
    for (const char* n : {riv::kTitleAlt, riv::kTitle}) {
        if (TextField* f = field(clip_, n)) {
            f->setMultiline(true);
            f->setTextFitted(name);
        }
    }
    setText(clip_, riv::kSubtitle, text(riv::kRowSubtitleKey, "Character"));
}

// Writes the name into whichever title fields exist and picks one of three subtitles. Layout 20 or
// a ready count above 0 gives the first, a stock above 0 the second, anything else the third; a
// row that is not of table 29 also ends at the third, outside layout 20.
void RewardItemView::showItemTexts(const GameData* item) {
    const String name = stripTextMarkup(rowName(item));
    setText(clip_, riv::kTitleAlt, name);
    setText(clip_, riv::kTitle, name);
    const auto* itemRow = dynamic_cast<const Table29Data*>(item);
    int which = 2;
    if (layout_ == 20 || (itemRow != nullptr && itemRow->getReadyCount() > 0)) {
        which = 0;
    } else if (itemRow != nullptr && itemRow->getStockAmount() > 0) {
        which = 1;
    }
    setText(clip_, riv::kSubtitle, text(riv::kItemSubtitleKeys[which], riv::kItemSubtitleDefaults[which]));
}

void RewardItemView::showPortrait() {
    const GameData* row = entry_->row;
    // An entry of type 5 shows the portrait of the row its item refers to. If that item cannot be
    // found, the entry's own row is used.
    if (entry_->type == 5) {
        if (const auto* variant = dynamic_cast<const Table23Data*>(rewardType5Row(*entry_))) {
            row = variant->getReferencedRow().row();
        }
    }
    if (row == nullptr) {
        return;
    }
    stopAtFrame(child(clip_, riv::kRarity), getItemClass(row));
    // The portrait frame may be inside the background or directly in the clip, under one of two
    // names. If none is found, frame is null and placeIconSlot does nothing.
    MovieClip* container = child(clip_, riv::kBackground);
    if (container == nullptr) {
        container = clip_;
    }
    MovieClip* frame = child(container, riv::kPortraitPlaceholder);
    if (frame == nullptr) {
        frame = child(container, riv::kPortraitFrame);
    }
    const std::string exportName = row->getExportName().c_str();
    // The first ten characters of the row's export name are replaced by the portrait prefix: a
    // name of 14 characters keeps its last 4. The length check avoids an exception from substr and
    // leaves just prefix and suffix for names of ten characters or fewer.
    const String name = String(riv::kPortraitPrefix) + String(exportName.size() > 10 ? exportName.substr(10).c_str() : "") +
                        String(riv::kPortraitSuffix);
    auto slot = std::make_unique<DataClipSlot>(String(kRewardClipFile), name);
    placeIconSlot(std::move(slot), frame, riv::kPortraitSlot, 1);
}

void RewardItemView::showRowPortrait() { showRowPortraitOf(entry_->row); }

// Differs from showPortrait in looking for the frame directly in the clip and in building the
// export name with another prefix and no suffix. The row is a parameter so that showItemPortrait
// can pass the item's model row.
void RewardItemView::showRowPortraitOf(const GameData* row) {
    if (row == nullptr) {
        return;
    }
    stopAtFrame(child(clip_, riv::kRarity), getItemClass(row));
    MovieClip* frame = child(clip_, riv::kPortraitPlaceholder);
    if (frame == nullptr) {
        frame = child(clip_, riv::kPortraitFrame);
        if (frame != nullptr) {
            // The second frame is made fully opaque because the portrait is placed inside it and
            // would share its transparency.
            frame->setAlpha(1.0f);
        }
    }
    const std::string exportName = row->getExportName().c_str();
    const String name = String(riv::kRowPortraitPrefix) + String(exportName.size() > 10 ? exportName.substr(10).c_str() : "");
    placeIconSlot(std::make_unique<DataClipSlot>(String(kRewardClipFile), name), frame, riv::kPortraitSlot, 1);
}

void RewardItemView::showItemPortrait() { showRowPortraitOf(modelRowOf(rewardItemRow(*entry_))); }

// For types 4 and 24 the icon belongs to the item, for other types to the entry's row. The icon is
// the first table-52 row that belongs to it; without one the content clip still becomes opaque and
// items still get their status text.
void RewardItemView::showFramedIcon() {
    const bool item = entry_->type == 4 || entry_->type == 24;
    const GameData* row = item ? rewardItemRow(*entry_) : entry_->row;
    stopAtFrame(child(clip_, riv::kRarity), getItemClass(entry_->row));
    MovieClip* content = child(clip_, riv::kContent);
    if (content == nullptr) {
        return;
    }
    content->setAlpha(1.0f);
    if (const auto* variant = dynamic_cast<const Table52Data*>(findTable52RowAt(row, 0));
        variant != nullptr && content->getChildByName(riv::kIconPlaceholder) != nullptr) {
        auto slot = std::make_unique<DataClipSlot>(variant->getClipFile(), variant->getClipExport());
        // The frame is chosen before the slot is handed over, because placeIconSlot takes
        // ownership and may discard the slot.
        if (MovieClip* shown = slot->getClip()) {
            stopAtShown(*shown);
        }
        placeIconSlot(std::move(slot), content, riv::kIconPlaceholder, 3);
    }
    if (item) {
        setText(content, riv::kFramedStatusText, text(riv::kFramedItemKey, "Item"));
    }
}

// The placeholder is looked for in the clip and then inside the showcase. The result is null when
// neither has it, so callers check before using it. The view is returned unattached to a member;
// the caller must keep it.
std::unique_ptr<ItemIconView> RewardItemView::makeIconView(const GameData* row, const char* placeholder) {
    MovieClip* place = child(clip_, placeholder);
    if (place == nullptr) {
        if (MovieClip* showcase = child(clip_, riv::kShowcase)) {
            place = child(showcase, placeholder);
        }
    }
    if (place == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ItemIconView> view = ItemIconView::create(row, place, 1.0f);
    view->setTurntablesTouchable(false);
    return view;
}

// Places the model of modelRow, with further models where the rows call for them. linkedRow
// supplies the character, the companion and the scene, and modelRow stands in when it is null. If
// no placeholder is found the method returns with model_ unset, which update accepts.
void RewardItemView::addModelViewport(const GameData* modelRow, const GameData* linkedRow) {
    const Table29Data* look = modelRowOf(modelRow);
    if (linkedRow == nullptr) {
        linkedRow = modelRow;
    }
    // Only layouts 8 and 11 show the companion beside the model.
    const CompanionModel companion = layout_ == 8 || layout_ == 11 ? companionOf(look, linkedRow) : CompanionModel{};
    // Decides which alternative area is tried when the usual one is absent: form B when the
    // model's record names a companion, form C when it does not. It depends on the record alone,
    // not on whether this layout shows the companion.
    const bool namesCompanion = look != nullptr && look->getCompanion() != nullptr;
    setVisible(clip_->getChildByName(riv::kModelHiddenChild), false);
    MovieClip* container = clip_;
    DisplayObject* place = nullptr;
    const bool stage = riv::isStageLayout(layout_);
    if (stage) {
        place = clip_->getChildByName(riv::kModelPlaceholder);
        if (place == nullptr) {
            container = child(clip_, riv::kBackground);
            place = container != nullptr ? container->getChildByName(riv::kModelPlaceholder) : nullptr;
        }
    } else {
        modelArea_ = child(clip_, riv::kModelArea);
        if (modelArea_ == nullptr) {
            modelArea_ = child(clip_, namesCompanion ? riv::kModelAreaB : riv::kModelAreaC);
        }
        container = modelArea_;
        place = modelAreaPlace(modelArea_);
        // The placeholder's text of the other two area forms stays hidden.
        for (const char* other : {riv::kModelAreaB, riv::kModelAreaC}) {
            if (TextField* label = field(child(clip_, other), riv::kModelAreaPlaceholder)) {
                label->setVisible(false);
            }
        }
    }
    if (place == nullptr || place->getParent() == nullptr) {
        return;
    }
    Sprite* holder = place->getParent();
    // box is in the holder's coordinates and serves for positions; drawn serves for sizes. They
    // differ outside the stage layouts when the placeholder is scaled on its way to the screen.
    const QuadRect box = place->getBoundsIn(holder);
    // A stage is as large as the placeholder where it stands; the model area's views are as large as the
    // placeholder is drawn.
    const QuadRect drawn = stage ? box : place->getStageBounds();
    const float width = drawn.right - drawn.left;
    const float height = drawn.bottom - drawn.top;
    // The result is not null here, because the placeholder's parent was checked above and a
    // missing parent is the one case that returns null. Its viewport is still tested before each
    // use below.
    model_ = placeModelViewport(*place, stage ? 0 : 2, look, modelCharacterOf(linkedRow), false, !stage);
    if (companion.character != nullptr) {
        const Table29Data* linkedLook = modelRowOf(linkedRow);
        // Two ways to show the companion: inside the main viewport when the linked record shares
        // its view, or in a second display of its own otherwise.
        if (linkedLook != nullptr && linkedLook->sharesView() && model_->viewport() != nullptr) {
            // A further model of the main view, attached to its first model; the view moves aside for it.
            ModelView* first = model_->viewport()->firstModel();
            if (ModelView* added = addViewportModel(*model_->viewport(), companion.look, companion.character, nullptr,
                                                    Vector3{}, 0.0f, true)) {
                // The companion's node becomes a child of the first model's node and so moves with
                // it. The first model was fetched before the new one was added.
                if (first != nullptr) {
                    first->node.addChild(&added->node);
                }
                applyModelKind(*added, companion.character, 2);
            }
            // The shift is stored as well as applied, because update sets the position from the
            // placeholder again and would otherwise move the model back.
            modelShiftX_ = riv::kCompanionShift;
            model_->setPosition(model_->getX() + modelShiftX_, model_->getY());
        } else {
            companion_ = createModelViewport(2, companion.look, companion.character, false, true, width, height);
            companion_->setPosition((box.left + box.right) / 2.0f, (box.top + box.bottom) / 2.0f);
            // The main view was inserted at this same index before. With the placeholder at 4, the
            // main view stood at 5 and moves to 6, so the companion comes between the two.
            holder->addChildAt(companion_.get(), holder->getChildIndex(place) + 1);
            companion_->playAnimation(10, 0.0f);
            companion_->setAnimation(8, 9, 0.0f);
        }
    }
    // The paired model does not depend on the layout. It joins the main viewport at a zero offset
    // and, unlike the companion above, is not attached to the first model.
    const CompanionModel paired = pairedModelOf(modelRow, linkedRow);
    if (paired.character != nullptr && model_->viewport() != nullptr) {
        if (ModelView* added = addViewportModel(*model_->viewport(), paired.look, paired.character, nullptr,
                                                Vector3{}, 0.0f, true)) {
            applyModelKind(*added, paired.character, 2);
        }
    }
    if (stage) {
        // The scene the linked row's model record names, behind the models.
        const Table29Data* record = modelRowOf(linkedRow);
        const String scene = getModelSceneFile(record);
        // Selects which of the two selectors is passed for the scene; stage layouts outside these
        // four use the second.
        const bool first = layout_ == 16 || layout_ == 22 || layout_ == 25 || layout_ == 26;
        if (model_->viewport() != nullptr) {
            setViewportScene(*model_->viewport(), scene,
                             first ? viewport_scene::kFirstSelector : viewport_scene::kSecondSelector, 2);
        }
        model_->setAnimation(14, -1, -1.0f);
    } else {
        model_->playAnimation(10, 0.0f);
    }
}

// Creates a viewport display centred on the placeholder and hides the placeholder. A box from 10
// to 110 puts the centre at 60. asDrawn takes the size from the stage bounds instead of the
// holder's coordinates. The holder receives a plain pointer, so the caller must keep the returned
// display as long as it is shown. Null when the placeholder has no parent.
std::unique_ptr<ModelViewportDisplay> placeModelViewport(DisplayObject& place, int kind, const Table29Data* look,
                                                         const CharacterData* character, bool lighting, bool asDrawn) {
    Sprite* holder = place.getParent();
    if (holder == nullptr) {
        return nullptr;
    }
    const QuadRect box = place.getBoundsIn(holder);
    const QuadRect drawn = asDrawn ? place.getStageBounds() : box;
    std::unique_ptr<ModelViewportDisplay> view = createModelViewport(kind, look, character, lighting, true,
                                                                     drawn.right - drawn.left, drawn.bottom - drawn.top);
    view->setPosition((box.left + box.right) / 2.0f, (box.top + box.bottom) / 2.0f);
    holder->addChildAt(view.get(), holder->getChildIndex(&place) + 1);
    place.setVisible(false);
    return view;
}

DisplayObject* modelAreaPlace(MovieClip* area) {
    return area != nullptr ? area->getChildByName(riv::kModelAreaPlaceholder) : nullptr;
}

void RewardItemView::loadProfileIcon(DataClipSlot& slot, int32_t id) {
    slot.loadClip(String(kRewardClipFile), rewardProfileIconExport(id));
}

// The rarity template with the rarity's name and second text.
String rarityText(int32_t rarity) {
    const String name = text(formatted(riv::kRarityNameFormat, rarity).c_str(), "");
    const String second = text(formatted(riv::kRaritySecondFormat, rarity).c_str(), "");
    return replaced(replaced(text(riv::kRarityTemplateKey, "<NAME> <TEXT>"), riv::kNamePlaceholder, name),
                    riv::kTextPlaceholder, second);
}

// For these entries the extra field holds the rarity. It selects the composed text and is used
// directly as a frame number, where stopAtFrame ignores values the clips do not have.
void RewardItemView::showRarityTexts() {
    const int32_t rarity = entry_->extra;
    const String composed = rarityText(rarity);
    setText(clip_, riv::kCaptionText, text(riv::kCaptionKey, "Random"));
    // A language that swaps sides puts the rarity first.
    const auto* language = dynamic_cast<const Table01Data*>(getSelectedGameData());
    const bool swapped = language != nullptr && language->swapSides;
    setText(clip_, swapped ? riv::kSecondRarityText : riv::kRarityText, text(riv::kNewCharacterKey, "New"));
    setText(clip_, swapped ? riv::kRarityText : riv::kSecondRarityText, composed);
    MovieClip* icon = child(clip_, riv::kIconPlaceholder);
    if (icon == nullptr) {
        // The inner child call may return null and the outer one accepts that, so no separate
        // check is needed for a missing background.
        icon = child(child(clip_, riv::kBackground), riv::kIconPlaceholder);
    }
    stopAtFrame(icon, rarity);
    stopAtFrame(child(clip_, riv::kRarity), rarity);
}

// The layout decides how the character appears: portrait, framed icon, item icon, showcase view or
// 3D model. Layouts without a case of their own get the row texts and a model. The breaks lead to
// the amount box at the end, so a new case should not return early.
void RewardItemView::showCharacter() {
    const GameData* row = entry_->row;
    const String name = rowName(row);
    switch (layout_) {
    case 2:
        showPortrait();
        if (TextField* f = field(clip_, riv::kTitle) != nullptr ? field(clip_, riv::kTitle) : field(clip_, riv::kTitleAlt)) {
            f->setText(name);
        }
        setText(clip_, riv::kRarityText, rarityText(getItemClass(row)));
        setText(clip_, riv::kBannerText, upper(text(riv::kBannerKey, "New")));
        setText(clip_, riv::kFurtherText, text(riv::kFurtherKey, "Unlocked"));
        break;
    case 3:
        showPortrait();
        setText(clip_, riv::kTitle, text(riv::kNewCharacterKey, "New character"));
        setText(clip_, riv::kNameText, name);
        break;
    case 8:
        // The null linked row is replaced by the row itself, so this is the same as passing the
        // row twice.
        addModelViewport(row, nullptr);
        setText(clip_, riv::kTitle,
                replaced(text(formatted(riv::kTypeTemplateFormat, entry_->type).c_str(), "<NAME>"),
                         riv::kNamePlaceholder, name));
        break;
    case 9:
        showRowPortrait();
        break;
    case 27:
        showFramedIcon();
        break;
    case 32:
        if (!placeTable52Clip(findTable52RowAt(row, 0), clip_, String(riv::kItemIconPlaceholder))) {
            debugLog(String("reward view: no item icon for the character"));
        }
        if (TextField* alt = field(clip_, riv::kTitleAlt)) {
            alt->setMultiline(true);
            alt->setText(name);
        }
        setText(clip_, riv::kSubtitle, text(riv::kRowSubtitleKey, "Character"));
        break;
    case 28:
        iconView_ = makeIconView(row, riv::kShowcasePlaceholder);
        setText(clip_, riv::kDescription,
                replaced(text(formatted(riv::kTypeTemplateFormat, entry_->type).c_str(), "<NAME>"),
                         riv::kNamePlaceholder, name));
        showRarityLabel(child(clip_, riv::kRarityLabel), getItemClass(row));
        break;
    case 33:
        secondIconView_ = makeIconView(row, riv::kIconViewPlaceholder);
        if (secondIconView_ != nullptr) {
            // Steps the icon view once with no time elapsed, ahead of its first regular update.
            secondIconView_->update(0.0f);
        }
        showRowTexts(row);
        break;
    default:
        showRowTexts(row);
        addModelViewport(row, row);
        break;
    }
    showAmountBox();
}

// Follows the same layout numbers as showCharacter, but with the item's row and names cleaned of
// markup. A missing item leads to empty names. No amount box is shown for items.
void RewardItemView::showItem() {
    const GameData* item = rewardItemRow(*entry_);
    const String name = stripTextMarkup(rowName(item));
    switch (layout_) {
    case 8:
        addModelViewport(item, item);
        setText(clip_, riv::kTitle,
                replaced(text(formatted(riv::kTypeTemplateFormat, entry_->type).c_str(), "<NAME>"),
                         riv::kNamePlaceholder, name));
        break;
    case 9:
        showItemPortrait();
        break;
    case 27:
        showFramedIcon();
        break;
    case 28: {
        iconView_ = makeIconView(item, riv::kShowcasePlaceholder);
        const auto* itemRow = dynamic_cast<const Table29Data*>(item);
        // An item that names one of the start-up animation names plays it (the 22nd name is the empty one).
        const String animationName = itemRow != nullptr ? itemRow->getViewAnimation() : String();
        // An empty animation name counts as 0 and is skipped, as is an index outside 1 to 22. The
        // view is checked too, since the showcase placeholder may be missing.
        if (const int animation = animationName.isEmpty() ? 0 : rewardTypeIndex(animationName);
            animation >= 1 && animation <= 22 && iconView_ != nullptr) {
            iconView_->playAnimation(animation, 1.0f);
            iconView_->setAnimation(animation, -1, -1.0f);
        }
        showItemTexts(item);
        break;
    }
    case 33:
        secondIconView_ = makeIconView(item, riv::kIconViewPlaceholder);
        if (secondIconView_ != nullptr) {
            secondIconView_->update(0.0f);
        }
        showItemTexts(item);
        break;
    default: {
        showItemTexts(item);
        setVisible(clip_->getChildByName(riv::kItemHiddenChild), false);
        const auto* itemRow = dynamic_cast<const Table29Data*>(item);
        const bool owned = itemRow != nullptr && itemRow->showsOwnedBadge();
        if (MovieClip* badge = child(clip_, riv::kOwnedBadge)) {
            // The badge is switched both ways, so a badge that is visible in the clip gets hidden
            // for an item that does not show it.
            badge->setVisible(owned);
            if (owned) {
                setText(badge, riv::kOwnedBadgeText, text(riv::kOwnedKey, "Owned"));
            }
        }
        addModelViewport(item, item);
        break;
    }
    }
}

// The item may be missing: the card is then created with a null item, the title reads as gear and
// the name field is left alone.
void RewardItemView::showSlotItem() {
    const auto* variant = dynamic_cast<const Table23Data*>(rewardType5Row(*entry_));
    showPortrait();
    MovieClip* area = child(child(clip_, riv::kBackground), riv::kSlotCardArea);
    if (area == nullptr) {
        area = child(clip_, riv::kSlotCardArea);
    }
    DisplayObject* place = area != nullptr ? area->getChildByName(riv::kSlotCardPlaceholder) : nullptr;
    if (area != nullptr && place != nullptr) {
        slotCard_ = GearSlotCard::create(7, variant, place);
        if (slotCard_->button() != nullptr) {
            // The card is for display here, so its button takes no input. It is inserted at the
            // placeholder's own index, which puts it before the placeholder, and the placeholder
            // is not hidden.
            slotCard_->button()->setInteractive(false);
            area->addChildAt(slotCard_->button(), area->getChildIndex(place));
        }
    }
    // Parameter 5 marks the star item, which changes the title and nothing else here.
    const bool star = variant != nullptr && variant->getParam() == 5;
    if (TextField* title = field(clip_, riv::kTitle)) {
        title->setTextFitted(upper(text(riv::kSlotTitleKeys[star ? 0 : 1], star ? "Star item" : "Gear")));
    }
    if (TextField* nameField = field(clip_, riv::kNameText); nameField != nullptr && variant != nullptr) {
        ItemTextRef(variant).writeName(*nameField, false, false);
    }
}

// Adds up the amounts of three entry types over the matching bundles and writes them to three
// fields. Without progress data or a matching bundle this is logged and the fields show 0.
void RewardItemView::showSums() {
    int64_t sums[3] = {0, 0, 0};
    const HomeSettings* progress = currentProgress();
    // The record's rewards may come in several bundles of its kind and id: every one adds to the sums.
    bool found = false;
    bool seen[3] = {false, false, false};
    for (size_t b = 0; progress != nullptr && b < progress->bundles.size(); ++b) {
        const RewardBundle* bundle = progress->bundles[b].get();
        if (bundle == nullptr || bundle->kind != 11 || bundle->id != entry_->extra) {
            continue;
        }
        found = true;
        for (int i = 0; i < bundle->rewards.count(); ++i) {
            const RewardEntry* e = bundle->rewards.at(i);
            // The slot is the index into sums and kSumTexts: type 1 goes to 0, type 41 to 1 and
            // type 38 to 2. Other types are logged and left out.
            const int slot = e->type == 1 ? 0 : e->type == 41 ? 1 : e->type == 38 ? 2 : -1;
            if (slot < 0) {
                debugLog(String::format("reward view: record %d holds an entry of type %d", entry_->extra, e->type));
                continue;
            }
            // A repeated type is just reported; its amount is still added.
            if (seen[slot]) {
                debugLog(String::format("reward view: record %d holds a second entry of type %d", entry_->extra,
                                        e->type));
            }
            seen[slot] = true;
            // The addition is done in 64 bits and clamped at once, so it cannot overflow and the
            // cast to 32 bits below keeps the value: 2147483647 plus 5 stays 2147483647.
            sums[slot] = std::clamp<int64_t>(sums[slot] + e->value, INT32_MIN, INT32_MAX);
        }
    }
    if (!found) {
        debugLog(String::format("reward view: no record %d of kind 11", entry_->extra));
    }
    for (int i = 0; i < 3; ++i) {
        setText(clip_, riv::kSumTexts[i], String::valueOf(static_cast<int32_t>(sums[i])));
    }
}

void RewardItemView::showStats() {
    const HomeLogic* logic = currentHomeLogic();
    const PlayerState* player = logic != nullptr ? logic->getPlayerState() : nullptr;
    if (player == nullptr) {
        return; // the player's stats are known at the home only
    }
    MovieClip* panel = child(clip_, riv::kStatsArea);
    if (panel == nullptr) {
        panel = child(clip_, riv::kStatsAreaAlt);
    }
    const GameData* row = entry_->row;
    const int32_t points = player->getValue4(row);
    // The points are passed for both value arguments. The panel may be null here when neither area
    // name exists in the clip.
    showIndexedValuesInPanel(logic->getTierTable(), panel, riv::kStatsKind, points, points, true,
                             player->getLevel(row));
}

// Collects the rows available for the rarity, shuffles them and starts with the front one;
// cycleShowcase goes through the rest in that shuffled order. With no home or no rows the
// description and the label are still written.
void RewardItemView::showRarityShowcase() {
    const int32_t rarity = entry_->extra;
    if (const HomeLogic* logic = currentHomeLogic()) {
        collectAvailableRowsOfRarity(*logic, rarity, variantRows_);
    }
    if (!variantRows_.empty()) {
        BattleRandom random(static_cast<int32_t>(std::rand()));
        shuffleEntries(variantRows_.data(), static_cast<int32_t>(variantRows_.size()), random.state);
        if (MovieClip* showcase = child(clip_, riv::kShowcase)) {
            showcase->play();
        }
        iconView_ = makeIconView(variantRows_.front(), riv::kShowcasePlaceholder);
    }
    setText(clip_, riv::kDescription,
            replaced(text(riv::kShowcaseTemplateKey, "<TEXT>"), riv::kTextPlaceholder,
                     text(formatted(riv::kRarityNameFormat, rarity).c_str(), "")));
    showRarityLabel(child(clip_, riv::kRarityLabel), rarity);
}

void RewardItemView::cycleShowcase() {
    MovieClip* showcase = child(clip_, riv::kShowcase);
    // Waits until the showcase has reached its last frame: with 30 frames nothing happens before
    // frame 29. With fewer than two rows there is nothing to change to, so the showcase is not
    // restarted.
    if (showcase == nullptr || variantRows_.size() < 2 || showcase->getCurrentFrame() < showcase->getFrameCount() - 1) {
        return;
    }
    // Wraps around at the end: three rows give 0, 1, 2 and then 0 again.
    variantIndex_ = (variantIndex_ + 1) % static_cast<int>(variantRows_.size());
    showcase->play();
    if (iconView_ != nullptr) {
        iconView_->setItem(variantRows_[static_cast<size_t>(variantIndex_)], 1.0f);
    }
}

void RewardItemView::showInputField() {
    const Table76Data* row = DataTables::getRowAs<Table76Data>(76, entry_->extra);
    if (row == nullptr) {
        debugLog(String("reward view: no title row for the entry field"));
        return;
    }
    // The local variable has the same name as the helper and hides it from its own declaration on,
    // so the helper is called with its namespace.
    TextField* field = reward_view_ops::field(clip_, riv::kInputText);
    if (field == nullptr) {
        return;
    }
    // The input field works on a text field that belongs to the clip, which is why the destructor
    // resets it first.
    input_ = std::make_unique<PanelInputField>(field);
    input_->setText(rowName(row));
    const String& placeholder = row->getPlaceholderText();
    input_->setPlaceholder(placeholder.isEmpty() ? String() : text(placeholder.c_str(), ""));
    field->fitText();
}

// The last step of build. It adds what is particular to the entry type; a type without a case
// keeps what the general steps have shown.
void RewardItemView::showTypeContents() {
    const int32_t type = entry_->type;
    switch (type) {
    case 1:
        if (layout_ != 9 && layout_ != 27) {
            const HomeContext* context = currentRewardHomeContext();
            // A negative index from the ladder search is raised to 0, and without a home context
            // tier 0 is used as well.
            const int32_t tier = context != nullptr ? std::max(0, context->findNearestLadderIndex(entry_->value)) : 0;
            MovieClip* background = child(clip_, riv::kBackground);
            // The tier is shown in one of two ways: as a frame of the background, in layout 2 or
            // when the clip has a background but no icon placeholder, or as a separate icon whose
            // export name contains the tier.
            if (layout_ == 2 || (clip_->getChildByName(riv::kIconPlaceholder) == nullptr && background != nullptr)) {
                stopAtFrame(background, tier);
            } else {
                auto slot = std::make_unique<DataClipSlot>(String(kRewardClipFile), formatted(riv::kTierExportFormat, tier));
                placeIconSlot(std::move(slot), clip_, riv::kIconPlaceholder, 2);
            }
        }
        break;
    case 2:
    case 31:
        if (layout_ != 28) {
            showRarityTexts();
        } else {
            showRarityShowcase();
        }
        showAmountBox();
        break;
    case 3:
    case 30:
        showCharacter();
        break;
    case 4:
    case 24:
        showItem();
        break;
    case 5:
        showSlotItem();
        break;
    case 8: {
        showPortrait();
        MovieClip* container = child(clip_, riv::kBackground) != nullptr ? child(clip_, riv::kBackground) : clip_;
        // The points go into the amount box inside the container when there is one, else straight
        // into the container. The container itself is the background, or the clip when it has
        // none.
        MovieClip* area = child(container, riv::kAmountBox);
        setText(area != nullptr ? area : container, riv::kCountText, formatted(riv::kPointsFormat, entry_->value));
        showStats();
        break;
    }
    case 12:
    case 41: {
        const auto& keys = type == 12 ? riv::kType12Keys : riv::kType41Keys;
        setText(clip_, riv::kTextA, text(keys[0], "Points"));
        setText(clip_, riv::kTextB, text(keys[1], "for every character"));
        break;
    }
    case 13: {
        auto slot = std::make_unique<DataClipSlot>(String(), String());
        // Id 7 borrows the icon of id 4, but the title below still uses id 7.
        loadProfileIcon(*slot, entry_->extra == 7 ? 4 : entry_->extra);
        placeIconSlot(std::move(slot), clip_, riv::kCountHolder, 3);
        const int32_t id = entry_->extra;
        const HomeModel* model = currentHomeModel();
        String title;
        if (id == 4) {
            title = text(riv::kProfileTitleKeys[0], "Profile icon");
        } else if (id == 3 && model != nullptr && model->getIntValue(18, 0) == 1) {
            title = text(riv::kProfileTitleKeys[1], "Player icon");
        } else if (id == 14 || id == 8 || id == 7) {
            // Maps the id to its title key: 14 to index 2, 8 to 3 and 7 to 4.
            title = text(riv::kProfileTitleKeys[id == 14 ? 2 : id == 8 ? 3 : 4], "Event icon");
        } else {
            const ProfileEntry* profile = model != nullptr ? model->findProfileEntry(id) : nullptr;
            const int32_t kind = profile != nullptr ? profile->getKind() : -1;
            // Entries of kind 6 have a text for each id, other kinds share one for the kind.
            // Without a profile entry the kind is -1, and a key with no text leaves the name part
            // empty.
            const String key = kind == 6 ? formatted(riv::kProfileKindSixFormat, id) : formatted(riv::kProfileKindFormat, kind);
            title = replaced(text(formatted(riv::kTypeTemplateFormat, 13).c_str(), "<NAME>"), riv::kNamePlaceholder,
                             text(key.c_str(), ""));
        }
        setText(clip_, riv::kTitle, title);
        break;
    }
    case 16:
        if (const Table02Data* offer = findTable02RowNearestAmount(entry_->value)) {
            stopAtFrame(child(clip_, riv::kBackground), offer->iconFrame);
            if (clip_->getChildByName(riv::kIconPlaceholder) != nullptr) {
                auto slot = std::make_unique<DataClipSlot>(String(kRewardClipFile), offer->getExportName());
                placeIconSlot(std::move(slot), clip_, riv::kIconPlaceholder, layout_ == 3 ? 5 : 3);
            }
        }
        break;
    case 18:
        setText(clip_, riv::kTitle, text(riv::kType18Key, "Bonus"));
        break;
    case 44:
        setText(clip_, riv::kTitle, text(riv::kType44Key, "Bonus"));
        break;
    case 19: {
        const auto* variant = dynamic_cast<const Table52Data*>(table52RowOf(*entry_));
        // The row may be null here; placeTable52Clip then refuses it and the icon is left out.
        showTable52Icons({variant});
        const String linkedName = variant != nullptr ? rowName(variant->character.get()) : String();
        setText(clip_, riv::kLinkedName, linkedName);
        if (layout_ == 2) {
            const int32_t rarity = choiceRowClass(variant);
            MovieClip* label = child(clip_, riv::kSecondRarityLabel);
            // This label clip is used for classes 0 to 2, while showRarityLabel accepts 2 to 5, so
            // that helper cannot stand in here.
            if (rarity >= 0 && rarity <= 2) {
                const String name = formatted(riv::kRarityLabelFormat, rarity);
                if (label != nullptr && clipHasFrameLabel(label, name)) {
                    label->gotoAndStop(label->getFrameIndexByLabel(name.c_str()));
                }
            } else {
                debugLog(String::format("reward view: no label for rarity %d", rarity));
                if (label != nullptr && clipHasFrameLabel(label, String(riv::kRarityDefaultLabel))) {
                    label->gotoAndStopAtLabel(riv::kRarityDefaultLabel);
                }
            }
            setText(clip_, riv::kTitleAlt, rarityText(rarity));
            setText(clip_, riv::kSubtitle, linkedName);
        }
        break;
    }
    case 22:
        if (!placeTable52Clip(findTable52RowAt(entry_->row, 0), clip_, String(riv::kItemIconPlaceholder))) {
            debugLog(String("reward view: no item icon for the entry's row"));
        }
        setText(clip_, riv::kLinkedName, rowName(entry_->row));
        break;
    case 20:
        // A group with a linked row is shown as that single row, with the type's name as title and
        // the owner's name beside it. A group without one shows its member rows as icons.
        if (const auto* group = dynamic_cast<const Table53Data*>(rewardTable53Row(*entry_));
            group != nullptr && group->linkedTable52Row.get() != nullptr) {
            const Table52Data* linked = group->linkedTable52Row.get();
            placeTable52Clip(linked, clip_, String(riv::kItemIconPlaceholder));
            const auto* row = static_cast<const Table45Data*>(typeRow_);
            if (row != nullptr) {
                setText(clip_, riv::kTitle, text(row->getNameKey().c_str(), ""));
            }
            // The character is preferred over the item. The cast gives both branches of the
            // conditional a common type.
            const GameData* named = linked->character.get() != nullptr ? static_cast<const GameData*>(linked->character.get())
                                                                       : linked->item.get();
            setText(clip_, riv::kLinkedName, rowName(named));
        } else if (group != nullptr) {
            std::vector<const GameData*> rows;
            for (const Table52Data* r : group->group()) {
                rows.push_back(r);
            }
            showTable52Icons(rows);
            const String name = rowName(group);
            // An empty name or the marker keeps the title that showTitle has written before.
            if (!name.isEmpty() && name != String(riv::kNoNameMarker)) {
                setText(clip_, riv::kTitle, name);
            }
            placeIconSlot(DataClipSlot::forRow(group), child(clip_, riv::kBundleFrame), riv::kIconPlaceholder, 3);
        }
        break;
    case 23:
        stopAtFrame(child(child(clip_, riv::kCountHolder), riv::kRarity), entry_->extra);
        break;
    case 25: {
        std::unique_ptr<DataClipSlot> slot = DataClipSlot::forRow(rewardType25Row(*entry_));
        if (clip_->getChildByName(riv::kIconPlaceholder) != nullptr) {
            placeIconSlot(std::move(slot), clip_, riv::kIconPlaceholder, 3);
        } else if (clip_->getChildByName(riv::kContent) != nullptr) {
            // Here the content child itself serves as the placeholder, so it is hidden once the
            // icon stands in its place.
            placeIconSlot(std::move(slot), clip_, riv::kContent, 3);
        } else {
            debugLog(String("reward view: no place for the order icon"));
        }
        break;
    }
    case 26: {
        const GameData* item = rewardItemRow(*entry_);
        addModelViewport(item, item);
        if (TextField* title = field(clip_, riv::kTitle)) {
            title->setMultiline(true);
            title->setText(stripTextMarkup(rowName(item)));
        }
        if (layout_ == 24) {
            setText(clip_, riv::kTitleAlt, text(riv::kType26AltKey, "New look"));
        }
        break;
    }
    case 27: {
        MovieClip* rarity = child(child(clip_, riv::kCountHolder), riv::kRarity);
        // A frame label for the kind is tried first. If the clip has none, the number is used as a
        // frame index, and stopAtFrame ignores it when it is out of range.
        if (!showKindLabel(rarity, entry_->extra)) {
            stopAtFrame(rarity, entry_->extra);
        }
        break;
    }
    case 29: {
        setText(clip_, riv::kTitle, text(riv::kType29Key, "Profile icon"));
        auto slot = std::make_unique<DataClipSlot>(String(kRewardClipFile), String(riv::kType29Export));
        placeIconSlot(std::move(slot), clip_, riv::kCountHolder, 3);
        break;
    }
    case 35: {
        const GameData* place = rewardTable68Row(*entry_);
        MovieClip* parent = clip_->getChildByName(riv::kIconPlaceholder) != nullptr ? clip_ : child(clip_, riv::kContent);
        if (!placeRowClip(place, parent, String(riv::kIconPlaceholder))) {
            debugLog(String("reward view: no place for the place clip"));
        }
        const auto* pose = dynamic_cast<const Table68Data*>(place);
        // The linked name comes from the row's character, or from its item when there is no
        // character. A row of another class or a missing row gives an empty name.
        const GameData* shown = pose == nullptr                      ? nullptr
                                : pose->character.get() != nullptr ? static_cast<const GameData*>(pose->character.get())
                                                                     : pose->item.get();
        setText(clip_, riv::kLinkedName, rowName(shown));
        break;
    }
    case 37:
        setText(clip_, riv::kTitle, entry_->value == 2 ? text(riv::kType37Keys[0], "Full pass")
                                                        : text(riv::kType37Keys[1], "Pass"));
        break;
    case 38:
    case 39: {
        MovieClip* icon = child(clip_, riv::kIconPlaceholder);
        if (layout_ == 3 && icon != nullptr) {
            const auto* row = static_cast<const Table45Data*>(typeRow_);
            const int32_t band = row != nullptr ? row->getCountFrame(entry_->value) : -1;
            // A band that is negative or beyond the icon's frames becomes frame 0, whereas
            // showAmount leaves the background alone in that case. In an icon of 4 frames, band 3
            // is shown and band 4 gives 0.
            icon->gotoAndStop(band < 0 || band >= icon->getFrameCount() ? 0 : band);
        } else if (layout_ >= 5 && layout_ <= 8 && icon != nullptr) {
            // Layouts 5 to 7 show frame 0 and layout 8 shows frame 1, whatever the amount is.
            icon->gotoAndStop(layout_ == 8 ? 1 : 0);
        }
        break;
    }
    case 42:
        showSums();
        break;
    case 43:
        showInputField();
        break;
    default:
        break;
    }
}

// Positions are set before the parts are updated, so the models are stepped at their new place.
// Parts that were not created are skipped, which lets an empty view be updated too.
void RewardItemView::update(float dt) {
    if (!firstUpdateDone_) {
        // The flag is set before the checks, so this step runs once even when there is no entry or
        // no item.
        firstUpdateDone_ = true;
        if (entry_ != nullptr && clip_ != nullptr && (entry_->type == 4 || entry_->type == 24)) {
            // The item's second text (a text key, shown as it stands when it names no text).
            if (const auto* item = dynamic_cast<const Table29Data*>(rewardItemRow(*entry_))) {
                setText(clip_, riv::kItemSecondText, text(item->text2.c_str(), item->text2.c_str()));
            }
        }
    }
    // Outside the stage layouts the models follow their area's placeholder.
    if (modelArea_ != nullptr && model_ != nullptr && !riv::isStageLayout(layout_)) {
        if (DisplayObject* place = modelArea_->getChildByName(riv::kModelAreaPlaceholder)) {
            if (Sprite* holder = place->getParent()) {
                // The position is read again on each update because the placeholder can move with
                // its clip. The main model adds the stored shift, which makes room for a companion
                // in the same view; a companion with its own display stays at the centre.
                const QuadRect box = place->getBoundsIn(holder);
                const float x = (box.left + box.right) / 2.0f;
                const float y = (box.top + box.bottom) / 2.0f;
                model_->setPosition(x + modelShiftX_, y);
                if (companion_ != nullptr) {
                    companion_->setPosition(x, y);
                }
            }
        }
    }
    if (model_ != nullptr) {
        model_->update(dt);
    }
    if (companion_ != nullptr) {
        companion_->update(dt);
    }
    if (iconView_ != nullptr) {
        iconView_->update(dt);
    }
    if (secondIconView_ != nullptr) {
        secondIconView_->update(dt);
    }
    if (layout_ == 28 && clip_ != nullptr) {
        cycleShowcase();
    }
}

} // namespace ql
