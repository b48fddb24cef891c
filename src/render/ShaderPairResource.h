#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/device/ShaderProgram.h"
#include "render/device/ShaderTypes.h"

// A loadable shader pair: a path that names the program base and carries a define list after '#'
// ("ui/sprite.shader#ALPHA_TEST#define_bit(12)#define_int(401, 3)"). The base gives the vertex program
// "<base>_vert" and the fragment program "<base>_frag"; each define piece is a named flag, a constant set
// to true (define_bit(id)), a constant set to a value (define_int(id, value)), or else an extra source
// string. When either program cannot be built both fall back to the sprite pair.

namespace ql {

class ql3dContext;

constexpr char kShaderDefineSeparator = '#';
constexpr const char* kShaderVertexSuffix = "_vert";
constexpr const char* kShaderFragmentSuffix = "_frag";
constexpr const char* kFallbackVertexProgram = "sprite_vert";
constexpr const char* kFallbackFragmentProgram = "sprite_frag";

// The constant id of a named flag (200..217 for the first 18 names, 300 for the last), or 0.
int32_t namedFlagId(const std::string& name);

struct ShaderDefines {
    ShaderConstantMap constants;
    std::vector<std::string> extras;
};
// Reads a define list ("#A#define_bit(3)..."); the first value of a constant stays.
ShaderDefines parseShaderDefineList(const std::string& list);
// "dir/name.ext" -> "name".
std::string shaderProgramBase(const std::string& path);

struct LoadedShaderPair {
    std::string key; // name + define list
    std::shared_ptr<ShaderFunction> vertex;
    std::shared_ptr<ShaderFunction> fragment;
    bool fellBack = false;
};

class ShaderPairResource {
public:
    static constexpr int kKind = 10;
    int kind() const { return kKind; }

    // Splits the define list off the path and (re)builds the pair with the device's library; always
    // succeeds (a failed pair holds the fallback programs, or nothing when even those are missing).
    bool load(const std::string& path, const std::string& name, ql3dContext& device);

    const std::string& path() const { return path_; }
    const std::string& name() const { return name_; }
    const std::string& defineList() const { return defineList_; }
    const std::shared_ptr<LoadedShaderPair>& pair() const { return pair_; }

private:
    void buildPrograms(LoadedShaderPair& pair, ql3dContext& device);

    std::string path_;
    std::string name_;
    std::string defineList_;
    std::shared_ptr<LoadedShaderPair> pair_;
};

} // namespace ql
