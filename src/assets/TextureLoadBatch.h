#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/String.h"

// Texture files loaded on the worker pool for a batch that loads a folder of them: the batch counts the
// loads requested of it (each counted before its job is posted) and those done, and keeps each path's
// texture (the loader's placeholder for a file that does not read; none for one that does not open).

namespace ql {

class GpuTexture;
class ql3dContext;
class WorkerPool;

class TextureLoadBatch {
public:
    // An empty device: the current one when a job runs.
    explicit TextureLoadBatch(std::shared_ptr<ql3dContext> device = nullptr) : device_(std::move(device)) {}

    int requested() const { return requested_.load(std::memory_order_acquire); }
    int done() const { return done_.load(std::memory_order_acquire); }
    // The texture a finished load of the path made; null while it is not loaded or when it did not open.
    std::shared_ptr<GpuTexture> texture(const String& path) const;
    size_t loadedCount() const;

private:
    friend void postTextureLoad(const std::shared_ptr<TextureLoadBatch>& batch, const String& path, WorkerPool& pool);
    std::shared_ptr<ql3dContext> device_;
    std::atomic<int> requested_{0};
    std::atomic<int> done_{0};
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<GpuTexture>> textures_;
};

// Counts a load in the batch, then posts a job that loads the texture file at the path (opened through
// the file system) through the texture loader into the batch. A null batch posts nothing. On the process
// pool, or on the given one.
void postTextureLoad(const std::shared_ptr<TextureLoadBatch>& batch, const String& path);
void postTextureLoad(const std::shared_ptr<TextureLoadBatch>& batch, const String& path, WorkerPool& pool);

} // namespace ql
