/*
 * Builds a list of model previews from named data rows and prints what they hold: parts, layers,
 * clip bindings, animation ranges, copied materials and texture variants. The previews share one
 * device, the current one or a null context when there is none. The later parts pick from the list
 * by position, the front one for the layer details and the second for the texture variants, so its
 * order matters. With no preview made, the step ends after one line.
 */
#include "main/HomeTourModelPreviews.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/model/ModelAssembly.h"
#include "battle_view/model/ModelPreview.h"
#include "battle_view/model/RowAnimationLayer.h"
#include "data/rows/Table29Data.h"
#include "main/HomeTourLine.h"
#include "models/AnimationMixer.h"
#include "render/OffscreenTarget.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

void runHomeTourModelPreviews(double seconds) {
    // The previews receive only the raw pointer. Declared ahead of them, this shared pointer is
    // destroyed after them and keeps the device alive for as long as they exist.
    std::shared_ptr<ql::ql3dContext> device = ql::currentDevice();
    if (device == nullptr) device = ql::createNullContext();
    const char* const names[] = {"archer_signature", "knight_signature", "mage_signature"};
    std::vector<std::unique_ptr<ql::ModelPreview>> previews;
    std::string shown;
    for (const char* name : names) {
        const ql::Table29Data* row = ql::findInTable29(ql::String(name), nullptr);
        // A row that isn't found is skipped, so the list can be shorter than the names and its
        // positions may not match theirs.
        if (row == nullptr) continue;
        previews.push_back(std::make_unique<ql::ModelPreview>(nullptr, row, true, 0, ql::String(), device.get()));
        const ql::ModelPreview& p = *previews.back();
        if (!shown.empty()) shown += ", ";
        shown += std::string(name) + " " + std::to_string(p.model->parts.size()) + " part(s) " +
                 std::to_string(p.mixer->layers.size()) + " layer(s) " + std::to_string(p.clipBindings.size()) + " clip(s)";
    }
    if (previews.empty()) {
        printHomeTourLine(seconds, "model previews: no signature row");
        return;
    }
    const ql::ModelPreview& first = *previews.front();
    // Built from the first preview's own row with two arguments changed, so the printed
    // differences in layers and material option come from those arguments and not from the
    // character.
    const ql::ModelPreview bare(nullptr, first.appearanceRow, false, 1, ql::String(), device.get());
    printHomeTourLine(seconds, "model previews: %d shown: %s. clip texture %dx%d, material option %s. unbound: %d layer(s), option forced %s",
                      static_cast<int>(previews.size()), shown.c_str(), first.clipTarget->width, first.clipTarget->height,
                      first.materialOption ? "on" : "off", static_cast<int>(bare.mixer->layers.size()),
                      bare.materialOption ? "on" : "off");
    // The first preview's layers, as their animation rows set them up.
    std::string rows;
    int following = 0;
    for (const auto& layer : first.mixer->layers) {
        const auto* rowLayer = dynamic_cast<const ql::RowAnimationLayer*>(layer.get());
        // Layers of another type, or without a row, are left out of the text, which is why the
        // count is printed against the full number of layers.
        if (rowLayer == nullptr || rowLayer->row() == nullptr) continue;
        ++following;
        char text[160];
        // The 160 characters limit one entry, not the whole list. The separator goes in front of
        // an entry, and the first one gets none because rows is still empty.
        std::snprintf(text, sizeof text, "%s%s %g-%g speed %g fade-in %g s loop %s mask %d", rows.empty() ? "" : ", ",
                      rowLayer->row()->getName().c_str(), rowLayer->startFrame, rowLayer->endFrame, rowLayer->speed,
                      rowLayer->fadeInSeconds, rowLayer->loop ? "on" : "off", rowLayer->defaultMaskValue);
        rows += text;
    }
    printHomeTourLine(seconds, "model previews: %d of %d layer(s) follow their animation rows: %s", following,
                      static_cast<int>(first.mixer->layers.size()), rows.c_str());
    // The previews whose appearance names a material set draw with copies of its materials.
    int withSet = 0;
    int copied = 0;
    int clipUsers = 0;
    for (const auto& preview : previews) {
        // Every preview copies its meshes' materials; those of an appearance with a set copy the set's.
        const bool namesSet = preview->appearanceRow != nullptr && !preview->appearanceRow->getMaterialFile().isEmpty();
        if (!namesSet) continue;
        ++withSet;
        copied += static_cast<int>(preview->materials.size());
        clipUsers += preview->clipTextureUsed ? 1 : 0;
    }
    printHomeTourLine(seconds, "model previews: %d material(s) copied from the material sets of %d appearance(s), %d sampling the clip texture",
                      copied, withSet, clipUsers);
    // The knight's preview in its first texture variant, then in variant 0, which only refreshes the copies.
    ql::ModelPreview& knight = *previews[std::min<size_t>(1, previews.size() - 1)];
    // The index above is capped at the last entry: 1 with two or three previews, 0 with one. The
    // early return for an empty list keeps size() - 1 from wrapping around. Both calls work on the
    // same model, so variant 1 has to run before variant 0 for the printed order to hold.
    const ql::TextureVariantResult variant = ql::applyTextureVariant(1, *knight.model);
    const ql::TextureVariantResult refreshed = ql::applyTextureVariant(0, *knight.model);
    printHomeTourLine(seconds, "model previews: texture variant 1 of %s: %d of %d mesh(es) take %s. variant 0: %d refreshed, %d textured",
                      knight.appearanceRow->getName().c_str(), variant.textured, variant.refreshed,
                      ql::model_assembly::kVariantTextures[0], refreshed.refreshed, refreshed.textured);
}
