#pragma once

#include <memory>

#include "core/String.h"
#include "ui/Button.h"
#include "ui/DisplayObject.h"

// A panel built from a data object: a full-screen backdrop (1.5 times the usable screen, so no edge shows
// while it moves), the data object's text and its buttons. The data object answers the texts the panel
// looks up and hears its buttons (SourceListener).

namespace ql {

class MovieClip;

// What a source panel is built from.
class SourceListener {
public:
    virtual ~SourceListener() = default;
    // The text of a key (empty: none).
    virtual String lookupText(const String& key) const = 0;
    // A button of the panel was pressed.
    virtual void onButton(Button& button) = 0;
};

class SourcePanel : public Sprite, public IButtonListener {
public:
    static constexpr const char kClipFile[] = "builtin/source_panel.qc";
    static constexpr const char kBackdropExport[] = "source_backdrop";
    static constexpr const char kBodyExport[] = "source_body";
    static constexpr const char kTextKey[] = "source.text";
    static constexpr const char kTextField[] = "text";
    static constexpr const char kButtonName[] = "ok_btn";
    static constexpr float kBackdropScale = 1.5f;

    // The data object is not owned and must outlive the panel. An empty text is reported.
    explicit SourcePanel(SourceListener* source);
    ~SourcePanel() override;

    void onButtonPressed(Button& button) override;

    SourceListener* source() const { return source_; }
    const String& text() const { return text_; }
    MovieClip* backdrop() const { return backdrop_.get(); }
    MovieClip* body() const { return body_.get(); }
    Button* button() const { return button_.get(); }

private:
    SourceListener* source_;
    String text_;
    String exportName_;
    std::unique_ptr<MovieClip> backdrop_;
    std::unique_ptr<MovieClip> body_;
    std::unique_ptr<Button> button_;
};

} // namespace ql
