#include "main/HomeTourRowFields.h"

#include <memory>
#include <string>
#include <vector>

#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupInputField.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextClipSupport.h"
#include "ui/TextField.h"

namespace {

// A question popup that takes its entry's submitted text.
class RowFieldsPopup : public ql::Popup {
public:
    RowFieldsPopup() : Popup(ql::popup_parts::kQuestionKind, ql::String(ql::popup_parts::kQuestionExport)) {}
    void onActionButton(ql::Button* button, int id) override {
        if (button == nullptr && entry != nullptr && id == entry->tag()) {
            result = entry->text().c_str();
            resultTag = id;
        }
    }
    ql::PopupInputField* entry = nullptr;
    std::string result;
    int resultTag = -1;
};

ql::MovieClip* rowFieldsHolder(ql::TextField* field) {
    ql::DisplayObject* parent = field != nullptr ? field->getParent() : nullptr;
    return parent != nullptr && parent->isMovieClip() ? static_cast<ql::MovieClip*>(parent) : nullptr;
}

} // namespace

void runHomeTourRowFields(double seconds) {
    RowFieldsPopup* popup = openHomeTourPopup(std::make_unique<RowFieldsPopup>());
    if (popup == nullptr) {
        printHomeTourLine(seconds, "row fields: popup not opened");
        return;
    }
    ql::centrePopupOfParts(*popup);
    // The title shows the first title row's text key in the player's language.
    const ql::GameData* row = ql::DataTables::getRow(76, 0);
    ql::TextField* title = ql::findPopupField(*popup, "title");
    ql::setRowTextField(row, rowFieldsHolder(title), ql::String("title"));
    title = ql::findPopupField(*popup, "title"); // the entry field took the plain one's place
    const std::string titleText = title != nullptr ? title->getText().c_str() : "";
    // The message is an entry of the popup: its submit reaches the popup with the entry's tag.
    ql::TextField* message = ql::findPopupField(*popup, "message");
    ql::PopupInputField entry(message, popup, 7);
    popup->entry = &entry;
    entry.onTextChanged(ql::String("Sample Player"));
    entry.onSubmit();
    popup->entry = nullptr;
    // A walk over the popup's children gives the field it accepts (the ok label) the second index name.
    int given = 0;
    ql::ChildTextWalk walk;
    walk.acceptsField = [](const ql::TextField& field) { return ql::instanceNameOf(field) == "ok_label"; };
    walk.textFor = [&given](const ql::TextField&) {
        ++given;
        return ql::indexDisplayName(1);
    };
    ql::visitClipChildren(popup->getClip(), walk);
    ql::TextField* ok = ql::findPopupField(*popup, "ok_label");
    const std::string okText = ok != nullptr ? ok->getText().c_str() : "";
    popup->close();
    // The titled popup's marked clip is collected; then hidden and forgotten.
    std::unique_ptr<ql::MovieClip> titled = ql::instantiatePopupPart("titled_popup");
    std::vector<ql::MarkedWidget> marked;
    ql::collectMarkedWidgets(titled.get(), marked, ql::String("mark"));
    ql::DisplayObject* mark = marked.empty() ? nullptr : marked.front().clip;
    ql::DisplayObject* shown = mark;
    ql::hideChildAndReset(shown);
    printHomeTourLine(seconds,
                  "row fields: title \"%s\" from row %s, entry result \"%s\" (tag %d), walk gave %d field(s) \"%s\", "
                  "%zu marked widget(s), mark %s",
                  titleText.c_str(), row != nullptr ? row->getNameString().c_str() : "none", popup->result.c_str(),
                  popup->resultTag, given, okText.c_str(), marked.size(),
                  mark != nullptr && !mark->isVisible() && shown == nullptr ? "hidden and forgotten" : "not hidden");
}
