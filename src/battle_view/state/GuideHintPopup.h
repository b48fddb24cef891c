#pragma once

#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// The hint popup of a guided battle's step: a small panel at the left or right edge of the battle screen
// with the step's title and body. It does not hold the player's touches (the step is about the controls
// under it). The step makes it when it starts and closes it when it ends, or by its own timer when the
// step closes it automatically; once shown the popup manager owns it and deletes it when it has closed.
// Main thread only.

namespace ql {

class TextField;

// What a step's hint popup is made of: the export of the battle screen's clip file it shows (an empty
// export: the step shows no popup).
struct GuideHintContent {
    String exportName;
    bool empty() const { return exportName.isEmpty(); }
};

class GuideHintPopup : public Popup {
public:
    static constexpr int kKind = 180;
    static constexpr float kWidth = 320.0f;
    static constexpr float kHeight = 120.0f;

    GuideHintPopup(const GuideHintContent& content, bool autoClose, bool option1, bool option2, const String& title,
                   const String& body, bool onLeft);
    ~GuideHintPopup() override;

    // The popup starts closing (nothing once it closes already).
    void startClosing();
    bool hasClosed() const { return isClosed(); }
    // Expires when the popup is deleted: the step's way to know that the manager let it go.
    std::weak_ptr<const GuideHintPopup*> lifeToken() const { return token_; }

    bool isModal() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }

    const GuideHintContent& hintContent() const { return content_; }
    bool autoCloses() const { return autoClose_; }
    bool option1() const { return option1_; }
    bool option2() const { return option2_; }
    bool onLeft() const { return onLeft_; }
    const String& title() const { return title_; }
    const String& body() const { return body_; }

private:
    GuideHintContent content_;
    bool autoClose_ = false;
    bool option1_ = false;
    bool option2_ = false;
    bool onLeft_ = false;
    String title_;
    String body_;
    std::unique_ptr<TextField> titleField_;
    std::unique_ptr<TextField> bodyField_;
    std::shared_ptr<const GuideHintPopup*> token_;
};

} // namespace ql
