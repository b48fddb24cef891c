#include "app/DeveloperStartPopups.h"

#include <cmath>

#include "app/FrontScreenMode.h"
#include "data/rows/DataTable09.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace devStartNames = dev_start_popups;

// The start-up settings a developer checks before logging in: the device check's limits and the
// start-up switches, in the order the start-up reads them.
constexpr Table09Setting kDevStartListedSettings[] = {
    Table09Setting::MinimumMemoryMiB,   Table09Setting::DeviceModelPatterns, Table09Setting::RendererPatterns,
    Table09Setting::WebPageOption,      Table09Setting::LanguageFeature,     Table09Setting::AppFallbackFont,
    Table09Setting::SeparateOutlineText,
};

void devStartSetText(Panel& popup, const char* field, const String& text) {
    if (MovieClip* clip = popup.getClip()) {
        if (clip->setTextFieldTextOrWarn(field, text)) {
            clip->findTextField(field)->refreshLayout(true, false, true);
        }
    }
}

// A button on the popup's child `name` labelled with the start-up text of `key`, running `onClick`.
void devStartMakeButton(Panel& popup, FrontScreenMode& owner, const char* name, const char* key,
                        std::function<void()> onClick) {
    GameButton* button = popup.createCallbackButton(name, std::move(onClick), 1);
    if (button == nullptr) {
        return;
    }
    if (MovieClip* clip = button->getOwnerClip()) {
        if (clip->setTextFieldTextOrWarn(devStartNames::kButtonLabel, owner.getStartupText(key))) {
            clip->findTextField(devStartNames::kButtonLabel)->setAlignShrink();
        }
    }
}

void devStartTakeOffStage(Panel& popup) {
    if (Sprite* parent = popup.getParent()) {
        parent->removeChild(&popup);
    }
}

} // namespace

FirstStartPopup::FirstStartPopup(FrontScreenMode& owner)
    : Panel(owner.startupClipFile(), String(devStartNames::kFirstStartExport)) {
    devStartSetText(*this, devStartNames::kTitleField, owner.getStartupText(devStartNames::kFirstStartTitleKey));
    devStartSetText(*this, devStartNames::kBodyField, owner.getStartupText(devStartNames::kFirstStartTextKey));
    devStartMakeButton(*this, owner, devStartNames::kOkName, devStartNames::kFirstStartOkKey, [this] { close(); });
    setInteractive(true);
}

void FirstStartPopup::placeAt(float x, float y) { setPosition(std::floor(x), std::floor(y)); }

void FirstStartPopup::close() { devStartTakeOffStage(*this); }

SettingsPopup::SettingsPopup(const DataTable09* settings, FrontScreenMode& owner)
    : Panel(owner.startupClipFile(), String(devStartNames::kSettingsExport)), text_(describeSettings(settings)) {
    setKindValue(kSettingsKind);
    devStartSetText(*this, devStartNames::kTitleField, owner.getStartupText(devStartNames::kSettingsTitleKey));
    devStartSetText(*this, devStartNames::kBodyField, text_);
    devStartMakeButton(*this, owner, devStartNames::kCloseName, devStartNames::kSettingsCloseKey, [this] { close(); });
    setInteractive(true);
}

bool SettingsPopup::show(Sprite& stageRoot, float x, float y) {
    if (getClip() == nullptr || isShown()) {
        return false;
    }
    setPosition(std::floor(x), std::floor(y));
    stageRoot.addChild(this);
    return true;
}

void SettingsPopup::close() { devStartTakeOffStage(*this); }

String SettingsPopup::describeSettings(const DataTable09* settings) {
    if (settings == nullptr || !settings->areSettingsRead()) {
        return String("no settings read");
    }
    String text;
    for (const Table09Setting id : kDevStartListedSettings) {
        const Table09SettingDef& def = kTable09SettingDefs[static_cast<int>(id)];
        String value;
        switch (def.kind) {
        case Table09SettingKind::Int:
            value = String::valueOf(settings->getInt(id));
            break;
        case Table09SettingKind::Bool:
            value = String(settings->getBool(id) ? "on" : "off");
            break;
        case Table09SettingKind::TextList:
            value = String::format("%d entries", settings->getTextList(id).count());
            break;
        default:
            value = settings->getText(id);
            break;
        }
        if (!text.isEmpty()) {
            text = text + "\n";
        }
        text = text + def.name + ": " + value;
    }
    return text;
}

} // namespace ql
