/*
 * Checks the order in which a game looks for its render context: an installed provider comes
 * first, then the top of the shared stack. Two encoders from one null device stand for the two
 * sources, so a wrong choice shows as a pointer mismatch.
 */
#include <gtest/gtest.h>

#include "app/GameInstance.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

std::shared_ptr<ql3dRenderEncoder> encoderOn(const std::shared_ptr<ql3dContext>& device) {
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    return device->mainCommandQueue()->commandBuffer()->renderEncoder(device->createPassDescription(RenderPassDesc{}),
                                                                      target);
}

TEST(RenderContextProvider, TheGameAsksItsProviderAndFallsBackToTheStack) {
    auto device = createNullContext();
    auto pass = encoderOn(device);
    auto stacked = encoderOn(device);
    GameInstance game;
    EXPECT_EQ(game.renderContext(), nullptr); // default: the stack, empty
    pushRenderContext(stacked);
    EXPECT_EQ(game.renderContext(), stacked);
    game.setRenderContextProvider(providerForEncoder(pass));
    EXPECT_EQ(game.renderContext(), pass); // the installed provider wins over the stack
    EXPECT_EQ(game.renderContext(), pass);
    game.resetRenderContextProvider();
    EXPECT_EQ(game.renderContext(), stacked);
    game.setRenderContextProvider(nullptr); // an empty provider is the default one
    EXPECT_EQ(game.renderContext(), stacked);
    // Balances the push above. The stack does not belong to the game object, so an encoder left on
    // it would still be there for later tests.
    popRenderContext();
}

} // namespace
} // namespace ql
