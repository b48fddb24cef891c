#pragma once

#include <memory>
#include <string>

#include "data/ResourceEntry.h"
#include "render/ShaderPairResource.h"

// Shader pairs as files of the resource registry: a path ending in ".shader", with its define list after
// the factory's query separator ("shaders/sprite.shader?TEXTURED#define_bit(12)"), loads as the vertex and
// fragment programs "<base>_vert" / "<base>_frag" of the current device's shader library, built with the
// list's constants and extra strings (the sprite pair when either is missing). Nothing is read from disk:
// the programs come from the libraries the device has loaded.

namespace ql {

inline constexpr int kShaderPairPayloadKind = 10;
inline constexpr const char kShaderPairSuffix[] = ".shader";

class ShaderPairPayload : public ResourcePayload {
public:
    explicit ShaderPairPayload(std::shared_ptr<LoadedShaderPair> pair) : pair_(std::move(pair)) {}
    int payloadKind() const override { return kShaderPairPayloadKind; }
    // Never null; a pair without programs when the device had no shader library.
    const std::shared_ptr<LoadedShaderPair>& pair() const { return pair_; }

private:
    std::shared_ptr<LoadedShaderPair> pair_;
};

class ShaderPairEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kShaderPair; }
    // Built where the device's programs are built: on the thread that pumps the loads.
    // The resource the entry's path names: "a/b.shader?X#Y" gives the path "a/b.shader#X#Y" and the
    // name "a/b.shader" (so the pair's key is "a/b.shader#X#Y").
    static void splitPath(const std::string& entryPath, std::string& resourcePath, std::string& name);

protected:
    // Fails (with a message) only without a current device.
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
};

// Registers ".shader" with the resource factory (replacing an earlier rule of the suffix).
void registerShaderPairKind();
// The pair of a loaded ".shader" path; null when the path is not registered, failed or is another kind.
std::shared_ptr<LoadedShaderPair> loadedShaderPair(const std::string& path);

} // namespace ql
