/*
 * Builds the action card's clip file in memory and assembles the button from it: a card face and
 * two strip clips made from one export, each stopped at its own frame. With actions enabled,
 * buildStrip takes the action child out of a strip, wraps it in a button and puts a second button
 * in place of its marker. Presses of these inner buttons come back to onButtonPressed, which turns
 * the sender into a strip number and a marker flag for the handler. Strip clips and outer buttons
 * are owned by members, while the marker buttons are owned by the clips they sit in, which decides
 * the order of teardown.
 */
#include "ui/ActionCardButton.h"

#include <vector>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScreenTextHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// action_card: a card face (-60..60, -80..80) with a strip clip holding the strip text field.
// action_strip: frames "single" (the strip at the card's top) and "double" (lower down), each showing the
// action child (a button face with its marker and a label field) and a ribbon.
std::shared_ptr<ClipFile> makeActionCardFile() {
    ClipFileWriter w;
    w.addShape(1, {{-60, -80, 60, 80, 236, 226, 200, 255}});
    w.addTextField(2, String(), {-56, 52, 56, 76});
    w.addTimeline(10, {{2, ActionCardButton::kTextField}});
    w.addTimeline(11, {{1, "face"}, {10, ActionCardButton::kTextChild}});
    w.addExport(ActionCardButton::kCardExport, 11);

    w.addShape(3, {{-50, -12, 50, 12, 70, 120, 190, 255}});
    w.addShape(4, {{30, -10, 48, 10, 230, 190, 60, 255}});
    w.addShape(5, {{-56, -14, 56, 14, 190, 70, 60, 255}});
    w.addTextField(6, String(), {-46, -10, 26, 10});
    w.addTimeline(20, {{3, "back"}, {4, ActionCardButton::kMarkerChild}, {6, ActionCardButton::kStrip2LabelField}});
    // The offsets keep the two strips apart: the ribbon reaches 14 either way, so it spans -64 to
    // -36 at the top and -32 to -4 lower down.
    const uint16_t top = w.addMatrix(Matrix2x3{1, 0, 0, 1, 0, -50});
    const uint16_t low = w.addMatrix(Matrix2x3{1, 0, 0, 1, 0, -18});
    std::vector<ClipFileFrame> frames(2);
    frames[0] = {{{1, top, 0xFFFF}, {0, top, 0xFFFF}}, ActionCardButton::kStripLabel};
    frames[1] = {{{1, low, 0xFFFF}, {0, low, 0xFFFF}}, ActionCardButton::kStrip2Label};
    w.addTimelineFrames(21, {{20, ActionCardButton::kActionChild}, {5, ActionCardButton::kStrip2HiddenChild}}, frames);
    w.addExport(ActionCardButton::kStripExport, 21);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(
        ClipFile::fromBytes(bytes.data(), bytes.size(), String(ActionCardButton::kClipFile)));
}

String localizedOrKey(const String& key) {
    // A key without a text is shown as it is, so a gap in the texts stays visible on the button.
    const String* text = localize(key);
    return text != nullptr ? *text : key;
}

} // namespace

void registerActionCardParts() {
    // Built on the first call only; later calls register the same file object again.
    static const std::shared_ptr<ClipFile> file = makeActionCardFile();
    registerBuiltInClipFile(String(ActionCardButton::kClipFile), file);
}

ActionCardButton::ActionCardButton(bool actionsEnabled) {
    resetFields();
    // The parts below are fetched by file name, so the file has to be registered first.
    registerActionCardParts();
    const String file(kClipFile);
    std::unique_ptr<MovieClip> card = instantiatePanelPart(file, String(kCardExport));
    if (card != nullptr) {
        // Has to come before setup, which takes the clip over and leaves `card` null.
        card->setInteractive(true);
        setup(std::move(card), false);
    }
    // resetFields above clears this flag, so it is set after that call and before the strips,
    // which branch on it.
    actionsEnabled_ = actionsEnabled;

    stripClip_ = instantiatePanelPart(file, String(kStripExport));
    if (stripClip_ != nullptr) {
        stripClip_->gotoAndStopAtLabel(kStripLabel);
        if (stripClip_->getChildByName(kActionChild) != nullptr) {
            if (actionsEnabled_) {
                stripReplaceButton_ = buildStrip(*stripClip_, stripButton_);
                stripClip_->setInteractive(true);
            } else {
                stripClip_->setChildVisible(kActionChild, false);
            }
        }
        // The display list gets a plain pointer; stripClip_ stays the owner, which is why the
        // destructor takes the clip out again.
        addChild(stripClip_.get());
    }

    strip2Clip_ = instantiatePanelPart(file, String(kStripExport));
    if (strip2Clip_ != nullptr) {
        strip2Clip_->gotoAndStopAtLabel(kStrip2Label);
        strip2Clip_->setChildVisible(kStrip2HiddenChild, false);
        MovieClip* action = strip2Clip_->findMovieClip(kActionChild);
        // Stricter than for the first strip: without a marker the second strip gets no button at
        // all, and its action child is left as it is.
        if (action != nullptr && action->getChildByName(kMarkerChild) != nullptr) {
            if (actionsEnabled_) {
                strip2ReplaceButton_ = buildStrip(*strip2Clip_, strip2Button_);
                // strip2Button_ is used without a test. This relies on the action child found
                // above, since buildStrip creates the button once it has taken that child out.
                if (MovieClip* face = strip2Button_->getOwnerClip()) {
                    if (TextField* label = face->findTextField(kStrip2LabelField)) {
                        label->setText(localizedOrKey(String(kStrip2LabelKey)));
                        label->setAutoFit(false); // the fitting below then holds
                        label->fitToBoxHeight(true);
                        label->refit(false, false);
                    }
                }
                strip2Clip_->setInteractive(true);
            } else {
                action->setVisible(false);
                action->setChildVisible(kMarkerChild, false);
            }
        }
        addChild(strip2Clip_.get());
    }
    setDisabledFlagBits(kCardDisabledBits);
}

GameButton* ActionCardButton::buildStrip(MovieClip& strip, std::unique_ptr<GameButton>& button) {
    // Taking the child out hands over its ownership, so it can become the content of the new
    // button, which then goes into the same strip.
    std::unique_ptr<DisplayObject> action = strip.removeChildInstance(strip.getChildByName(kActionChild));
    if (action == nullptr) {
        return nullptr;
    }
    button = std::make_unique<GameButton>();
    button->setListener(this);
    button->setup(std::move(action), true);
    button->setDisabledFlagBits(0);
    strip.addChild(button.get());

    MovieClip* face = button->getOwnerClip();
    DisplayObject* marker = face != nullptr ? face->getChildByName(kMarkerChild) : nullptr;
    if (marker == nullptr) {
        // The outer button stays in use without a marker; only the replacement is absent.
        return nullptr;
    }
    auto replacement = std::make_unique<GameButton>();
    // The pointer is kept because replaceChild takes the ownership. After a failed replacement it
    // must not be used, so that path returns null.
    GameButton* raw = replacement.get();
    raw->setListener(this);
    std::unique_ptr<DisplayObject> old = face->replaceChild(marker, std::move(replacement));
    if (old == nullptr) {
        reportError(String::format("action card: the marker of %s could not be replaced", kActionChild));
        return nullptr;
    }
    // The marker is now content of the replacement button, so it drops the placement it had as a
    // child of the action clip.
    old->setMatrix(Matrix2x3::identity());
    raw->setup(std::move(old), true);
    return raw;
}

ActionCardButton::~ActionCardButton() {
    // The replacement buttons live in the action clips; out of the display lists before anything goes.
    if (stripButton_ != nullptr && stripReplaceButton_ != nullptr && stripButton_->getOwnerClip() != nullptr) {
        // The call returns the ownership, and dropping the result deletes the marker button here,
        // while the clip around it still exists. stripReplaceButton_ must not be followed after
        // this.
        stripButton_->getOwnerClip()->removeChildInstance(stripReplaceButton_);
    }
    if (stripClip_ != nullptr && stripButton_ != nullptr) {
        stripClip_->removeChild(stripButton_.get());
    }
    if (strip2Clip_ != nullptr && strip2Button_ != nullptr) {
        strip2Clip_->removeChild(strip2Button_.get());
    }
    removeChild(stripClip_.get());
    removeChild(strip2Clip_.get());
    // The buttons go after they have left the strips and before the strip clips, so no clip is
    // left listing a deleted button.
    stripButton_.reset();
    strip2Button_.reset();
    stripClip_.reset();
    strip2Clip_.reset();
    resetFields();
}

void ActionCardButton::resetFields() {
    // Only forgets the pointers and deletes nothing, as the clips own these buttons. The card kind
    // and the handler are kept.
    stripReplaceButton_ = nullptr;
    strip2ReplaceButton_ = nullptr;
    actionsEnabled_ = false;
    actionPresses_ = 0;
}

bool ActionCardButton::setStripText(bool show, const String& key) {
    return setTextWithoutToken(cardClip(), show, key);
}

void ActionCardButton::onButtonPressed(Button& button) {
    int strip = 0;
    bool replacement = false;
    // Comparing addresses also works when a button was not built, since a null pointer matches no
    // sender. The second strip's marker button gives strip 2 and replacement true.
    if (&button == stripButton_.get() || &button == stripReplaceButton_) {
        strip = 1;
        replacement = &button == stripReplaceButton_;
    } else if (&button == strip2Button_.get() || &button == strip2ReplaceButton_) {
        strip = 2;
        replacement = &button == strip2ReplaceButton_;
    }
    // A press from any other button is neither counted nor handed on.
    if (strip == 0) {
        return;
    }
    // Counted before the handler runs, so a handler reading actionPresses() sees its own press
    // included; presses without a handler count too.
    ++actionPresses_;
    if (onAction_) {
        onAction_(strip, replacement);
    }
}

} // namespace ql
