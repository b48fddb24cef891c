#pragma once

#include <memory>

#include "core/String.h"
#include "ui/ClipWidget.h"

// The numbered text-entry panel: a widget from its export of the popup clip file whose title names its
// number and whose text shows the initial text it was made with; a confirm button, an entry field of at
// most 15 characters (three texts refused in it, the field fitted to its box at each shown text) and a
// second button, both heard by the panel; the entry's hint is hidden. Main thread only.

namespace ql {

class GameButton;
class PanelInputField;

namespace text_entry_panel {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "text_entry_panel";
inline constexpr const char kName[] = "text_entry";
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kTitleFormat[] = "Entry %d";
inline constexpr const char kTextField[] = "text";
inline constexpr const char kConfirmButton[] = "confirm_btn";
inline constexpr const char kConfirmKey[] = "TID_TEXT_ENTRY_CONFIRM";
inline constexpr const char kEntryField[] = "entry_field";
inline constexpr int kMaxLength = 15;
inline constexpr const char kExtraButton[] = "extra_btn";
inline constexpr const char kHiddenChild[] = "entry_hint";
// The texts the entry refuses.
inline constexpr const char* kRefusedTexts[3] = {"\n", "\r", "\t"};
} // namespace text_entry_panel

class TextEntryPanel final : public ScalableWidget {
public:
    TextEntryPanel(int number, const String& initialText);
    ~TextEntryPanel() override;

    const String& name() const { return name_; }
    const String& initialText() const { return initialText_; }
    GameButton* confirmButton() const { return confirm_; }
    GameButton* extraButton() const { return extra_; }
    PanelInputField* entry() const { return entry_.get(); }

private:
    String name_;
    String initialText_;
    GameButton* confirm_ = nullptr;
    GameButton* extra_ = nullptr;
    std::unique_ptr<PanelInputField> entry_;
};

} // namespace ql
