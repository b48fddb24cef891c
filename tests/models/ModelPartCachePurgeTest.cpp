#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"

namespace ql {
namespace {

void resetModelPurgeRegistry() {
    ResourceRegistry::instance().shutdown();
    ResourceLoader::instance().setWorkerCount(0);
    ResourceFactory::instance().resetKinds();
    VirtualFileSystem::instance()->reset();
}

// Leaving a mode that drew models frees the joint-list bindings of every loaded model; a binding asked for
// again afterwards is made anew and still names the same parts.
TEST(ModelPartCachePurge, EveryLoadedModelLosesItsPartCaches) {
    resetModelPurgeRegistry();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    installModelFileKinds();
    EXPECT_EQ(purgeModelPartCaches(), 0u); // nothing loaded
    ModelResource* model = loadedModelResource(String("models/character.qlm"));
    ASSERT_NE(model, nullptr);
    ASSERT_FALSE(model->parts().empty());
    const std::vector<String> joints = {model->parts()[0]->name};
    const ModelPart* bound = model->skeletonBindings().bind(*model, joints)[0].part;
    EXPECT_EQ(model->skeletonBindings().entryCount(), 1u);
    EXPECT_EQ(purgeModelPartCaches(), 1u);
    EXPECT_EQ(model->skeletonBindings().entryCount(), 0u);
    EXPECT_EQ(model->skeletonBindings().bind(*model, joints)[0].part, bound);
    resetModelPurgeRegistry();
}

} // namespace
} // namespace ql
