#include "main/HomeTourPopupKinds.h"

#include <memory>
#include <string>

#include "app/HomeMode.h"
#include "app/RowTextSupport.h"
#include "data/DataTables.h"
#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace {

// The platform text named by a row of table 13, shown in a field of the question popup.
void popupKindsPlatformTexts(double seconds) {
    ql::Popup* popup = openHomeTourPopup(
        std::make_unique<ql::Popup>(ql::popup_parts::kQuestionKind, ql::String(ql::popup_parts::kQuestionExport)));
    if (popup == nullptr) {
        printHomeTourLine(seconds, "platform texts: popup not opened");
        return;
    }
    ql::TextField* message = ql::findPopupField(*popup, "message");
    ql::TextField* title = ql::findPopupField(*popup, "title");
    const ql::GameData* store = ql::DataTables::findInTableView("platform_store", 13, nullptr);
    const ql::GameData* plain = ql::DataTables::findInTableView("value_a", 13, nullptr);
    const bool storeFound = ql::setTextFromPlatformTable(message, store);
    const bool plainFound = ql::setTextFromPlatformTable(title, plain);
    printHomeTourLine(seconds, "platform texts: platform_store shows \"%s\" (%s), value_a shows \"%s\" (%s)",
                      message != nullptr ? message->getText().c_str() : "", storeFound ? "found" : "not found",
                      title != nullptr ? title->getText().c_str() : "", plainFound ? "found" : "not found");
    popup->close();
}

} // namespace

void runHomeTourPopupKinds(ql::HomeMode& home, double seconds) {
    (void)home;
    popupKindsPlatformTexts(seconds);
}
