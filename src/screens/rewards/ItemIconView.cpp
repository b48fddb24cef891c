/*
 * Shows a row's 3D models inside a clip, with turntables to turn them and an info button that
 * carries a badge. The free functions resolve a row to its model row, character, voices and
 * accompanying models; setItem uses them to choose a turntable, build the viewports and set the
 * badge. create must wrap the clip's children before it calls setItem, since the viewports are
 * built on a wrapped turntable. The turntables point at the viewport in main_, so they are
 * detached before main_ is replaced or destroyed. Button presses come back to the view as its
 * listener and lead to a hint or a voice.
 */
#include "screens/rewards/ItemIconView.h"

#include <initializer_list>

#include "app/ModelViewportDisplay.h"
#include "app/SoundManager.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "scene3d/ModelHolder.h"
#include "screens/rewards/ItemBadge.h"
#include "screens/rewards/ModelTurntableButton.h"
#include "screens/rewards/RowHint.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"

namespace ql {

// A table-29 row stands for itself; a character, or a table-23 row through the character it refers
// to, gives that character's default appearance. Null and other row types give null, since the
// casts fail.
const Table29Data* modelRowOf(const GameData* row) {
    if (const auto* item = dynamic_cast<const Table29Data*>(row)) {
        return item;
    }
    if (const CharacterData* character = modelCharacterOf(row)) {
        return character->getDefaultAppearance();
    }
    return nullptr;
}

// A table-29 row gives null here although modelRowOf accepts it, so for such a row the viewport is
// created from the model row without a character.
const CharacterData* modelCharacterOf(const GameData* row) {
    if (const auto* character = dynamic_cast<const CharacterData*>(row)) {
        return character;
    }
    if (const auto* entry = dynamic_cast<const Table23Data*>(row)) {
        return entry->getReferencedRow().get();
    }
    return nullptr;
}

const CharacterData* skinCharacterOf(const Table29Data* skin) {
    if (skin == nullptr) {
        return nullptr;
    }
    const Table44Data* partner = skin->getPartner().get();
    if (partner != nullptr && partner->character.get() != nullptr) {
        return partner->character.get();
    }
    // A partner that names no character: the character whose own item the row is.
    for (int i = 0;; ++i) {
        // The scan has no row count to go by: the first index without a character row ends it, and
        // the skin then belongs to no character.
        const auto* character = DataTables::getRowAs<CharacterData>(16, i);
        if (character == nullptr) {
            return nullptr;
        }
        if (character->getTable29Row().row() == skin) {
            return character;
        }
    }
}

// Holds at most two rows, in the order of the sound ids; a sound the character lacks is left out.
// A null skin, or one without a character, gives an empty list.
std::vector<const Table04Data*> characterVoiceRows(const Table29Data* skin) {
    std::vector<const Table04Data*> rows;
    if (const CharacterData* character = skinCharacterOf(skin)) {
        for (int sound : {item_icon_view::kVoiceSound, item_icon_view::kSecondVoiceSound}) {
            if (const Table04Data* row = character->getSound(sound, skin)) {
                rows.push_back(row);
            }
        }
    }
    return rows;
}

bool playCharacterVoice(const Table29Data* skin, float volume) {
    return SoundManager::instance().playOneAtOnce(characterVoiceRows(skin), volume);
}

// The look comes from the linked row's own model row when that names one, else from the
// companion's default appearance. Without either look the result is empty, character included,
// which setItem has to make up for.
CompanionModel companionOf(const Table29Data* modelRow, const GameData* linked) {
    const auto* companion =
        modelRow != nullptr ? dynamic_cast<const CharacterData*>(modelRow->getCompanion()) : nullptr;
    if (companion == nullptr || !modelRow->showsCompanion()) {
        return {};
    }
    const Table29Data* linkedLook = modelRowOf(linked);
    const Table29Data* look = linkedLook != nullptr ? linkedLook->ref2.get() : nullptr;
    if (look == nullptr) {
        look = companion->getDefaultAppearance();
    }
    return look != nullptr ? CompanionModel{companion, look} : CompanionModel{};
}

CompanionModel pairedModelOf(const GameData* modelRow, const GameData* linked) {
    if (modelRow == nullptr) {
        return {};
    }
    // The first entry with the row's name decides, even when its character is not found. The look
    // is searched under the linked row's name plus the suffix, and the default appearance steps in
    // when no such row exists.
    for (const PairedModelRow& paired : kPairedModelRows) {
        if (modelRow->getName() != String(paired.row)) {
            continue;
        }
        const auto* character =
            dynamic_cast<const CharacterData*>(DataTables::findInTable(String(paired.character), 16, nullptr));
        if (character == nullptr) {
            return {};
        }
        const Table29Data* look = nullptr;
        if (linked != nullptr) {
            look = dynamic_cast<const Table29Data*>(
                DataTables::findInTable(linked->getName() + String(kPairedLookSuffix), 29, nullptr));
        }
        if (look == nullptr) {
            look = character->getDefaultAppearance();
        }
        return look != nullptr ? CompanionModel{character, look} : CompanionModel{};
    }
    return {};
}

namespace icon_view_ops {

// The named child of `parent` wrapped in a game button in its place, reporting to `listener`.
GameButton* wrapChild(MovieClip* parent, const char* name, IButtonListener* listener) {
    DisplayObject* child = parent != nullptr ? parent->getChildByName(name) : nullptr;
    // The replacement is made in this parent's own child list, so a child held by another clip is
    // refused.
    if (child == nullptr || child->getParent() != parent) {
        return nullptr;
    }
    GameButton* button = replaceChildWithGameButton(*parent, child, name);
    if (button != nullptr) {
        button->setListener(listener);
    }
    return button;
}

// The named child of `parent` as a turntable in its place, reporting taps to `listener`.
ModelTurntableButton* wrapTurntable(MovieClip* parent, const char* name, IButtonListener* listener) {
    DisplayObject* child = parent != nullptr ? parent->getChildByName(name) : nullptr;
    if (child == nullptr || child->getParent() != parent) {
        return nullptr;
    }
    return ModelTurntableButton::replaceChild(*parent, child, name, listener);
}

float heightOf(DisplayObject* object) {
    if (object == nullptr) {
        return 0.0f;
    }
    // Measured in the object's own coordinates, so scaling applied by the clips around it does not
    // change the size.
    const QuadRect box = object->getBoundsIn(object);
    return box.bottom - box.top;
}

} // namespace icon_view_ops

using namespace icon_view_ops;

// The view can exist without a clip: it then keeps the row but has no turntables, viewports or
// badge, and the other methods skip what is absent.
std::unique_ptr<ItemIconView> ItemIconView::create(const GameData* row, MovieClip* clip, float timeFactor) {
    namespace iv = item_icon_view;
    std::unique_ptr<ItemIconView> view(new ItemIconView());
    view->row_ = row;
    if (clip != nullptr) {
        MovieClip* single = clip->findMovieClip(iv::kSinglePart);
        MovieClip* twin = clip->findMovieClip(iv::kDoublePart);
        if (DisplayObject* still = clip->getChildByName(iv::kStillChild)) {
            still->setInteractive(false);
        }
        // A clip without a single part is searched itself for the first turntable, while the
        // second one exists only inside a double part. Without that second turntable setItem never
        // picks the two-model arrangement.
        view->turntableA_.reset(wrapTurntable(single != nullptr ? single : clip, iv::kTurntableArea, view.get()));
        if (twin != nullptr) {
            view->turntableB_.reset(wrapTurntable(twin, iv::kTurntableArea, view.get()));
        }
        view->infoButton_.reset(wrapChild(clip, iv::kInfoButton, view.get()));
    }
    view->setItem(row, timeFactor);
    return view;
}

ModelTurntableButton* ItemIconView::turntableA() const {
    return static_cast<ModelTurntableButton*>(live(turntableA_));
}

ModelTurntableButton* ItemIconView::turntableB() const {
    return static_cast<ModelTurntableButton*>(live(turntableB_));
}

ItemIconView::~ItemIconView() {
    // The badge sits inside the info button's clip and removes its own child when destroyed, so it
    // goes while that button still exists.
    badge_.reset();
    for (ModelTurntableButton* turntable : {turntableA(), turntableB()}) {
        if (turntable != nullptr) {
            // The turntable keeps a plain pointer to the viewport, so it is cleared before main_
            // deletes the display that provides it.
            turntable->attach(nullptr);
        }
    }
    main_.reset();
    companion_.reset();
    // The buttons go with the view: each is taken out of the clip that holds it and deleted (a clip that
    // went first has deleted them already).
    for (GameButton* button : std::initializer_list<GameButton*>{turntableA(), turntableB(), infoButton()}) {
        if (button == nullptr) {
            continue;
        }
        // The listener is this view, which is being destroyed, so the button lets go of it before
        // anything else happens to it.
        button->setListener(nullptr);
        if (auto* parent = dynamic_cast<MovieClip*>(button->getParent())) {
            parent->removeChildInstance(button); // handed back and deleted here
        }
    }
    turntableA_.reset(nullptr);
    turntableB_.reset(nullptr);
    infoButton_.reset(nullptr);
    row_ = nullptr;
    listedRow_ = nullptr;
}

// Rebuilds everything from the row: old displays go, one turntable is chosen, and the models,
// animations and badge are set up again. Calling it with the same row therefore also restarts the
// animations.
void ItemIconView::setItem(const GameData* row, float timeFactor) {
    namespace iv = item_icon_view;
    row_ = row;
    const Table29Data* modelRow = modelRowOf(row);
    // The companion the model row shows; its look may be missing (the companion then stands in no look).
    CompanionModel companion = companionOf(modelRow, row);
    // companionOf drops the character when it finds no look. It is put back here because the
    // character alone decides the arrangement and can be shown with a null look.
    if (companion.character == nullptr && modelRow != nullptr && modelRow->showsCompanion()) {
        companion.character = dynamic_cast<const CharacterData*>(modelRow->getCompanion());
    }
    const bool shared = modelRow != nullptr && modelRow->sharesView();
    // The two-model arrangement: a companion in a view of its own, on the second turntable.
    const bool twin = companion.character != nullptr && !shared && turntableB() != nullptr;
    ModelTurntableButton* chosen = twin ? turntableB() : turntableA();
    for (ModelTurntableButton* turntable : {turntableA(), turntableB()}) {
        if (turntable != nullptr) {
            // Both are detached, not just the chosen one, because the previous row may have used
            // the other turntable.
            turntable->attach(nullptr);
        }
    }
    main_.reset();
    companion_.reset();
    if (chosen != nullptr) {
        chosen->setVisible(true);
        DisplayObject* area = chosen->target();
        if (area != nullptr) {
            area->setVisible(true);
        }
        // The area's height serves as both width and height, so the main viewport is square
        // whatever the area's width; a missing area gives 0.
        const float side = heightOf(area);
        main_ = createModelViewport(iv::kViewportKind, modelRow, modelCharacterOf(row), false, true, side, side);
        // The turntable gets a plain pointer while main_ keeps the display, so main_ has to
        // outlive this attachment.
        chosen->attach(main_->viewport().get());
        auto* parent = chosen->getParent() != nullptr ? dynamic_cast<MovieClip*>(chosen->getParent()) : nullptr;
        if (parent != nullptr) {
            for (const char* name : iv::kDoubleChildren) {
                parent->setChildVisible(name, twin);
            }
            for (const char* name : iv::kSingleChildren) {
                parent->setChildVisible(name, !twin);
            }
        }
        if (companion.character != nullptr && shared) {
            // The companion stands in the main view, attached to its first model.
            ModelView* first = main_->viewport() != nullptr ? main_->viewport()->firstModel() : nullptr;
            if (ModelView* added = main_->viewport() != nullptr
                                       ? addViewportModel(*main_->viewport(), companion.look, companion.character,
                                                          nullptr, Vector3{}, 0.0f, true)
                                       : nullptr) {
                if (first != nullptr) {
                    // As a child of the first model's node, the companion follows that model's
                    // movement and turning instead of standing on its own.
                    first->node.addChild(&added->node);
                }
                applyModelKind(*added, companion.character, iv::kViewportKind);
            }
        } else if (DisplayObject* place = companion.character != nullptr && parent != nullptr
                                              ? parent->getChildByName(iv::kCompanionArea)
                                              : nullptr) {
            // Unlike the main view, the companion's view takes both the width and the height of
            // its place. It is not attached to a turntable here.
            const QuadRect box = place->getBoundsIn(place);
            companion_ = createModelViewport(iv::kViewportKind, companion.look, companion.character, false, true,
                                             box.right - box.left, box.bottom - box.top);
            companion_->playAnimation(iv::kStartAnimation, timeFactor);
            companion_->setAnimation(iv::kLoopAnimation, iv::kStartAnimation, iv::kHoldBlend);
            if (auto* holder = dynamic_cast<Sprite*>(place)) {
                holder->addChild(companion_.get());
            }
        }
        // The row's fixed further model, when it has one.
        const CompanionModel paired = pairedModelOf(row, row);
        // The further model joins the main viewport without being tied to the first model's node,
        // whichever arrangement was chosen.
        if (paired.character != nullptr && main_->viewport() != nullptr) {
            if (ModelView* added = addViewportModel(*main_->viewport(), paired.look, paired.character, nullptr,
                                                    Vector3{}, 0.0f, true)) {
                applyModelKind(*added, paired.character, iv::kViewportKind);
            }
        }
        // Every model of the main view plays the start animation, the companion and the further model too.
        main_->playAnimation(iv::kStartAnimation, timeFactor);
        main_->setAnimation(iv::kLoopAnimation, iv::kStartAnimation, iv::kHoldBlend);
        // The first child of the turntable's clip (of the button itself when its area is no clip).
        auto* into = dynamic_cast<Sprite*>(area);
        (into != nullptr ? into : static_cast<Sprite*>(chosen))->addChildAt(main_.get(), 0);
    }
    if (GameButton* info = infoButton()) {
        // The button is there for rows whose badge shows a clip.
        if (badge_ == nullptr) {
            // The badge is made once and kept for later rows. If the button's target is no movie
            // clip, the badge stays empty, setItem returns false and the button is hidden.
            badge_ = ItemBadge::create(dynamic_cast<MovieClip*>(info->target()));
        }
        const bool shown = badge_->setItem(row, listedRow_);
        info->setVisible(shown);
        info->setInteractive(shown);
        // Making the button visible can show every child of its clip, the placeholder text
        // included, so this has to follow setVisible.
        badge_->hidePlaceField();
    }
    // Exactly one arrangement remains visible: the second turntable for two models, otherwise the
    // first.
    if (turntableB() != nullptr) {
        turntableB()->setVisible(twin);
    }
    if (turntableA() != nullptr) {
        turntableA()->setVisible(!twin);
    }
}

std::unique_ptr<ItemIconView> showFeaturedItemIcon(MovieClip& screen, const GameData* row) {
    namespace iv = item_icon_view;
    MovieClip* place = screen.findMovieClip(kFeaturedItemChild);
    if (place == nullptr) {
        return nullptr;
    }
    // The caller receives the view and has to keep it, because destroying it takes the models and
    // buttons out of the screen again. A screen without the place gives null.
    std::unique_ptr<ItemIconView> view = ItemIconView::create(row, place, 1.0f);
    view->setTurntablesTouchable(false);
    // This replaces the loop that setItem set on the main view; a companion in its own view keeps
    // its loop.
    view->setAnimation(iv::kStartAnimation, -1, iv::kHoldBlend);
    // A step of zero runs the displays and turntables once without advancing time.
    view->update(0.0f);
    return view;
}

// The displays are advanced before the turntables, with the same time step. Either display may be
// absent, depending on the row and the clip.
void ItemIconView::update(float dt) {
    if (companion_ != nullptr) {
        companion_->update(dt);
    }
    if (main_ != nullptr) {
        main_->update(dt);
    }
    for (ModelTurntableButton* turntable : {turntableA(), turntableB()}) {
        if (turntable != nullptr) {
            turntable->update(dt);
        }
    }
}

// Copies the alpha factor and the added colour to each model, but not the red, green and blue
// factors. setItem creates new models, so the colour has to be applied again after a change of
// row.
void ItemIconView::applyColor(const ColorTransform& colour) {
    for (ModelViewportDisplay* display : {main_.get(), companion_.get()}) {
        if (display == nullptr || display->viewport() == nullptr) {
            continue;
        }
        for (const std::unique_ptr<ModelView>& model : display->viewport()->views) {
            model->colour.multiplyAlpha = colour.multiplyAlpha;
            model->colour.addRed = colour.addRed;
            model->colour.addGreen = colour.addGreen;
            model->colour.addBlue = colour.addBlue;
        }
    }
}

// The info button is left alone; its touches depend on whether the badge shows a clip.
void ItemIconView::setTurntablesTouchable(bool touchable) {
    if (turntableA() != nullptr) {
        turntableA()->setInteractive(touchable);
    }
    if (turntableB() != nullptr) {
        turntableB()->setInteractive(touchable);
    }
}

// Reaches the main view with all models in it, the shared companion and the further model
// included, but not a companion in its own view.
void ItemIconView::playAnimation(int id, float timeFactor) {
    if (main_ != nullptr) {
        main_->playAnimation(id, timeFactor);
    }
}

void ItemIconView::setAnimation(int id, int frame, float blend) {
    if (main_ != nullptr) {
        main_->setAnimation(id, frame, blend);
    }
}

const String& ItemIconView::listenerText() const {
    static const String name("item_icon_view");
    return name;
}

// The request is counted even when the row has no voice: a row without a model row passes null on,
// which ends in an empty list of sounds.
void ItemIconView::playVoice() {
    ++voiceRequests_;
    playCharacterVoice(modelRowOf(row_), 1.0f);
}

// The view listens to its info button and its turntables, so a press that is not the info button's
// is a tap on a model.
void ItemIconView::onButtonPressed(Button& button) {
    if (&button == infoButton()) {
        ++hintRequests_;
        showRowHint(&button, row_, listedRow_);
    } else {
        playVoice();
    }
}

} // namespace ql
