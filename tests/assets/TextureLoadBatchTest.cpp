/*
 * Posts three texture loads to a worker pool and checks what the batch counts and keeps for each.
 * Holding the pool's threads makes the state between posting and running visible; after they are
 * let go, the test waits for all jobs to finish. Finished textures are looked up by the path that
 * was posted. The caches directory points to a temporary folder during the test and is reset at
 * the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HeldWorkerPool.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "TinyPng.h"
#include "assets/TextureLoadBatch.h"
#include "core/Task.h"
#include "files/StandardDirectories.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

// A failed ASSERT leaves only this helper. The calling test is marked as failed but runs on.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Each requested load is counted before its job is posted; the job loads the file through the texture
// loader into the batch: an image its texture, a file that does not decode the loader's placeholder, a
// file that does not open nothing.
TEST(TextureLoadBatchTest, LoadsAreCountedWhenPostedAndTheirTexturesKeptByPath) {
    test::TempDir caches;
    overrideStandardDirectory(StandardDirectoryKind::kCaches, String(caches.path().c_str()));
    const std::shared_ptr<ql3dContext> device = createNullContext();
    test::TempDir folder;
    // The width of 8 tells this image from the placeholder, which is 64 wide.
    writeBytes(folder.file("wide.png"), test::makePng(8, 4, 4, std::vector<uint8_t>(8 * 4 * 4, 200)));
    writeBytes(folder.file("broken.png"), {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    struct Case {
        std::string path;
        bool kept;
        uint32_t width;
    };
    const std::vector<Case> cases = {
        {folder.file("wide.png"), true, 8},
        {folder.file("broken.png"), true, 64}, // the placeholder
        {folder.file("missing.png"), false, 0},
    };
    auto batch = std::make_shared<TextureLoadBatch>(device);
    {
        // The pool's scope closes before the results are read and the device is shut down.
        WorkerPool pool(2, "batch");
        {
            // While both threads are held no posted job can start, so the counts below cannot race
            // with the work.
            test::HeldWorkerPool held(pool);
            ASSERT_TRUE(held.allHeld());
            for (const Case& c : cases) {
                postTextureLoad(batch, String(c.path.c_str()), pool);
            }
            EXPECT_EQ(batch->requested(), 3) << "counted as posted, before any job ran";
            EXPECT_EQ(batch->done(), 0);
            postTextureLoad(nullptr, String("x.png"), pool);
            EXPECT_EQ(pool.queuedCount(), 3) << "a null batch posts nothing";
        }
        test::errorsDuring([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The deadline turns a job that never finishes into a failed assertion after ten
            // seconds instead of a hang.
            while (batch->done() < 3 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ASSERT_EQ(batch->done(), 3);
    // done() includes the missing file, while loadedCount() takes in only loads that left a
    // texture, the placeholder among them.
    EXPECT_EQ(batch->loadedCount(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto texture = batch->texture(String(c.path.c_str()));
        ASSERT_EQ(texture != nullptr, c.kept);
        if (texture) EXPECT_EQ(texture->desc().width, c.width);
    }
    // The test's hold on the batch and its textures is given up while the device is still running.
    batch.reset();
    device->shutdown();
    overrideStandardDirectory(StandardDirectoryKind::kCaches, String());
}

} // namespace
} // namespace ql
