#include "ui/ScreenAnchoredParts.h"

#include <cmath>

#include "ui/ClipFile.h"
#include "ui/PopupManager.h"

namespace ql {

String screenAnchoredExportName(const String& baseName, int kind) {
    return String::format("%s_a%d", baseName.c_str(), kind);
}

void screenAnchorPoint(int kind, float width, float height, float& x, float& y) {
    x = 0.0f;
    y = 0.0f;
    if (kind < 0 || kind >= 9) {
        return;
    }
    x = width * 0.5f * static_cast<float>(kind % 3);
    y = height * 0.5f * static_cast<float>(kind / 3);
}

std::unique_ptr<MovieClip> addScreenAnchoredPart(Sprite& holder, const ClipFile& file, const String& baseName,
                                                 int kind) {
    const String name = screenAnchoredExportName(baseName, kind);
    if (kind < 0 || kind >= kScreenAnchorKinds || !file.hasExport(name)) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> part = file.instantiateExport(name);
    if (part == nullptr) {
        return nullptr;
    }
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    float x = 0.0f, y = 0.0f;
    screenAnchorPoint(kind, width, height, x, y);
    part->setPosition(std::round(x), std::round(y));
    holder.addChild(part.get());
    return part;
}

void addScreenAnchoredParts(Sprite& holder, const ClipFile& file, const String& baseName,
                            std::vector<std::unique_ptr<MovieClip>>& parts) {
    parts.emplace_back();
    for (int kind = 0; kind < kScreenAnchorKinds; ++kind) {
        parts.push_back(addScreenAnchoredPart(holder, file, baseName, kind));
    }
}

} // namespace ql
