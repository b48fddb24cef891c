#pragma once

// Shared depth-stencil states: each distinct configuration is made once through the device and then
// handed out to every caller that asks for it.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace ql {

class DepthStencilState;
class ql3dContext;
struct DepthStencilDesc;

// Keyed by a 64-bit FNV-1a hash of every field of the description (reference values included), so two
// descriptions that differ anywhere get their own state. One thread.
class DepthStencilStateCache {
public:
    explicit DepthStencilStateCache(std::weak_ptr<ql3dContext> device) : device_(std::move(device)) {}
    std::shared_ptr<DepthStencilState> getOrCreate(const DepthStencilDesc& desc);
    // Keeps an entry already stored under the key (the given state is then dropped).
    const std::shared_ptr<DepthStencilState>& insert(uint64_t key, std::shared_ptr<DepthStencilState> state);
    static uint64_t keyOf(const DepthStencilDesc& desc);
    size_t size() const { return states_.size(); }

private:
    std::map<uint64_t, std::shared_ptr<DepthStencilState>> states_;
    std::weak_ptr<ql3dContext> device_;
};

// The two states that only switch the depth test: on (writes, less-or-equal) or off (no writes, always).
// Safe from any thread.
class DepthTestStateCache {
public:
    explicit DepthTestStateCache(std::weak_ptr<ql3dContext> device) : device_(std::move(device)) {}
    std::shared_ptr<DepthStencilState> get(bool depthTest);

private:
    std::mutex mutex_;
    std::map<bool, std::shared_ptr<DepthStencilState>> states_;
    std::weak_ptr<ql3dContext> device_;
};

} // namespace ql
