/*
 * Builds a confirm-or-cancel popup from a clip file generated in memory, fills in its texts and
 * price, and runs the caller's callback on confirm. The clip file is made and registered on first
 * use; the popup then finds its fields and buttons by the child names given to the timelines, so
 * the two must agree. showTopUpConfirm hands the popup to the manager and gives back a plain
 * pointer that owns nothing. The rest is a group that steps per-frame actions and a one-shot task
 * that deletes itself.
 */
#include "app/CallbackPopup.h"

#include <vector>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "text/FontManager.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace ql {

namespace tuc = top_up_confirm;

namespace {

// top_up_confirm: a 400 x 240 plate with the title on top, the message below it, and the two buttons at
// the bottom: cancel (a face and its label) on the left, confirm (a face and the price tag's main amount
// child: its icon and text) on the right.
std::shared_ptr<ClipFile> makeTopUpFile() {
    ClipFileWriter w;
    // The plate is laid out around the origin, -200 to 200 by -120 to 120, which is what lets
    // create centre it by its position alone.
    w.addShape(1, {{-200, -120, 200, 120, 246, 240, 226, 255}});
    w.addShape(2, {{-170, 50, -20, 100, 140, 140, 150, 255}});
    w.addShape(3, {{20, 50, 170, 100, 60, 160, 90, 255}});
    w.addShape(4, {{36, 63, 60, 87, 80, 150, 230, 255}});
    w.addTextField(10, String(), {-180, -110, 180, -78});
    w.addTextField(11, String(), {-180, -66, 180, 36});
    w.addTextField(12, String(), {-166, 60, -24, 90});
    w.addTextField(13, String(), {62, 60, 166, 90});
    // Timelines refer to their children by id, so the parts build up from shapes and fields to the
    // buttons 20 to 22 and then to 23, the exported whole.
    w.addTimeline(20, {{2, "face"}, {12, tuc::kLabel}});
    w.addTimeline(21, {{4, price_tag::kIcon}, {13, price_tag::kText}});
    w.addTimeline(22, {{3, "face"}, {21, price_tag::kMainAmount}});
    w.addTimeline(23, {{1, "bg"}, {10, tuc::kTitle}, {11, tuc::kMessage}, {20, tuc::kCancelButton},
                       {22, tuc::kConfirmButton}});
    w.addExport(tuc::kExport, 23);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(tuc::kClipFile)));
}

const String& topUpClipFile() {
    static const std::shared_ptr<ClipFile> file = makeTopUpFile();
    static const String name(tuc::kClipFile);
    // The file is built once, but the registry is asked on each call, so a missing entry is put
    // back with the same file.
    if (!hasBuiltInClipFile(name)) {
        registerBuiltInClipFile(name, file);
    }
    return name;
}

TextField* fieldOf(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    // A field without a font gets the first one before any text is set; a field that has one keeps
    // it. A null clip or a missing child gives null, which callers must test.
    if (field != nullptr && field->getFont() == nullptr) {
        field->setFont(FontManager::firstFont());
    }
    return field;
}

} // namespace

// The call to topUpClipFile() registers the file while the base's arguments are evaluated, so the
// name is known before the Popup constructor runs.
CallbackPopup::CallbackPopup() : Popup(kKind, topUpClipFile(), String(tuc::kExport), PanelLook()) {}

CallbackPopup::~CallbackPopup() {
    callback_ = nullptr; // before the popup's parts go
}

std::unique_ptr<CallbackPopup> CallbackPopup::create(int amount, int textType, std::function<void()> callback) {
    std::unique_ptr<CallbackPopup> popup(new CallbackPopup());
    // The clip is centred on the usable screen (the screen less its safe-area insets, in stage units); the
    // popup stays at the origin, so its open bounce scales about that and its backing covers the screen.
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    MovieClip* clip = popup->getClip();
    if (clip != nullptr) {
        // For a usable area of 800 by 480 the clip lands at 400, 240 and the plate spans x 200 to
        // 600.
        clip->setPosition(width * 0.5f, height * 0.5f);
    }
    if (TextField* title = fieldOf(clip, tuc::kTitle)) {
        title->setText(localizedTextOr(tuc::kTitleKey, tuc::kTitleFallback));
        title->fitText();
    }
    if (TextField* message = fieldOf(clip, tuc::kMessage)) {
        // Both arrays hold kTextTypes entries, so the type must be checked before it is used as an
        // index.
        if (textType >= 0 && textType < tuc::kTextTypes) {
            message->setText(localizedTextOr(tuc::kMessageKeys[textType], tuc::kMessageFallbacks[textType]));
        }
        message->restoreFontSize();
    }
    popup->cancel_ = popup->addButtonWithId(tuc::kCancelButton, tuc::kCancelId);
    if (popup->cancel_ != nullptr) {
        if (TextField* label = fieldOf(popup->cancel_->getOwnerClip(), tuc::kLabel)) {
            label->setText(localizedTextOr(tuc::kCancelKey, tuc::kCancelFallback));
        }
    }
    popup->confirm_ = popup->addAmountButton(tuc::kConfirmButton, amount);
    popup->callback_ = std::move(callback);
    return popup;
}

Button* CallbackPopup::addAmountButton(const char* name, int amount) {
    Button* button = addButtonWithId(name, tuc::kConfirmId);
    MovieClip* face = button != nullptr ? button->getOwnerClip() : nullptr;
    if (face == nullptr) {
        return button;
    }
    // Must come before setAmountText: hiding the children afterwards would hide the amount just
    // shown.
    resetHighlightChildren(face);
    // The returned field is not needed; the call is there to give the amount's text field a font
    // if it has none.
    fieldOf(face->findMovieClip(price_tag::kMainAmount), price_tag::kText);
    setAmountText(face, amount, String());
    return button;
}

TextField* CallbackPopup::titleField() const { return fieldOf(getClip(), tuc::kTitle); }
TextField* CallbackPopup::messageField() const { return fieldOf(getClip(), tuc::kMessage); }

void CallbackPopup::onActionButton(Button*, int id) {
    if (id == tuc::kConfirmId) {
        // Closed first: the callback may open the next popup of this kind.
        std::function<void()> callback = callback_;
        // From here on only the local copy is used, so the callback can run even if closing lets
        // this popup and its callback_ go.
        close();
        if (callback) {
            callback();
        }
    } else if (id == tuc::kCancelId) {
        close();
    }
}

CallbackPopup* showTopUpConfirm(int amount, int textType, std::function<void()> callback) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        debugLog("top-up question: no popup manager");
        return nullptr;
    }
    std::unique_ptr<CallbackPopup> popup = CallbackPopup::create(amount, textType, std::move(callback));
    // Taken before the move, since popup is null afterwards.
    CallbackPopup* shown = popup.get();
    return popups->showPopup(std::move(popup), false, false, true) ? shown : nullptr;
}

void registerCallbackPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(CallbackPopup::kKind)) {
        registry.registerKind<CallbackPopup>(CallbackPopup::kKind, String("callback_question"), [](int) -> std::unique_ptr<Popup> {
            return CallbackPopup::create(0, 0, nullptr);
        });
    }
}

ActionGroup::~ActionGroup() {
    // The standard does not fix the order in which a vector destroys its elements, so the loop
    // does.
    while (!actions_.empty()) {
        actions_.pop_back(); // the last first
    }
}

void ActionGroup::add(std::unique_ptr<FrameAction> action) {
    if (action) {
        actions_.push_back(std::move(action));
    }
}

// With actions A, B and C, when B finishes at index 1, C moves to index 1 and is still updated in
// this pass. An empty group answers true at once.
bool ActionGroup::update(float dt) {
    for (size_t i = 0; i < actions_.size();) {
        if (actions_[i]->update(dt)) {
            actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(i)); // the next one takes its place
        } else {
            ++i;
        }
    }
    return actions_.empty();
}

bool ActionGroup::handles(int value) {
    bool any = false;
    for (const std::unique_ptr<FrameAction>& action : actions_) {
        // The call stands left of || so that short-circuiting cannot skip it once any is true.
        any = action->handles(value) || any; // every action is asked
    }
    return any;
}

// An unarmed task, or one with an empty callback, is deleted without a call. The caller's pointer
// is dangling once this returns.
void CallbackTask::run(CallbackTask* task) {
    if (task == nullptr) {
        return;
    }
    if (task->armed_ && task->callback_) {
        task->callback_();
    }
    delete task;
}

} // namespace ql
