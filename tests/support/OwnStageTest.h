#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ui/DisplayObject.h"
#include "ui/Stage.h"

namespace ql::test {

// A test on its own stage as the main one: a 1024 x 576 screen unless the test asks for another.
class OwnStageTest : public ::testing::Test {
protected:
    void SetUp() override { screen(1024, 576); }
    void TearDown() override { setMainStage(nullptr); }
    void screen(int width, int height) {
        stage.setViewport(width, height);
        setMainStage(&stage);
    }

    Stage stage;
};

// A shape of one w x h box centred on its origin.
inline std::unique_ptr<Shape> centredBox(float w, float h) {
    auto shape = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {-w * 0.5f, -h * 0.5f, w * 0.5f, h * 0.5f};
    shape->setItems({item});
    return shape;
}

} // namespace ql::test
