#include "app/NoticeMode.h"

#include <cstdlib>
#include <memory>

#include "app/ModeManager.h"
#include "data/CsvRow.h"
#include "data/KeychainFlags.h"
#include "data/LanguageSettingsTexts.h"
#include "data/rows/DataTable09.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/Panel.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "net/ClientEvent.h"
#include "ui/DisplayObject.h"

namespace ql {

namespace ns = notice_screen;

namespace {

int32_t gRequiredVersion = 0;
bool gNoticeOverlayMade = false; // the start-up overlay of this kind: once per process

const FrontScreenNames kNoticeNames{ns::kExport, ns::kPanelName, front_screen::kStartupButtonExport,
                                    front_screen::kHiddenChildName, ns::kMissingChildMessage};

} // namespace

NoticeMode::NoticeMode(ModeKind next) : FrontScreenMode(kNoticeNames, gNoticeOverlayMade), next_(next) {}

void setRequiredNoticeVersion(int32_t version) { gRequiredVersion = version > 0 ? version : 0; }

int32_t requiredNoticeVersion() { return gRequiredVersion; }

int32_t acceptedNoticeVersion() {
    const String stored = readKeychainEntry(String(ns::kAcceptedKey));
    if (stored.isEmpty() || stored.length() > 9) {
        return 0;
    }
    char* end = nullptr;
    const long value = std::strtol(stored.c_str(), &end, 10);
    return end != nullptr && *end == '\0' && value > 0 ? static_cast<int32_t>(value) : 0;
}

bool noticeAcceptanceNeeded() { return gRequiredVersion > 0 && gRequiredVersion > acceptedNoticeVersion(); }

const String& NoticeMode::listenerText() const {
    static const String kName("NoticeMode");
    return kName;
}

void NoticeMode::beforeScreen() {
    settingFlag_ = false;
    if (const CsvRow* row = findRowInSettingsFile(String(ns::kSettingRow))) {
        settingFlag_ = row->getBoolByName(language_texts::kBoolValueColumn, 0);
    }
}

void NoticeMode::buildButtons() {
    GameButton* confirm = makePanelButton(ns::kConfirmName, nullptr, nullptr);
    if (confirm != nullptr) {
        // The game button's own label (its label field, fitted), then shrink-to-fit on that field.
        confirm->setLabel(getStartupText(ns::kConfirmLabelKey), true);
        if (MovieClip* clip = confirm->getOwnerClip()) {
            if (TextField* label = clip->findTextField(front_screen::kLabelFieldName)) {
                label->setAlignShrink();
            }
        }
    }
    confirm_ = confirm;
    makeToggle(ns::kToggleName);
    setPanelText(front_screen::kLabelFieldName, ns::kTitleKey);
}

void NoticeMode::buildAfterLinkText() {
    hideNamedChild();
    setMainButtonFrame();
    details_ = adoptRootButton(ns::kDetailsName);
}

void NoticeMode::updateScreen(float dt) {
    // The panel's own frame (its opening and closing).
    if (Panel* shown = panel()) {
        shown->update(dt);
    }
    // The confirm button looks inactive until the terms are accepted (it still takes presses: they show
    // the hint).
    if (confirm_ != nullptr) {
        confirm_->setAlpha(accepted ? 1.0f : 0.5f);
    }
}

void NoticeMode::onScreenButton(Button* button) {
    if (button == details_) {
        if (subPanel_ == nullptr) {
            // The fixed panel, once (an empty one when the file lacks it: the button still opens it once).
            subPanel_ = createExportedClip(startupClipFile(), ns::kDetailsExport);
            if (subPanel_ == nullptr) {
                subPanel_ = std::make_unique<Sprite>();
            }
            if (Sprite* root = screen()) {
                root->addChild(subPanel_.get());
            }
        }
        return;
    }
    if (button != confirm_ || confirmed_) {
        return;
    }
    if (!accepted) {
        showNotice(String(front_screen::kHintText));
        return;
    }
    confirmed_ = true;
    auto event = std::make_unique<ClientEvent>(String(ns::kEventName));
    event->setParam(String("action"), String(ns::kEventAction));
    event->setParam(String("screen"), String(ns::kEventScreen));
    eventSent_ = ClientEvent::send(event); // no connection yet: the event is dropped with the mode
    writeKeychainEntry(String(ns::kAcceptedKey), String::format("%d", requiredNoticeVersion()));
    if (ModeManager* modes = getModeManager()) {
        modes->setPendingKind(next_);
    }
}

} // namespace ql
