#pragma once

#include <memory>

#include "core/String.h"
#include "ui/Popup.h"
#include "ui/ScrollList.h"
#include "ui/ScrollView.h"
#include "ui/StatWidgets.h"

// The built-in clip file of the popups' shared parts (registered under Popup::kPopupClipFile, which is
// also the panels' default backdrop file): the full-screen backdrops, the header bar with its back and
// home buttons, and the exports of the engine's own popups:
//   question_popup   content (title, message, close and back instances), ok / cancel / info buttons
//   gallery_panel    a full-screen panel whose small content carries a title
//   notes_popup      content (title, close) and a scroll area placeholder over notes_page (rows);
//   info_panel       an info panel (caption, info box with "empty" / "filled" looks, arrow, badge)
//   entry_popup, code_entry_popup   content (title, close), an entry field, edit and ok buttons, a
//                    preview line and a hint line
//   name_entry_popup the same with an account button below the entry
//   text_popup       content (a backing and the message) and nothing else
// Text fields take the first font of the font manager. These popups are shown at the origin: their clips
// sit at the centre of the usable screen, the header at its top.

namespace ql {

class ClipFile;
class TextField;

namespace popup_parts {
inline constexpr const char kQuestionExport[] = "question_popup";
// The question with a reward part and a marker part (the reward command popup's clip).
inline constexpr const char kRewardQuestionExport[] = "reward_question_popup";
inline constexpr const char kRewardPart[] = "reward_part";
inline constexpr const char kRewardPlaceholder[] = "reward_placeholder";
inline constexpr const char* kRewardPartModeLabels[2] = {"mode_1", "mode_2"};
inline constexpr const char kRewardMarkerPart[] = "marker_part";
inline constexpr const char kRewardMarkerText[] = "marker_text";
inline constexpr const char kRewardStatus[] = "status";
inline constexpr const char* kRewardStatusFields[2] = {"status_reached", "status_left"};
inline constexpr const char kGalleryExport[] = "gallery_panel";
// The text popup's clip: content (a backing and the message), without buttons.
inline constexpr const char kTextExport[] = "text_popup";
inline constexpr int kQuestionKind = engine_popup_kinds::kQuestion;
inline constexpr int kGalleryKind = engine_popup_kinds::kGallery;
inline constexpr int kInfoButtonId = 7;
inline constexpr const char kNameEntryExport[] = "name_entry_popup";
inline constexpr const char kEntryExport[] = "entry_popup";
inline constexpr const char kCodeEntryExport[] = "code_entry_popup";
inline constexpr const char kNotesExport[] = "notes_popup";
inline constexpr const char kNotesPageExport[] = "notes_page";
inline constexpr const char kInfoPanelExport[] = "info_panel";
inline constexpr const char kInfoWidgetName[] = "info";
inline constexpr int kNotesKind = engine_popup_kinds::kNotes;
} // namespace popup_parts

// Made and registered once per process (again: the same file).
std::shared_ptr<ClipFile> registerPopupParts();
// A new clip of one of the parts' exports with its fields set up (null when the export is missing).
std::unique_ptr<MovieClip> instantiatePopupPart(const char* exportName);
// The fonts, boxes and colours of the parts' text fields below `clip`.
void setUpPopupFields(MovieClip& clip);
// A popup made of the shared parts: its clip centred across the usable width, the fields of its clip and
// of its content's clip set up.
void centrePopupOfParts(Popup& popup);
// A text field below the popup's clip by name, else below its content's clip; null when neither has one.
TextField* findPopupField(const Popup& popup, const char* name);
// A button's label: `text` in the text field `fieldName` of the clip the button shows (also its caption).
// The field, null when the button's clip has none.
TextField* findButtonField(const Button* button, const char* fieldName);
void setPopupButtonLabel(Button* button, const char* fieldName, const String& text);
// The popup's "title" and "message" fields (each when present) take the two texts.
void setPopupTexts(const Popup& popup, const String& title, const String& message);
// Hides the question parts a popup does not answer through: "info_btn", and "ok_btn" and "cancel_btn"
// unless `keepButtons`.
void hideUnusedQuestionButtons(Popup& popup, bool keepButtons);
// The localised text of a key, or `fallback` when the key has none.
String popupPartsText(const char* key, const char* fallback);

// A question: a title, a message, "ok" running the answer (after closing), "cancel" closing (and then
// running onCancel when given), an info button handled by id, and the close button on the content.
class QuestionPopup : public Popup {
public:
    QuestionPopup(const String& title, const String& message, std::function<void()> onOk,
                  std::function<void()> onCancel = {});
    ~QuestionPopup() override;
    TextField* messageField() const;
    Button* okButton() const { return ok_; }
    Button* cancelButton() const { return cancel_; }
    Button* infoButton() const { return info_; }
    int infoPresses() const { return infoPresses_; }
    void onActionButton(Button* button, int id) override;
    // An amount to choose under the message: a slider from `minValue` to `maxValue` and a line naming
    // the amount and its price (`unitPrice` each), kept up to date as the thumb moves.
    ValueSlider* addAmountChooser(const String& name, int minValue, int maxValue, int unitPrice);
    ValueSlider* amountSlider() const { return slider_; }
    StatLabel* amountLine() const { return line_.get(); }

private:
    // The slider's parts (its export, shown in the popup's clip), which own the slider laid over them.
    std::unique_ptr<MovieClip> sliderParts_;
    ValueSlider* slider_ = nullptr;
    std::unique_ptr<StatLabel> line_;
    Button* ok_ = nullptr;
    Button* cancel_ = nullptr;
    Button* info_ = nullptr;
    int infoPresses_ = 0;
};

// A full-screen panel: the backdrop behind it, the header bar with back and home buttons; back closes it.
class GalleryPanel : public Popup {
public:
    GalleryPanel();
    ~GalleryPanel() override;
    void onBackButton(Button& button) override { (void)button; close(); }
    // A line of the gallery's list (a name and its value), below the ones added before.
    StatLabel* addEntry(const String& name, const String& value);
    ScrollList* entries() const { return list_.get(); }

private:
    std::unique_ptr<ScrollView> view_;
    std::unique_ptr<ScrollList> list_;
};

// A popup with a page of notes in its scroll area and an info panel (registered as "info") under it.
class NotesPopup : public Popup {
public:
    NotesPopup(const String& title, const String& captionKey);
    ~NotesPopup() override;
    // The info panel's text (empty: its empty look).
    void setInfo(const String& text);
    ClipWidget* infoPanel() const { return info_.get(); }

private:
    std::unique_ptr<ClipWidget> info_;
};

} // namespace ql
