/*
 * Runs texture file loads as pool jobs that put their results into a shared batch, whose map is
 * reached only under its mutex while the two counters are atomic.
 */
#include "assets/TextureLoadBatch.h"

#include "assets/TextureLoader.h"
#include "core/Log.h"
#include "core/Task.h"
#include "stream/OpenStream.h"

namespace ql {

std::shared_ptr<GpuTexture> TextureLoadBatch::texture(const String& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = textures_.find(std::string(path.c_str()));
    return found != textures_.end() ? found->second : nullptr;
}

size_t TextureLoadBatch::loadedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts distinct paths that gave a texture, not finished loads: two loads of one path count
    // once.
    return textures_.size();
}

void postTextureLoad(const std::shared_ptr<TextureLoadBatch>& batch, const String& path) {
    postTextureLoad(batch, path, *WorkerPool::getInstance());
}

void postTextureLoad(const std::shared_ptr<TextureLoadBatch>& batch, const String& path, WorkerPool& pool) {
    if (!batch) {
        return;
    }
    batch->requested_.fetch_add(1, std::memory_order_acq_rel);
    // The job holds its own reference to the batch, so the batch outlives the caller's pointer
    // until the job has run.
    pool.post([batch, path] {
        std::shared_ptr<GpuTexture> made;
        StreamPtr stream = openStream(path.c_str(), 0);
        if (stream != nullptr && stream->isOpen()) {
            TextureLoader loader(batch->device_);
            made = loader.loadByName(path, std::move(stream));
        } else {
            debugLog(("texture batch: cannot open " + std::string(path.view())).c_str());
        }
        if (made != nullptr) {
            std::lock_guard<std::mutex> lock(batch->mutex_);
            batch->textures_[std::string(path.c_str())] = std::move(made);
        }
        // Raised last, and also after a failure: a reader that sees done equal to requested finds
        // those textures already stored.
        batch->done_.fetch_add(1, std::memory_order_acq_rel);
    });
}

} // namespace ql
