#include "battle_view/mapedit/NewMapPopup.h"

#include <algorithm>

#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

int32_t wrapIndex(int32_t i, int32_t n) {
    if (n <= 0) {
        return i;
    }
    const int32_t r = i % n;
    return r < 0 ? r + n : r;
}

std::vector<const Table54Data*> templatesForMode(const Table48Data* mode) {
    std::vector<const Table54Data*> out;
    const DataTable* table = DataTables::getTable(54);
    if (mode == nullptr || table == nullptr) {
        return out;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* row = static_cast<const Table54Data*>(table->rowAt(i));
        if (row == nullptr || !row->flag1Inverted) {
            continue;
        }
        for (int k = 0; k < row->linkedTable48Rows.count(); ++k) {
            if (row->linkedTable48Rows.rowAt(k) == mode) {
                out.push_back(row);
                break;
            }
        }
    }
    return out;
}

NewMapPopup::NewMapPopup() {
    if (const DataTable* table = DataTables::getTable(48)) {
        for (int i = 0; i < table->rowCount(); ++i) {
            if (const auto* row = static_cast<const Table48Data*>(table->rowAt(i))) {
                modes.push_back(row);
            }
        }
    }
}

const Table48Data* NewMapPopup::mode() const {
    return modeIndex >= 0 && modeIndex < static_cast<int32_t>(modes.size()) ? modes[static_cast<size_t>(modeIndex)]
                                                                            : nullptr;
}

const Table54Data* NewMapPopup::chosenTemplate() const {
    return templateIndex >= 0 && templateIndex < static_cast<int32_t>(templates.size())
               ? templates[static_cast<size_t>(templateIndex)]
               : nullptr;
}

void NewMapPopup::selectMode(int32_t i) {
    if (modes.empty()) {
        ++errorsReported;
        reportError("", true); // no game modes to choose from
    }
    const Table54Data* before = chosenTemplate();
    modeIndex = modes.empty() ? -1 : wrapIndex(i, static_cast<int32_t>(modes.size()));
    templates = templatesForMode(mode());
    const auto kept = std::find(templates.begin(), templates.end(), before);
    templateIndex = before != nullptr && kept != templates.end() ? static_cast<int32_t>(kept - templates.begin()) : 0;
}

void NewMapPopup::selectTemplate(int32_t i) {
    if (modeIndex < 0 || templates.empty()) {
        return;
    }
    templateIndex = wrapIndex(i, static_cast<int32_t>(templates.size()));
}

namespace {

int32_t newMapStepped(int32_t current, int32_t step) {
    if (current == -1) {
        return step > 0 ? step - 1 : step;
    }
    return current + step;
}

} // namespace

void NewMapPopup::stepMode(int32_t step) {
    if (step == 0) {
        ++errorsReported;
        reportError("", true);
    }
    selectMode(newMapStepped(modeIndex, step));
}

void NewMapPopup::stepTemplate(int32_t step) {
    if (step == 0) {
        ++errorsReported;
        reportError("", true);
    }
    selectTemplate(newMapStepped(templateIndex, step));
}

void NewMapPopup::showText(const char* text) {
    lastFloatingText = String(text);
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(lastFloatingText);
    }
}

bool NewMapPopup::create() {
    if (busy) {
        return false;
    }
    const Table48Data* chosenMode = mode();
    const Table54Data* templ = chosenTemplate();
    if (chosenMode == nullptr) {
        showText(new_map::kNoModeText);
        return false;
    }
    if (templ == nullptr) {
        showText(new_map::kNoTemplateText);
        return false;
    }
    busy = true;
    auto message = makeCatalogueMessage(new_map::kCreateType);
    if (message == nullptr) {
        return false;
    }
    FieldRecord& fields = message->fields();
    fields.setText("text", name);
    fields.setNumber("rowValue", chosenMode->getInt1());
    fields.setNumber("item", templ->getGlobalId());
    if (MessageManager* messages = MessageManager::global()) {
        messages->sendMessage(MessagePtr(message.release()));
    }
    return true;
}

} // namespace ql
