/*
 * Builds model viewports through createModelViewport and checks their bounds, camera, projection,
 * instance scale, tint and visibility, then the frame a viewport may run while it is drawn and the
 * popup previews built on it. The fixture supplies the item rows, the character and `loads`, a
 * record of the model loads asked for, which tests read after building a view. Preview tests go
 * through the one ModelPreviewHolder instance and its static model maker, so they drop what they
 * show, and the one that changes the maker puts the earlier one back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ModelViewportFixture.h"
#include "app/ModelPreviewHolder.h"
#include "app/ModelViewportDisplay.h"
#include "data/CsvSection.h"
#include "data/ResourceFactory.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "models/ModelMaterial.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"

namespace ql {
namespace {

TEST_F(ScreenModelViewportTest, ANewViewportIsCentredSeenThroughTheFixedCameraAndShowsOneInstanceOfItsKind) {
    struct Case {
        int kind;
        float width, height;
        float scale; // of the instance, from the character's factors by kind
    };
    // Kinds 1 to 7 read factors 1, 2, 6, 3, 4, 5 and 7; kind 0 applies none.
    const Case cases[] = {{0, 120, 160, 1.0f}, {1, 200, 100, 1.1f}, {2, 90, 90, 1.2f}, {3, 450, 450, 1.6f},
                          {4, 60, 30, 1.3f},   {5, 30, 60, 1.4f},   {6, 300, 200, 1.5f}, {7, 120, 160, 1.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<ModelViewportDisplay> view =
            createModelViewport(c.kind, item("moving"), hero(), false, true, c.width, c.height);
        ASSERT_NE(view, nullptr);
        const QuadRect& bounds = view->localBounds();
        EXPECT_FLOAT_EQ(bounds.left, -c.width / 2);
        EXPECT_FLOAT_EQ(bounds.top, -c.height / 2);
        EXPECT_FLOAT_EQ(bounds.right, c.width / 2);
        EXPECT_FLOAT_EQ(bounds.bottom, c.height / 2);
        EXPECT_TRUE(view->hasClipRect());
        EXPECT_EQ(view->renderArea.kind, 2);
        // This area counts upwards, with bottom 0 and top 600, while the local bounds have the
        // smaller number at the top. It stays 800 by 600 whatever the size of the view.
        EXPECT_EQ(view->renderArea.left, 0);
        EXPECT_EQ(view->renderArea.bottom, 0);
        EXPECT_EQ(view->renderArea.right, 800);
        EXPECT_EQ(view->renderArea.top, 600);
        const ModelViewport& viewport = *view->viewport();
        EXPECT_EQ(viewport.cardSizeMode, 0u);
        EXPECT_FLOAT_EQ(viewport.cardSize, 2.0f);
        EXPECT_EQ(viewport.name, "model_viewport");
        EXPECT_EQ(viewport.cameraFlag(), 2);
        // 20 degrees high at the width / height aspect.
        const Matrix4& projection = viewport.fixedProjection();
        // Half of the 20 degrees goes into the tangent, so focal is 1 / tan(10 degrees), about
        // 5.671. At 120 by 160 the horizontal entry is 5.671 * 160 / 120, about 7.56.
        const float focal = 1.0f / std::tan(10.0f * 3.14159265f / 180.0f);
        EXPECT_NEAR(projection.m[5], focal, 1e-4f);
        EXPECT_NEAR(projection.m[0], focal * c.height / c.width, 1e-4f);
        // Depth -10.5 maps to the near plane (-1), -199.5 to the far one (+1).
        for (const auto& [depth, clip] : {std::pair{-10.5f, -1.0f}, std::pair{-199.5f, 1.0f}}) {
            // w must be 1 going in so that the matrix's translation terms count, and z must be
            // divided by the w that comes out, because depth reaches the range -1 to 1 only after
            // that division.
            const Vector4 p = projection.transformVector4Copy(Vector4{0.0f, 0.0f, depth, 1.0f});
            EXPECT_NEAR(p.z / p.w, clip, 1e-4f);
        }
        // The eye at (0, 5, 105) looks at the origin.
        const Vector3 eye = viewport.camera->view.transformPoint({0.0f, 5.0f, 105.0f});
        const Vector3 target = viewport.camera->view.transformPoint({0.0f, 0.0f, 0.0f});
        EXPECT_NEAR(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z, 0.0f, 1e-6f);
        EXPECT_NEAR(target.x, 0.0f, 1e-4f);
        EXPECT_NEAR(target.y, 0.0f, 1e-4f);
        // The camera looks down its negative z axis, so the target lies at minus its distance:
        // sqrt(25 + 11025) gives about -105.12.
        EXPECT_NEAR(target.z, -std::sqrt(5.0f * 5.0f + 105.0f * 105.0f), 1e-3f);
        ASSERT_EQ(viewport.views.size(), 1u);
        const ModelView& instance = *viewport.firstModel();
        EXPECT_EQ(instance.scaleKind, c.kind);
        EXPECT_NEAR(instance.node.scale.x, c.scale, 1e-6f);
        EXPECT_NEAR(instance.node.scale.z, c.scale, 1e-6f);
        EXPECT_EQ(instance.colour.multiplyRed, 255); // unlit
        EXPECT_TRUE(instance.node.isVisible());
    }
    // Every instance loaded the row's model with the character, without a light material.
    ASSERT_EQ(loads.size(), std::size(cases));
    EXPECT_EQ(loads.back().row, "moving");
    EXPECT_EQ(loads.back().dataRow, "hero");
    EXPECT_EQ(loads.back().light, "");
}

// -120 by 160 and 120 by -160 both give a ratio of -0.75, 0 by 160 gives 0, and 120 by 0 would
// divide by zero. The view is still built for such sizes, so a caller gets an identity matrix and
// not a null view or infinite entries.
TEST_F(ScreenModelViewportTest, SizesWithoutAPositiveWidthToHeightRatioGiveTheIdentityProjection) {
    const float sizes[][2] = {{-120, 160}, {120, -160}, {0, 160}, {120, 0}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0]);
        std::unique_ptr<ModelViewportDisplay> view =
            createModelViewport(7, item("moving"), nullptr, false, true, size[0], size[1]);
        const Matrix4& projection = view->viewport()->fixedProjection();
        for (int i = 0; i < 16; ++i) {
            // The diagonal of the 4 by 4 matrix sits at indices 0, 5, 10 and 15, the multiples of
            // 5.
            EXPECT_FLOAT_EQ(projection.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
        }
    }
}

TEST_F(ScreenModelViewportTest, ANullDataRowTakesTheCharacterOfTheRowsLookAndLightingTintsTheInstance) {
    // The null character makes the viewport look one up through the row; the two flags ask for
    // lighting and for an instance that starts hidden.
    std::unique_ptr<ModelViewportDisplay> lit = createModelViewport(1, item("still"), nullptr, true, false, 100, 100);
    const ModelView& instance = *lit->firstModel();
    EXPECT_NEAR(instance.node.scale.x, 1.1f, 1e-6f); // the look's character
    // 255 * 0.7 is 178.5, so rounding up to 179 would fail. Red alone is lowered; the other
    // channels keep their full 255.
    EXPECT_EQ(instance.colour.multiplyRed, 178);     // 0.7, truncated
    EXPECT_EQ(instance.colour.multiplyGreen, 255);
    EXPECT_EQ(instance.colour.multiplyBlue, 255);
    EXPECT_EQ(instance.colour.multiplyAlpha, 255);
    EXPECT_FALSE(instance.node.isVisible());
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].dataRow, "hero");
    // rfind with position 0 can match only at the start, so this accepts a light name that begins
    // with viewport_light and has anything after it.
    EXPECT_EQ(loads[0].light.rfind("viewport_light", 0), 0u) << loads[0].light;
    // A row without a look: no data row, scale 1.
    std::unique_ptr<ModelViewportDisplay> bare = createModelViewport(1, item("placed"), nullptr, false, true, 100, 100);
    EXPECT_FLOAT_EQ(bare->firstModel()->node.scale.x, 1.0f);
    EXPECT_EQ(loads.back().dataRow, "");
}

TEST_F(ScreenModelViewportTest, TheModelFileStaysInsideTheContentFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"moving", "models/hero.qlm"}, // the list of parts after the colon is not part of the file
        {"up", ""},                    // "..": outside
        {"root", ""},                  // absolute
        {"back", ""},                  // back slash
        {"placed", ""},                // no look
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(viewportModelFile(item(name)), file) << name;
    }
    EXPECT_EQ(viewportModelFile(nullptr), "");
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Counts the frames the viewport's holder runs.
class CountingHolderEffect : public HolderEffect {
public:
    // The effect does not own the float. It writes through the pointer in advance and not on
    // destruction, so the float has to live as long as frames run, not as long as the viewport.
    explicit CountingHolderEffect(float* total) : total_(total) {}
    // Adding dt and not 1 lets one number show both that a frame ran and which frame time it was
    // given.
    bool advance(float dt) override {
        *total_ += dt;
        return false;
    }

private:
    float* total_;
};

// A viewport set to update on draw runs one frame of its models with each draw's frame time, but only
// when it is shown and the pass is no measuring pass; one without the flag leaves that to its screen.
TEST_F(ScreenModelViewportTest, AViewportThatUpdatesOnDrawRunsItsFrameOnlyInShowingDraws) {
    // Starting from the case that runs, each of the others changes one condition: the flag, the
    // visibility or the measuring pass. A single failure then points at the condition that was
    // ignored.
    struct Case {
        bool updateOnDraw;
        bool visible;
        bool measuring;
        float advanced;
    };
    for (const Case& c : {Case{true, true, false, 0.25f}, Case{false, true, false, 0.0f}, Case{true, false, false, 0.0f},
                          Case{true, true, true, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "update on draw " << c.updateOnDraw << ", visible " << c.visible
                                        << ", measuring " << c.measuring);
        std::unique_ptr<ModelViewportDisplay> view = createModelViewport(0, item("still"), nullptr, false, true, 40, 30);
        ASSERT_NE(view, nullptr);
        float total = 0.0f;
        view->viewport()->effects[0].push_back(std::make_unique<CountingHolderEffect>(&total));
        view->updateOnDraw = c.updateOnDraw;
        view->setVisible(c.visible);
        DrawContext context;
        context.viewport = {0, 0, 800, 600};
        context.measuring = c.measuring;
        // The last argument is the frame time. One run leaves 0.25 in total, two would leave 0.5,
        // and a skipped one leaves 0.
        view->draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.25f);
        EXPECT_FLOAT_EQ(total, c.advanced);
    }
}

// The previews a popup shows through the preview holder are updated by nothing else: they update on draw.
TEST_F(ScreenModelViewportTest, APreviewOfThePreviewHolderUpdatesOnDraw) {
    Sprite parent;
    Shape anchor;
    ShapeItem box;
    box.rect = {0, 0, 40, 30};
    anchor.setItems({box});
    // The anchor needs a parent, because the preview is added as a child of that same parent.
    parent.addChild(&anchor);
    const int32_t id = ModelPreviewHolder::instance().showPreview(&anchor, item("still"));
    ASSERT_NE(id, 0);
    ModelViewportDisplay* preview = ModelPreviewHolder::instance().findPreview(id);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->updateOnDraw);
    EXPECT_EQ(preview->getParent(), &parent);
    EXPECT_TRUE(ModelPreviewHolder::instance().dropPreview(id));
    // anchor is declared after parent and so is destroyed first; taking it out here keeps parent
    // from holding a pointer to a dead child.
    parent.removeAllChildren();
}

// A preview keeps the model the installed maker makes of its row, told once that it is shown, until the
// preview is dropped; without a maker it keeps none.
struct HeldTestModel final : HeldPreviewModel {
    // Both counters are shared by all instances. shown is set back to 0 before each case, while
    // alive is not, so a model that outlived its preview would spoil the following cases too.
    static int shown;
    static int alive;
    const Table29Data* row = nullptr;
    explicit HeldTestModel(const Table29Data* r) : row(r) { ++alive; }
    ~HeldTestModel() override { --alive; }
    void onShown() override { ++shown; }
};
int HeldTestModel::shown = 0;
int HeldTestModel::alive = 0;

TEST_F(ScreenModelViewportTest, APreviewKeepsTheModelItsMakerMadeOfTheRow) {
    Sprite parent;
    Shape anchor;
    ShapeItem box;
    box.rect = {0, 0, 40, 30};
    anchor.setItems({box});
    parent.addChild(&anchor);
    // The maker is static state that outlives this test, so the one installed before is kept and
    // put back at the end.
    const ModelPreviewHolder::ModelMaker before = ModelPreviewHolder::previewModelMaker();
    ModelPreviewHolder& holder = ModelPreviewHolder::instance();
    struct Case {
        const char* label;
        ModelPreviewHolder::ModelMaker maker;
        bool kept;
    };
    const Case cases[] = {
        {"a maker", [](const Table29Data* row) -> std::unique_ptr<HeldPreviewModel> { return std::make_unique<HeldTestModel>(row); }, true},
        {"a maker that makes none", [](const Table29Data*) -> std::unique_ptr<HeldPreviewModel> { return nullptr; }, false},
        {"no maker", nullptr, false},
    };
    for (const Case& c : cases) {
        HeldTestModel::shown = 0;
        ModelPreviewHolder::setPreviewModelMaker(c.maker);
        const Table29Data* row = item("still");
        const int32_t id = holder.showPreview(&anchor, row);
        ASSERT_NE(id, 0) << c.label;
        anchor.setVisible(true);
        auto* model = dynamic_cast<HeldTestModel*>(holder.findModel(id));
        EXPECT_EQ(model != nullptr, c.kept) << c.label;
        EXPECT_EQ(HeldTestModel::shown, c.kept ? 1 : 0) << c.label;
        if (model != nullptr) {
            EXPECT_EQ(model->row, row) << c.label;
        }
        EXPECT_EQ(HeldTestModel::alive, c.kept ? 1 : 0) << c.label;
        // Dropping the preview has to destroy the model, not just forget it: findModel would be
        // null either way, and alive tells the two apart.
        EXPECT_TRUE(holder.dropPreview(id)) << c.label;
        EXPECT_EQ(holder.findModel(id), nullptr) << c.label;
        EXPECT_EQ(HeldTestModel::alive, 0) << c.label;
    }
    ModelPreviewHolder::setPreviewModelMaker(before);
    parent.removeAllChildren();
}

} // namespace
} // namespace ql
