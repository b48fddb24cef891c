/*
 * Writes a small clip file in code and builds from it a backdrop, a row of buttons and, when rows
 * are asked for, a scroll view. The constructor registers the file first, since each part is then
 * looked up by file and export name. The display tree is given plain pointers while the screen's
 * members own the objects, so the destructor has to unhook them before they go. A press comes back
 * through the listener call, which keeps the button's name for lastPressed.
 */
#include "app/UiTestScreen.h"

#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/Panel.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using namespace ui_test_screen;

// Ids tie the parts together: timeline 21 places shape 2 and text field 10, and export
// kButtonExport names timeline 21. The face is 112 wide in a step of 120, which leaves a gap of 8
// between buttons.
std::shared_ptr<ClipFile> makeUiTestScreenFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 1024, 640, 30, 34, 44, 255}});
    w.addShape(2, {{0, 0, kButtonWidth - 8, kButtonHeight, 70, 130, 200, 255}});
    w.addShape(3, {{0, 0, kScrollWidth, kRowHeight - 2, 90, 96, 110, 255}});
    w.addTextField(10, String(), {4, 8, static_cast<int16_t>(kButtonWidth - 12), 32});
    w.addTextField(11, String(), {4, 8, static_cast<int16_t>(kScrollWidth - 4), 32});
    w.addTimeline(20, {{1, "bg"}});
    w.addTimeline(21, {{2, "face"}, {10, kLabelField}});
    w.addTimeline(22, {{3, "bg"}, {11, kLabelField}});
    w.addExport(String(kBackdropExport), 20);
    w.addExport(String(kButtonExport), 21);
    w.addExport(String(kRowExport), 22);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kClipFile)));
}

// The type is tested before the cast, so a clip without a text field of that name is left as it
// was.
void setLabel(MovieClip& clip, const String& text) {
    DisplayObject* object = clip.findDescendantByName(String(kLabelField));
    if (object != nullptr && object->isTextField()) {
        auto* field = static_cast<TextField*>(object);
        field->setFont(FontManager::firstFont());
        field->setText(text);
    }
}

} // namespace

// The static builds the file on the first call only; the registration is repeated on every call
// with that same file.
std::shared_ptr<ClipFile> registerUiTestScreenParts() {
    static const std::shared_ptr<ClipFile> file = makeUiTestScreenFile();
    registerBuiltInClipFile(String(kClipFile), file);
    return file;
}

UiTestScreen::UiTestScreen(std::vector<ButtonFace> buttons, int rows) {
    setInteractive(true); // touches reach the buttons and the scroll view inside
    registerUiTestScreenParts();
    const String file(kClipFile);
    backdrop_ = instantiatePanelPart(file, String(kBackdropExport));
    if (backdrop_ != nullptr) {
        addChild(backdrop_.get());
    }
    // Each button moves x on by kButtonWidth, so the third stands at 20 + 2 * 120 = 260.
    float x = 20.0f;
    for (const ButtonFace& face : buttons) {
        auto button = std::make_unique<Button>();
        std::unique_ptr<MovieClip> clip = instantiatePanelPart(file, String(kButtonExport));
        if (clip != nullptr) {
            // The label is set while the clip is still held here; the next line moves it into the
            // button.
            setLabel(*clip, face.label);
            button->attachClip(std::move(clip));
        }
        button->setName(face.name);
        button->setPosition(x, 20.0f);
        button->setListener(this);
        addChild(button.get());
        buttons_.push_back(std::move(button));
        x += kButtonWidth;
    }
    if (rows > 0) {
        scroll_ = std::make_unique<ScrollView>(kScrollWidth, kScrollHeight);
        scroll_->setScrollerIntOption(12); // pinned to the top-left corner
        scroll_->setPosition(20.0f, 40.0f + kButtonHeight);
        for (int i = 0; i < rows; ++i) {
            std::unique_ptr<MovieClip> row = instantiatePanelPart(file, String(kRowExport));
            if (row == nullptr) {
                break;
            }
            setLabel(*row, String::format("row %d", i + 1));
            row->setPosition(0.0f, kRowHeight * static_cast<float>(i));
            scroll_->addContent(row.get());
            // Moving the unique_ptr leaves the row at its address, so the pointer given to the
            // scroll view stays good.
            rows_.push_back(std::move(row));
        }
        // Five rows make a content height of 200 in a view of 160.
        scroll_->updateContentSize(kScrollWidth, kRowHeight * static_cast<float>(rows));
        addChild(scroll_.get());
    }
}

// rows_ is destroyed before scroll_, and both before the Sprite base, so the plain pointers to
// them are dropped here first.
UiTestScreen::~UiTestScreen() {
    hide();
    if (scroll_ != nullptr) {
        scroll_->clearContent();
    }
    removeAllChildren();
}

// Hiding first makes a repeated show add the screen anew as the root's last added child.
void UiTestScreen::show(Stage& stage) {
    hide();
    stage.root().addChild(this);
}

void UiTestScreen::hide() {
    if (Sprite* parent = getParent()) {
        parent->removeChild(this);
    }
}

// With duplicate names the leftmost button answers.
Button* UiTestScreen::button(const String& name) const {
    for (const std::unique_ptr<Button>& button : buttons_) {
        if (button->getName() == name) {
            return button.get();
        }
    }
    return nullptr;
}

int UiTestScreen::presses(const String& name) const {
    const Button* b = button(name);
    return b != nullptr ? b->pressCount() : -1;
}

void UiTestScreen::onButtonPressed(Button& button) {
    lastPressed_ = button.getName();
}

} // namespace ql
