#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The shader programs the engine itself draws with, registered by id at start-up: each id has a slot in
// the program table, which keeps the shader program builder (the device's shader library), the two stage
// program names, the defines and the optional vertex-input descriptions of the two stages.

namespace ql {

class ShaderFunction;
class ShaderLibrary;

// One vertex input of a description, 8 bytes: the attribute's location, its float count and its byte
// offset in the vertex.
struct ProgramInputEntry {
    uint16_t location = 0;
    uint16_t components = 0;
    uint32_t offset = 0;
};

struct ProgramInputDescription {
    uint32_t word = 0;
    std::vector<ProgramInputEntry> entries;
    uint32_t stride = 0;
};

struct RegisteredProgram {
    int32_t id = 0;
    std::shared_ptr<ShaderLibrary> builder;
    std::string vertexName;
    std::string fragmentName;
    std::vector<std::string> defines;
    std::optional<ProgramInputDescription> vertexInput;
    std::optional<ProgramInputDescription> fragmentInput;
};

// The built-in program ids: textured sprites with their vertex layout, and flat colour.
inline constexpr int32_t kSpriteProgramId = 32;
inline constexpr int32_t kColorProgramId = 36;

// Stores the program in the slot of its id (replacing an earlier one). An id without a slot or an empty
// builder is reported and refused.
bool registerProgram(int32_t id, std::shared_ptr<ShaderLibrary> builder, const std::string& vertexName,
                     const std::string& fragmentName, const std::vector<std::string>& defines,
                     std::optional<ProgramInputDescription> vertexInput,
                     std::optional<ProgramInputDescription> fragmentInput);
// The program in the id's slot; empty when the id has no slot or nothing is registered there.
std::optional<RegisteredProgram> registeredProgram(int32_t id);
// The two stages of the registered program, built by its builder; nulls when a stage is missing.
std::array<std::shared_ptr<ShaderFunction>, 2> buildRegisteredProgram(int32_t id);
// Empties every slot (the builders are released).
void clearRegisteredPrograms();

// With the current device's shader program builder: the sprite program (with its three-entry vertex
// description) and the colour program. False without a device.
bool registerBuiltInPrograms();

} // namespace ql
