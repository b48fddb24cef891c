#include "ui/RequestPanel.h"

#include <cmath>
#include <vector>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// request_panel: a card (-150..150, -90..90), a title and a message, two close buttons (the corner cross
// and a cancel button at the bottom left) and the action button at the bottom right.
std::shared_ptr<ClipFile> makeRequestFile() {
    ClipFileWriter w;
    w.addShape(1, {{-150, -90, 150, 90, 70, 90, 140, 255}});
    w.addShape(2, {{122, -86, 146, -62, 200, 60, 60, 255}});
    w.addShape(3, {{-130, 40, -20, 76, 150, 150, 160, 255}});
    w.addShape(4, {{20, 40, 130, 76, 90, 200, 110, 255}});
    w.addTextField(5, String(), {-140, -84, 110, -58});
    w.addTextField(6, String(), {-140, -50, 140, 30});
    w.addTimeline(10, {{2, "face"}});
    w.addTimeline(11, {{3, "face"}});
    w.addTimeline(12, {{4, "face"}});
    w.addShape(7, {{-146, -86, -126, -66, 230, 200, 80, 255}});
    w.addShape(8, {{100, -86, 116, -70, 90, 160, 230, 255}});
    w.addTimeline(20, {{1, "bg"},
                       {7, RequestPanel::kMarkNames[0]},
                       {8, RequestPanel::kMarkNames[1]},
                       {5, RequestPanel::kTitleField},
                       {6, RequestPanel::kMessageField},
                       {10, RequestPanel::kCloseNames[0]},
                       {11, RequestPanel::kCloseNames[1]},
                       {12, RequestPanel::kActionName}});
    w.addExport(RequestPanel::kExport, 20);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(RequestPanel::kClipFile)));
}

void requestShowText(TextField* field, const String& text) {
    if (field == nullptr) {
        return;
    }
    if (field->getFont() == nullptr) {
        field->setFont(FontManager::firstFont());
    }
    field->setText(text);
}

} // namespace

void registerRequestPanelParts() {
    static const std::shared_ptr<ClipFile> file = makeRequestFile();
    registerBuiltInClipFile(String(RequestPanel::kClipFile), file);
}

std::unique_ptr<RequestPanel> createRequestPanel(const int64_t* value, const void* owner, RequestPanel::Sender sender) {
    return std::make_unique<RequestPanel>(value, owner, std::move(sender));
}

RequestPanel::RequestPanel(const int64_t* value, const void* owner, Sender sender)
    : Popup(kKind), value_(value != nullptr ? *value : 0), owner_(owner), sender_(std::move(sender)) {
    state_ = value_ != 0 ? 2 : 1;
    MovieClip* clip = loadCentredClip();
    // The details of what the request is about are asked for as soon as the panel is made.
    if (!sender_ || !sender_(kService, kViewRequestType, &value_)) {
        reportError("request panel: the details could not be asked for");
    }
    if (clip == nullptr) {
        return;
    }
    requestShowText(clip->findTextField(kTitleField), localized(String(kTitleKey)));
    const String messageKey(kMessageKey); // the lookup may answer with the key itself
    requestShowText(clip->findTextField(kMessageField),
             String::format("%s #%lld", localize(messageKey)->c_str(), static_cast<long long>(value_)));
    for (int i = 0; i < 2; ++i) {
        close_[i] = createGameButton(kCloseNames[i], 1);
    }
    action_ = createGameButton(kActionName, 1);
}

RequestPanel::RequestPanel(const LongId& playerId, const String& text, WaitServices services)
    : Popup(kKind), value_(0), services_(std::move(services)), playerId_(playerId), text_(text), waiting_(true) {
    MovieClip* clip = loadCentredClip();
    // The view request goes out at once; the panel waits for its reply when it went.
    const LongId copy = playerId_;
    state_ = services_.sendId && services_.sendId(kService, kViewRequestType, copy) ? 3 : 1;
    if (clip == nullptr) {
        return;
    }
    requestShowText(clip->findTextField(kTitleField), localized(String(kTitleKey)));
    requestShowText(clip->findTextField(kMessageField), text_);
    action_ = createGameButton(kActionName, 1);
    close_[0] = createGameButton(kCloseNames[0], 1);
    close_[1] = createGameButton(kCloseNames[1], 1); // the third: the panel's close button
    closeButton_ = close_[1];
    for (GameButton* b : {action_, close_[0], close_[1]}) {
        if (b != nullptr) {
            b->setVisible(false);
        }
    }
    for (const char* name : kMarkNames) {
        if (DisplayObject* mark = clip->getChildByName(name)) {
            mark->setVisible(false);
        }
    }
}

MovieClip* RequestPanel::loadCentredClip() {
    registerRequestPanelParts();
    loadClip(String(kClipFile), String(kExport));
    MovieClip* clip = getClip();
    if (clip != nullptr) {
        float width = 0.0f, height = 0.0f;
        PopupManager::usableScreen(width, height);
        clip->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
    }
    return clip;
}

RequestPanel::~RequestPanel() {
    sender_ = nullptr;
}

void RequestPanel::update(float dt) {
    Popup::update(dt);
    if (!waiting_ || state_ != 3 || (services_.replyArrived && services_.replyArrived())) {
        return;
    }
    if (elapsed_ > waitThreshold_) {
        state_ = 4;
        const LongId id = playerId_;
        const String text = text_;
        if (!services_.sendIdAndText || !services_.sendIdAndText(kService, kTimeoutType, id, text)) {
            reportError("request panel: the timeout message could not be sent");
        }
        close();
    }
    elapsed_ += dt;
}

void RequestPanel::onButtonPressed(Button& button) {
    if (isClosing() || isClosed()) {
        return;
    }
    if (&button == close_[0] || &button == close_[1]) {
        close();
        return;
    }
    if (&button != action_) {
        return; // other buttons do nothing here
    }
    if (state_ == 1) {
        close();
        return;
    }
    if (state_ != 2) {
        return; // waiting for the answer
    }
    if (!sender_ || !sender_(kService, kMessageType, nullptr)) {
        // Nothing went out: the panel stays ready rather than waiting for an answer that cannot come.
        reportError("request panel: the request could not be sent");
        return;
    }
    ++sent_;
    for (GameButton* b : {close_[0], close_[1], action_}) {
        if (b != nullptr) {
            b->setEnabled(false);
        }
    }
    state_ = 3;
}

} // namespace ql
