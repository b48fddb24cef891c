#include "battle_view/hud/HudRowRefs.h"

#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "data/rows/Table23Data.h"
#include "files/VirtualFileSystem.h"
#include "ui/TextField.h"

namespace ql {

int32_t RowIndexRef::setFromRow(const GameData* row) {
    value = row != nullptr ? row->getRowIndex() : -1;
    return value;
}

void TypedRowRef::setForKind4(const GameData* row, const void* linked) {
    if (kind == 4 || kind == 26) {
        index = row != nullptr ? row->getRowIndex() : -1;
    } else if (kind == 24) {
        index = row != nullptr ? row->getRowIndex() : -1;
        second = linked;
    }
}

void TypedRowRef::setForKind25(const GameData* row) {
    if (kind == 25) {
        index = row != nullptr ? row->getRowIndex() : -1;
    }
}

void TypedRowRef::setForKind43(const GameData* row) {
    if (kind == 43) {
        index = row != nullptr ? row->getRowIndex() : -1;
    }
}

String describeRowPair(const GameData* row, const String* item) {
    String text("{row: ");
    text = text + (row != nullptr ? row->getTextKey() : String("-"));
    text = text + ", item: ";
    text = text + (item != nullptr ? *item : String("-"));
    return text + static_cast<char>(125); // the closing brace
}

String describeIdList(const std::vector<std::pair<int32_t, int32_t>>& list) {
    String text("{ids:");
    for (size_t i = 0; i < list.size(); ++i) {
        text = text + (i == 0 ? " " : ", ");
        text = text + list[i].first;
    }
    return text + "}";
}

String modeLabelText(const GameData* entry) {
    const auto* card = dynamic_cast<const Table23Data*>(entry);
    const String key(card != nullptr && card->getParam() == 5 ? "TID_HUD_LABEL_SKIN" : "TID_HUD_LABEL_CHARACTER");
    String upper;
    upper.copyConvertedCase(*localize(key), 1);
    return upper;
}

void setModeLabel(const GameData* entry, TextField* field) {
    if (field != nullptr) {
        field->setTextFitted(modeLabelText(entry));
    }
}

bool existsWithAlternativeExtension(const String& path) {
    const int characters = path.countCharacters();
    const String stem = path.substring(0, characters - 3);
    if (fileExists((stem + "ktx").c_str())) {
        return true;
    }
    return fileExists((stem + "png").c_str()) && fileExists((stem + "pvr").c_str());
}

} // namespace ql
