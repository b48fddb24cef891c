/*
 * Keeps one process-wide table of shader program records, with a fixed slot per known id, behind a
 * mutex. registerBuiltInPrograms fills it from the current device's builder;
 * buildRegisteredProgram copies a record out and has that builder make both stages; a shutdown
 * listener on the device empties the table again. Registration has to come first, since an empty
 * slot builds to two null stages.
 */
#include "assets/BuiltInPrograms.h"

#include <mutex>

#include "assets/ShaderProgramAsset.h"
#include "core/Log.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// The position in this array is the slot index: id 32 uses slot 0 and id 36 slot 1. The table's
// size follows from the array, so an id added here gets its slot without another change.
constexpr int32_t kSlotIds[] = {kSpriteProgramId, kColorProgramId};
constexpr int kSlotCount = static_cast<int>(sizeof kSlotIds / sizeof kSlotIds[0]);

// The sprite vertex: position (2 floats), texture coordinates (2 floats), colour (4 floats).
constexpr ProgramInputEntry kSpriteInputs[3] = {{0, 2, 0}, {1, 2, 8}, {2, 4, 16}};
// Must match the entries above: 2 + 2 + 4 floats of 4 bytes make 32, and the offsets 0, 8 and 16
// are the running sums.
constexpr uint32_t kSpriteVertexSize = 32;

struct ProgramTable {
    std::mutex mutex;
    std::array<std::optional<RegisteredProgram>, kSlotCount> slots;
};

ProgramTable& table() {
    static ProgramTable programs;
    return programs;
}

int slotOf(int32_t id) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (kSlotIds[i] == id) return i;
    }
    return -1;
}

} // namespace

bool registerProgram(int32_t id, std::shared_ptr<ShaderLibrary> builder, const std::string& vertexName,
                     const std::string& fragmentName, const std::vector<std::string>& defines,
                     std::optional<ProgramInputDescription> vertexInput,
                     std::optional<ProgramInputDescription> fragmentInput) {
    const int slot = slotOf(id);
    if (slot < 0) {
        reportError(("Program id " + std::to_string(id) + " has no slot").c_str(), true);
        return false;
    }
    if (builder == nullptr) {
        reportError(("Program " + std::to_string(id) + " registered without a shader program builder").c_str(), true);
        return false;
    }
    RegisteredProgram program;
    program.id = id;
    program.builder = std::move(builder);
    program.vertexName = vertexName;
    program.fragmentName = fragmentName;
    program.defines = defines;
    program.vertexInput = std::move(vertexInput);
    program.fragmentInput = std::move(fragmentInput);
    // The record is complete before the lock is taken, so the string copies happen outside it and
    // readers see either the old record or the whole new one.
    ProgramTable& programs = table();
    std::lock_guard<std::mutex> lock(programs.mutex);
    programs.slots[static_cast<size_t>(slot)] = std::move(program);
    return true;
}

std::optional<RegisteredProgram> registeredProgram(int32_t id) {
    const int slot = slotOf(id);
    if (slot < 0) return std::nullopt;
    ProgramTable& programs = table();
    std::lock_guard<std::mutex> lock(programs.mutex);
    // The copy is made under the lock and shares ownership of the builder, so a later clear cannot
    // release the builder while the caller still uses the record.
    return programs.slots[static_cast<size_t>(slot)];
}

std::array<std::shared_ptr<ShaderFunction>, 2> buildRegisteredProgram(int32_t id) {
    const std::optional<RegisteredProgram> program = registeredProgram(id);
    if (!program.has_value()) return {};
    const ShaderConstantMap none;
    // Runs on the copied record with the table unlocked, so a slow build holds up no other user of
    // the table.
    return {program->builder->getProgram(program->vertexName, none, program->defines),
            program->builder->getProgram(program->fragmentName, none, program->defines)};
}

void clearRegisteredPrograms() {
    ProgramTable& programs = table();
    std::lock_guard<std::mutex> lock(programs.mutex);
    for (auto& slot : programs.slots) slot.reset();
}

bool registerBuiltInPrograms() {
    std::shared_ptr<ShaderLibrary> builder = currentShaderProgramBuilder();
    if (builder == nullptr) {
        return false;
    }
    ProgramInputDescription sprite;
    sprite.entries.assign(std::begin(kSpriteInputs), std::end(kSpriteInputs));
    sprite.stride = kSpriteVertexSize;
    // Both results are kept in variables so that the colour program is registered even when the
    // sprite program is refused.
    const bool spriteDone = registerProgram(kSpriteProgramId, builder, "sprite_vert", "sprite_frag", {}, sprite, std::nullopt);
    const bool colorDone = registerProgram(kColorProgramId, builder, "color_vert", "color_frag", {}, std::nullopt, std::nullopt);
    // The table holds the device's program builder: it lets go of it when that device shuts down, so that no
    // shader library outlives its device.
    if (const std::shared_ptr<ql3dContext> device = currentDevice()) {
        device->addShutdownListener(std::make_shared<ql3dContext::ShutdownListener>(
            [](const std::shared_ptr<ql3dContext>&) { clearRegisteredPrograms(); }));
    }
    return spriteDone && colorDone;
}

} // namespace ql
