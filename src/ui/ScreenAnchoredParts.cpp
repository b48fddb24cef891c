#include "ui/ScreenAnchoredParts.h"

#include "ui/ClipFile.h"
#include "ui/PopupManager.h"

namespace ql {

String screenAnchoredExportName(const String& baseName, int kind) {
    return String::format("%s_a%d", baseName.c_str(), kind);
}

void screenAnchorPoint(int kind, float width, float height, float& x, float& y) {
    // Per kind, the point as halves of the usable width and height: 0 and 1 centre, 2 top centre,
    // 3 bottom centre, 4 bottom right, 5 left middle, 6 right middle, 7 top left, 8 top right, 9 bottom left.
    static constexpr int kHalves[10][2] = {{1, 1}, {1, 1}, {1, 0}, {1, 2}, {2, 2},
                                           {0, 1}, {2, 1}, {0, 0}, {2, 0}, {0, 2}};
    x = 0.0f;
    y = 0.0f;
    if (kind < 0 || kind >= kScreenAnchorKinds) {
        return;
    }
    x = width * 0.5f * static_cast<float>(kHalves[kind][0]);
    y = height * 0.5f * static_cast<float>(kHalves[kind][1]);
}

std::unique_ptr<MovieClip> addScreenAnchoredPart(Sprite& holder, const ClipFile& file, const String& baseName,
                                                 int kind) {
    if (kind < 0 || kind >= kScreenAnchorKinds) {
        return nullptr;
    }
    // The base name itself when the file exports it, else the base name with the kind's suffix.
    const String name = file.hasExport(baseName) ? baseName : screenAnchoredExportName(baseName, kind);
    if (!file.hasExport(name)) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> part = file.instantiateExport(name);
    if (part == nullptr) {
        return nullptr;
    }
    holder.addChild(part.get());
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    float x = 0.0f, y = 0.0f;
    screenAnchorPoint(kind, width, height, x, y);
    part->setPositionRounded(x, y);
    part->setInteractive(true);
    return part;
}

MovieClip* addScreenAnchoredPartAt(Sprite& holder, const ClipFile& file, const String& baseName, int kind,
                                   std::vector<std::unique_ptr<MovieClip>>& table) {
    std::unique_ptr<MovieClip> part = addScreenAnchoredPart(holder, file, baseName, kind);
    if (part == nullptr) {
        return nullptr; // also every kind outside 0..9
    }
    if (table.size() <= static_cast<size_t>(kind)) {
        table.resize(static_cast<size_t>(kind) + 1);
    }
    table[static_cast<size_t>(kind)] = std::move(part);
    return table[static_cast<size_t>(kind)].get();
}

void addScreenAnchoredParts(Sprite& holder, const ClipFile& file, const String& baseName,
                            std::vector<std::unique_ptr<MovieClip>>& parts) {
    parts.emplace_back();
    for (int kind = 0; kind < kScreenAnchorKinds; ++kind) {
        parts.push_back(addScreenAnchoredPart(holder, file, baseName, kind));
    }
}

} // namespace ql
