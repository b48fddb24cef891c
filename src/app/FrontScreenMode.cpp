#include "app/FrontScreenMode.h"

#include <algorithm>

#include "app/GameInstance.h"
#include "app/ScreenCover.h"
#include "core/LocalizedText.h"
#include "ui/Stage.h"

namespace ql {

namespace fs = front_screen;

namespace {

constexpr float kButtonSpacing = 72.0f;

} // namespace

FrontScreenMode::~FrontScreenMode() { leave(); }

void FrontScreenMode::enter() {
    screen_ = std::make_unique<Sprite>();
    screen_->setInteractive(true);
    panel_ = std::make_unique<Sprite>();
    panel_->setInteractive(true);
    screen_->addChild(panel_.get());
    buildLinkText();
    nextButtonY_ = -kButtonSpacing;
    toggle_ = addButton(fs::kToggleName, String(accepted ? fs::kAcceptedCaption : fs::kNotAcceptedCaption));
    buildButtons();

    GameInstance* game = GameInstance::current();
    Stage* stage = game != nullptr ? game->getStage() : nullptr;
    float width = 1024.0f;
    float height = fs::kDesignHeight;
    if (stage != nullptr && stage->usableWidth() > 0.0f && stage->usableHeight() > 0.0f) {
        width = stage->usableWidth();
        height = stage->usableHeight();
    }
    screen_->setPosition(width * 0.5f, height * 0.5f);
    panel_->setY((height - fs::kDesignHeight) * 0.4f);
    cover_ = std::make_unique<Sprite>();
    cover_->setPosition(-1.0f, -1.0f);
    if (stage != nullptr) {
        stage->root().addChild(screen_.get());
        stage->root().addChild(cover_.get());
    }
    coverFade_ = startCoverFade(cover_.get());
}

void FrontScreenMode::leave() {
    toggle_ = nullptr;
    subPanel_.reset();
    buttons_.clear();
    linkField_.reset();
    panel_.reset();
    screen_.reset();
    cover_.reset();
}

void FrontScreenMode::buildLinkText() {
    // The four captions as the link parts of the information text, in the ui's link field.
    linkField_ = std::make_unique<LinkTextField>();
    linkField_->setInteractive(true);
    linkField_->setBox(QuadRect{-320.0f, -136.0f, 320.0f, -100.0f}); // above the toggle
    linkField_->setLinkListener([this](int32_t linkId) { openLink(linkId - 1); });
    String placeholders[4];
    String captions[4];
    String shown(fs::kLinkInfo);
    for (size_t i = 0; i < 4; ++i) {
        placeholders[i] = String(fs::kLinkPlaceholders[i]);
        captions[i] = String(fs::kLinkCaptions[i]);
        shown = shown.replace(placeholders[i], captions[i]);
    }
    fillLinkParts(*linkField_, String(fs::kLinkInfo), placeholders, captions, fs::kLinkColour);
    links_ = {};
    for (const TextLinkRange& link : linkField_->links()) {
        if (link.linkId >= 1 && link.linkId <= 4) {
            LinkRange& range = links_[static_cast<size_t>(link.linkId - 1)];
            range = {link.start, link.end, fs::kLinkKeys[link.linkId - 1]};
        }
    }
    linkText_ = shown;
    panel_->addChild(linkField_.get());
}

String FrontScreenMode::linkAddress(int i) {
    if (i < 0 || i >= 4) {
        return String();
    }
    const String* text = getLocalizedText(fs::kLinkKeys[i]);
    if (text == nullptr || *text == fs::kLinkKeys[i]) {
        return String(); // the texts lack the key
    }
    return *text;
}

bool FrontScreenMode::openLinkAt(int32_t character) {
    for (size_t i = 0; i < links_.size(); ++i) {
        if (character >= links_[i].begin && character < links_[i].end) {
            return openLink(static_cast<int>(i));
        }
    }
    return false;
}

bool FrontScreenMode::openLink(int i) {
    const String address = linkAddress(i);
    GameInstance* game = GameInstance::current();
    if (address.isEmpty() || game == nullptr || !game->openUrl(address, String())) {
        return false;
    }
    ++linksOpened;
    return true;
}

Button* FrontScreenMode::addButton(const char* name, const String& caption) {
    auto button = std::make_unique<Button>();
    button->setName(String(name));
    auto face = std::make_unique<Sprite>();
    face->setHitRect(QuadRect{-160.0f, -32.0f, 160.0f, 32.0f});
    button->setup(std::move(face));
    button->setText(caption);
    button->setY(nextButtonY_);
    button->setListener(this);
    nextButtonY_ += kButtonSpacing;
    Button* raw = button.get();
    panel_->addChild(raw);
    buttons_.push_back(std::move(button));
    return raw;
}

Button* FrontScreenMode::buttonNamed(const char* name) const {
    for (const std::unique_ptr<Button>& button : buttons_) {
        if (button->getName() == name) {
            return button.get();
        }
    }
    return nullptr;
}

void FrontScreenMode::showNotice(const String& text) {
    notices_.add(text, notices_.size() > 0 ? 0.5f : 0.0f);
}

void FrontScreenMode::update(float /*time*/, float dt) {
    coverFade_ = stepCoverFade(cover_.get(), coverFade_, dt);
    notices_.update(dt);
    if (toggle_ != nullptr) {
        toggle_->setText(String(accepted ? fs::kAcceptedCaption : fs::kNotAcceptedCaption));
    }
    updateScreen(dt);
}

void FrontScreenMode::onButton(Button* button) {
    if (button == nullptr) {
        return;
    }
    if (button == toggle_) {
        accepted = !accepted;
        toggle_->setText(String(accepted ? fs::kAcceptedCaption : fs::kNotAcceptedCaption));
        return;
    }
    for (const std::unique_ptr<Button>& own : buttons_) {
        if (own.get() == button) {
            onScreenButton(button);
            return;
        }
    }
}

} // namespace ql
