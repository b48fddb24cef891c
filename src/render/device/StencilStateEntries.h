#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Stencil use described in OpenGL terms (GL comparison and stencil-operation values) turned into the
// device's codes, with the matching depth-stencil state made on the current device, and appended to the
// renderer's list of entries together with the renderer's own data. Main thread only.

namespace ql {

class DepthStencilState;

struct GlStencilDesc {
    bool enabled = false;
    uint32_t writeMask = 0xFF;
    uint32_t compareFunction = 0x0207; // GL_ALWAYS
    int32_t reference = 0;
    uint32_t readMask = 0xFF;
    uint32_t stencilFailOp = 0x1E00; // GL_KEEP
    uint32_t depthFailOp = 0x1E00;
    uint32_t depthPassOp = 0x1E00;
};

struct StencilStateEntry {
    int32_t id = 0;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    uint8_t depthTest = 0;
    uint8_t hasStencil = 0;
    void* slotRecord = nullptr;
    void* targetObject = nullptr;
    float value0 = 0.0f;
    float value1 = 0.0f;
    uint8_t valid = 1;
    uint8_t stencilEnabled = 0;
    uint32_t stencilFail = 0;
    uint32_t depthStencilPass = 0;
    uint32_t depthFail = 0;
    uint32_t compare = 7;
    uint32_t readMask = 0;
    uint32_t writeMask = 0;
    uint32_t faceReference = 0;
    std::shared_ptr<DepthStencilState> depthStencilState;
    int32_t reference = 0;
};

// GL stencil operation -> engine code (0 keep, 1 zero, 2 replace, 3 incr, 4 decr, 5 invert, 6 incr wrap,
// 7 decr wrap); unknown values keep.
uint32_t stencilOpFromGl(uint32_t glOperation);
// GL comparison -> engine compare code (GL_LESS..GL_ALWAYS give 1..7); GL_NEVER and unknown values give 0.
uint32_t stencilCompareFromGl(uint32_t glCompare);

// Appends one entry. With a description and a slot record, a depth-stencil state (depth writes off, depth
// compare less-or-equal when depthTest is set else always, both faces alike) is made on the current device.
void appendStencilStateEntry(std::vector<StencilStateEntry>& entries, int32_t id, uint8_t flagA, uint8_t flagB,
                             uint8_t depthTest, void* slotRecord, void* targetObject, const GlStencilDesc* desc,
                             float value0, float value1);

} // namespace ql
