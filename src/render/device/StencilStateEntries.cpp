/*
 * Translates a stencil description through the two mapping functions and stores the resulting
 * codes twice: in the appended entry, and, when a slot record and a device exist, in a
 * depth-stencil state that the entry then owns. The entry is complete before it is moved into the
 * list, so each call adds exactly one entry, whatever inputs are null.
 */
#include "render/device/StencilStateEntries.h"

#include "render/device/ql3dContext.h"

namespace ql {

uint32_t stencilOpFromGl(uint32_t glOperation) {
    switch (glOperation) {
    case 0x0000: return 1;
    case 0x1E01: return 2;
    case 0x1E02: return 3;
    case 0x1E03: return 4;
    case 0x150A: return 5;
    case 0x8507: return 6;
    case 0x8508: return 7;
    // GL_KEEP (0x1E00) has no case of its own; it arrives here with the unknown values and gives
    // 0.
    default: return 0;
    }
}

uint32_t stencilCompareFromGl(uint32_t glCompare) {
    // The range test comes before the subtraction because a smaller unsigned value would wrap to a
    // huge code. GL_LEQUAL, 0x0203, gives 3.
    return glCompare >= 0x0201 && glCompare <= 0x0207 ? glCompare - 0x0200 : 0;
}

void appendStencilStateEntry(std::vector<StencilStateEntry>& entries, int32_t id, uint8_t flagA, uint8_t flagB,
                             uint8_t depthTest, void* slotRecord, void* targetObject, const GlStencilDesc* desc,
                             float value0, float value1) {
    StencilStateEntry entry;
    entry.id = id;
    entry.flagA = flagA;
    entry.flagB = flagB;
    entry.depthTest = depthTest;
    entry.slotRecord = slotRecord;
    entry.targetObject = targetObject;
    entry.value0 = value0;
    entry.value1 = value1;
    // Without a description the entry keeps its defaults: hasStencil 0, compare 7 and both masks
    // 0.
    if (desc != nullptr) {
        entry.hasStencil = 1;
        entry.stencilEnabled = desc->enabled ? 1 : 0;
        entry.stencilFail = stencilOpFromGl(desc->stencilFailOp);
        entry.depthStencilPass = stencilOpFromGl(desc->depthPassOp);
        entry.depthFail = stencilOpFromGl(desc->depthFailOp);
        entry.compare = stencilCompareFromGl(desc->compareFunction);
        entry.readMask = desc->readMask;
        entry.writeMask = desc->writeMask;
        entry.reference = desc->reference;
        if (slotRecord != nullptr) {
            // With no current device the codes above are still filled in and depthStencilState
            // stays null.
            if (std::shared_ptr<ql3dContext> device = currentDevice()) {
                DepthStencilDesc state;
                state.depthWriteEnabled = false;
                // These are the same codes stencilCompareFromGl gives: 3 for GL_LEQUAL, 7 for
                // GL_ALWAYS.
                state.depthCompare = depthTest != 0 ? 3 : 7;
                state.stencilEnabled = desc->enabled;
                StencilFace face;
                face.stencilFailure = entry.stencilFail;
                face.depthStencilPass = entry.depthStencilPass;
                face.depthFailure = entry.depthFail;
                face.compare = entry.compare;
                face.readMask = desc->readMask;
                face.writeMask = desc->writeMask;
                // The state carries reference 0; the described reference is kept in
                // entry.reference.
                face.reference = 0;
                state.front = face;
                state.back = face;
                entry.depthStencilState = device->createDepthStencilState(state);
            }
        }
    }
    entries.push_back(std::move(entry));
}

} // namespace ql
