/*
 * Builds a clip file in memory, registers it under its built-in name and makes a panel's backdrop
 * and body from its two exports. The constructor does all the building: the listener's text goes
 * into the body's field, and the body's button child is wrapped in a Button. A press travels from
 * that Button to the panel and on to the listener. The panel owns the parts, while the display
 * tree is given plain pointers to them.
 */
#include "ui/SourcePanel.h"

#include <cmath>
#include <vector>

#include "core/Log.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// source_backdrop: a dark square of 100 x 100 from its top-left corner; source_body: a card (-140..140,
// -60..60) with the text and an OK button.
std::shared_ptr<ClipFile> makeSourceFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 100, 100, 20, 24, 40, 255}});
    w.addTimeline(10, {{1, "fill"}});
    w.addExport(SourcePanel::kBackdropExport, 10);
    w.addShape(2, {{-140, -60, 140, 60, 240, 240, 250, 255}});
    w.addShape(3, {{-40, 20, 40, 50, 90, 200, 110, 255}});
    w.addTextField(4, String(), {-130, -50, 130, 10});
    w.addTimeline(11, {{3, "face"}});
    w.addTimeline(12, {{2, "card"}, {4, SourcePanel::kTextField}, {11, SourcePanel::kButtonName}});
    w.addExport(SourcePanel::kBodyExport, 12);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(SourcePanel::kClipFile)));
}

void registerSourceParts() {
    // Built once, when the first panel is made; later panels register the same file again.
    static const std::shared_ptr<ClipFile> file = makeSourceFile();
    registerBuiltInClipFile(String(SourcePanel::kClipFile), file);
}

} // namespace

SourcePanel::SourcePanel(SourceListener* source) : source_(source), exportName_(kBodyExport) {
    registerSourceParts();
    setInteractive(true);
    text_ = source_ != nullptr ? source_->lookupText(String(kTextKey)) : String();
    if (text_.isEmpty()) {
        reportError(String::format("source panel: no text for %s", kTextKey));
    }
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    // The backdrop covers 1.5 times the usable screen round its centre.
    backdrop_ = instantiatePanelPart(String(kClipFile), String(kBackdropExport));
    if (backdrop_ != nullptr) {
        // The square is 100 units wide, so a usable width of 800 gives a scale of 12, or 1200
        // units, and the position -200 makes it span -200 to 1000.
        backdrop_->setScale(width * kBackdropScale / 100.0f, height * kBackdropScale / 100.0f);
        backdrop_->setPosition(-width * (kBackdropScale - 1.0f) * 0.5f, -height * (kBackdropScale - 1.0f) * 0.5f);
        backdrop_->setVisible(true);
        backdrop_->setInteractive(true);
        addChild(backdrop_.get());
    }
    body_ = instantiatePanelPart(String(kClipFile), String(kBodyExport));
    if (body_ == nullptr) {
        return;
    }
    body_->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
    addChild(body_.get());
    if (TextField* field = body_->findTextField(kTextField)) {
        field->setFont(FontManager::firstFont());
        field->setText(text_);
    }
    // The OK button in place of its child.
    if (DisplayObject* child = body_->getChildByName(kButtonName)) {
        std::unique_ptr<DisplayObject> taken = body_->removeChildInstance(child);
        if (taken != nullptr) {
            // The child's placement moves to the Button and the child's own matrix is reset; with
            // both set, it would apply twice.
            const Matrix2x3 at = taken->getMatrix();
            taken->setMatrix(Matrix2x3());
            button_ = std::make_unique<Button>();
            button_->setup(std::move(taken));
            button_->setMatrix(at);
            button_->setListener(this);
            body_->addChild(button_.get());
        }
    }
}

SourcePanel::~SourcePanel() {
    // The parts die with the members, before the base class is destroyed, so they leave the tree
    // here. button_ stays null when the body or its child was not found.
    if (button_ != nullptr) {
        button_->removeFromParent();
    }
    removeAllChildren();
}

void SourcePanel::onButtonPressed(Button& button) {
    if (source_ != nullptr) {
        source_->onButton(button);
    }
}

} // namespace ql
