// Texture sources, the UV texture node and image nodes read from documents, on the null device.

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <cstring>
#include <memory>
#include <set>
#include <vector>
#include <utility>

#include "graph/FilterNodes.h"
#include "graph/GradientPort.h"
#include "graph/NodeGraph.h"
#include "graph/TextureSource.h"
#include "graph/UvTextureNode.h"
#include "json/JsonFormatter.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "LogCapture.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "render/device/CommandBuffer.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

class Holder : public ReflectedObject {
public:
    const char* typeName() const override { return "Test|Holder"; }
};

class TextureOut : public ReflectedObject {
public:
    TextureOut() { port = addTextureOutput(*this, &texture, "texture"); }
    const char* typeName() const override { return "Test|Texture out"; }
    std::shared_ptr<GpuTexture> texture;
    TexturePort* port;
};

class TextureColourOut : public ReflectedObject {
public:
    TextureColourOut() { addColorOutput(*this, &colour, "colour"); }
    const char* typeName() const override { return "Test|Colour out"; }
    uint32_t colour = 0xFF0000FFu;
};

class LevelOut : public ReflectedObject {
public:
    LevelOut() {
        addFloatOutput(*this, &level, "level");
        addIntOutput(*this, &count, "count");
    }
    const char* typeName() const override { return "Test|Level out"; }
    float level = 0.75f;
    int32_t count = 1;
};

// A scalar texture source on a node of its own graph.
class ScalarSourceTest : public ::testing::Test {
protected:
    ScalarSourceTest() {
        source.createPort(*holder, "amount");
        graph->addNode(holder);
    }
    std::shared_ptr<ql3dContext> device = createNullContext();
    ScalarTextureSource source; // outlives the graph, whose end takes the source's link away
    std::shared_ptr<NodeGraph> graph = NodeGraph::create();
    std::shared_ptr<Holder> holder = std::make_shared<Holder>();
};

TEST_F(ScalarSourceTest, FallsBackToItsGreyLevelOrALinkedColour) {
    const uint64_t before = std::static_pointer_cast<NullContext>(device)->record().objectsCreated.load();
    source.level = 0.25f;
    auto grey = source.getTexture(device.get());
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->desc().width, 1u);
    EXPECT_EQ(source.getTexture(device.get()), grey); // cached: made once
    EXPECT_EQ(std::static_pointer_cast<NullContext>(device)->record().objectsCreated.load() - before, 1u);

    // Clamped before packing: any level above 1 is the white texture.
    source.level = 7.0f;
    auto white = source.getTexture(device.get());
    EXPECT_NE(white, grey);
    source.level = 1.0f;
    EXPECT_EQ(source.getTexture(device.get()), white);

    // A linked colour wins; unlinking returns to the level.
    auto colour = std::make_shared<TextureColourOut>();
    graph->addNode(colour);
    ASSERT_TRUE(graph->link(*colour->findOutput("colour"), *holder->findInput("amount")));
    graph->evaluate();
    EXPECT_EQ(source.colour, 0xFF0000FFu);
    EXPECT_NE(source.getTexture(device.get()), white);
    EXPECT_EQ(source.port->selected(), kPortColor);
    holder->findInput("amount")->unlinkAll();
    EXPECT_EQ(source.port->selected(), kPortFloat); // back to the grey level
    EXPECT_EQ(source.getTexture(device.get()), source.getTexture(device.get()));

    // A float output drives the level; a texture source takes no text or int output.
    auto level = std::make_shared<LevelOut>();
    graph->addNode(level);
    ASSERT_TRUE(graph->link(*level->findOutput("level"), *holder->findInput("amount")));
    graph->evaluate();
    EXPECT_EQ(source.level, 0.75f);
    EXPECT_FALSE(source.port->canConnect(*level->findOutput("count")));
}

TEST_F(ScalarSourceTest, ShowsItsLevelUntilALinkedTextureExists) {
    source.level = 0.5f;
    auto out = std::make_shared<TextureOut>(); // linked, but it has made no texture yet
    graph->addNode(out);
    ASSERT_TRUE(graph->link(*out->port, *source.port));
    graph->evaluate();
    ASSERT_EQ(source.port->selected(), kPortTexture);
    auto grey = source.getTexture(device.get());
    ASSERT_TRUE(grey); // the level, not nothing
    EXPECT_EQ(grey->desc().width, 1u);
    out->texture = solidColorTexture(device.get(), 0xFF000000u);
    graph->evaluate();
    EXPECT_EQ(source.getTexture(device.get()), out->texture);
}

// A colour's texture is shared while anyone holds it; once nobody does, the next call makes a new one.
TEST(TextureSource, SolidColourTexturesAreSharedPerColour) {
    auto device = createNullContext();
    std::shared_ptr<GpuTexture> red = solidColorTexture(device.get(), 0xFF0000FFu);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(solidColorTexture(device.get(), 0xFF0000FFu), red);
    EXPECT_NE(solidColorTexture(device.get(), 0xFF00FF00u), red);
    const std::weak_ptr<GpuTexture> was = red;
    red.reset();
    EXPECT_TRUE(was.expired());
    EXPECT_NE(solidColorTexture(device.get(), 0xFF0000FFu), nullptr);
    device->shutdown();
}

TEST(TextureSource, DefaultSourceGivesItsDefaultUntilATextureIsLinked) {
    auto device = createNullContext();
    // The source outlives the graph: taking its link away at the graph's end gives the source its default.
    DefaultTextureSource source;
    auto graph = NodeGraph::create();
    auto holder = std::make_shared<Holder>();
    auto fallback = solidColorTexture(device.get(), 0xFFFFFFFFu);
    source.createPort(*holder, "input", fallback);
    graph->addNode(holder);
    EXPECT_EQ(source.getTexture(device.get()), fallback);
    auto out = std::make_shared<TextureOut>();
    out->texture = solidColorTexture(device.get(), 0xFF000000u);
    graph->addNode(out);
    ASSERT_TRUE(graph->link(*out->port, *source.port));
    EXPECT_TRUE(graph->evaluate());
    EXPECT_EQ(source.getTexture(device.get()), out->texture);
    // Plain sources refuse a link to a port of another kind.
    auto colour = std::make_shared<TextureColourOut>();
    graph->addNode(colour);
    EXPECT_FALSE(source.port->canConnect(*colour->findOutput("colour")));
}

// A node with one multi-kind input of float and colour alternatives, the float one its default.
class MultiUser : public ReflectedObject {
public:
    MultiUser() {
        port = new MultiTypePort("value");
        addPort(port);
        floatAlternative = port->addAlternative(&level);
        colourAlternative = port->addAlternative(&colour);
        floatAlternative->makeParameter();
    }
    const char* typeName() const override { return "Test|Multi user"; }
    float level = 0.5f;
    uint32_t colour = 0;
    MultiTypePort* port;
    FloatPort* floatAlternative;
    ColorPort* colourAlternative;
};

TEST(MultiTypePort, TheLinkedKindSelectsItsAlternativeAndUnlinkingReturnsToTheDefault) {
    auto graph = NodeGraph::create();
    auto user = std::make_shared<MultiUser>();
    auto levels = std::make_shared<LevelOut>();
    auto colours = std::make_shared<TextureColourOut>();
    auto textures = std::make_shared<TextureOut>();
    for (const auto& node : std::initializer_list<std::shared_ptr<ReflectedObject>>{user, levels, colours, textures}) {
        graph->addNode(node);
    }
    MultiTypePort& port = *user->port;
    EXPECT_FALSE(port.update()) << "unlinked without a default: nothing to update";
    EXPECT_EQ(port.selected(), -1);
    // Only the kinds it has alternatives for; no second alternative of a kind.
    EXPECT_FALSE(port.canConnect(*textures->port));
    EXPECT_FALSE(port.canConnect(*levels->findOutput("count")));
    EXPECT_TRUE(port.canConnect(*levels->findOutput("level")));
    EXPECT_EQ(port.addAlternative(&user->level), user->floatAlternative);
    EXPECT_EQ(user->floatAlternative->owner(), user.get());

    port.setDefaultAlternative(user->floatAlternative);
    ASSERT_TRUE(graph->link(*levels->findOutput("level"), port));
    EXPECT_EQ(port.selectedAlternative(), user->floatAlternative);
    graph->evaluate();
    EXPECT_FLOAT_EQ(user->level, 0.75f);

    // Unlinked: no alternative is selected, the default updates as an unlinked parameter again.
    port.unlinkAll();
    EXPECT_EQ(port.selectedAlternative(), nullptr);
    EXPECT_TRUE(user->floatAlternative->links().empty());
    EXPECT_EQ(port.selected(), kPortFloat);
    EXPECT_TRUE(port.update());
    EXPECT_FALSE(port.update());

    // A colour output selects the colour alternative; its value reaches the colour member.
    ASSERT_TRUE(graph->link(*colours->findOutput("colour"), port));
    graph->evaluate();
    EXPECT_EQ(port.selectedAlternative(), user->colourAlternative);
    EXPECT_EQ(user->colour, 0xFF0000FFu);
    port.unlinkAll();
    EXPECT_EQ(user->colour, 0xFF0000FFu) << "unlinking writes no member; only the default updates again";
    EXPECT_EQ(port.selected(), kPortFloat);

    // A clone has the same alternatives under the same kinds but neither default nor selection.
    std::unique_ptr<GraphPort> copy(port.clone());
    auto* multi = dynamic_cast<MultiTypePort*>(copy.get());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->name(), "value");
    EXPECT_EQ(multi->id(), 0);
    EXPECT_TRUE(multi->accepts(kPortFloat) && multi->accepts(kPortColor));
    EXPECT_NE(multi->alternative(kPortFloat), user->floatAlternative);
    EXPECT_EQ(multi->defaultAlternative(), nullptr);
    EXPECT_EQ(multi->selected(), -1);
}

// Inputs whose member held a texture or stops when they were made: unlinked, they give those back.
class InitialHolder : public ReflectedObject {
public:
    InitialHolder(std::shared_ptr<GpuTexture> first, const GradientStopList& stops) : texture(std::move(first)), gradient(stops) {
        textureInput = addTextureInput(*this, &texture, "texture");
        gradientInput = addGradientInput(*this, &gradient, "gradient");
    }
    const char* typeName() const override { return "Test|Initial holder"; }
    std::shared_ptr<GpuTexture> texture;
    GradientStopList gradient;
    TexturePort* textureInput;
    GradientPort* gradientInput;
};

class GradientOut : public ReflectedObject {
public:
    GradientOut() { port = addGradientOutput(*this, &gradient, "gradient"); }
    const char* typeName() const override { return "Test|Gradient out"; }
    GradientStopList gradient;
    GradientPort* port;
};

TEST(GraphPort, UnlinkedTextureAndGradientInputsReturnToTheirFirstValue) {
    auto device = createNullContext();
    const std::shared_ptr<GpuTexture> first = solidColorTexture(device.get(), 0xFF0000FFu);
    GradientStopList firstStops;
    firstStops.add(0, 0xFF000000u);
    firstStops.add(255, 0xFFFFFFFFu);
    auto graph = NodeGraph::create();
    auto holder = std::make_shared<InitialHolder>(first, firstStops);
    auto textures = std::make_shared<TextureOut>();
    textures->texture = solidColorTexture(device.get(), 0xFF00FF00u);
    auto gradients = std::make_shared<GradientOut>();
    gradients->gradient.add(127, 0xFF00FFFFu);
    for (const auto& node : std::initializer_list<std::shared_ptr<ReflectedObject>>{holder, textures, gradients})
        graph->addNode(node);
    ASSERT_TRUE(graph->link(*textures->port, *holder->textureInput));
    ASSERT_TRUE(graph->link(*gradients->port, *holder->gradientInput));
    graph->evaluate();
    EXPECT_EQ(holder->texture, textures->texture);
    EXPECT_TRUE(holder->gradient == gradients->gradient);

    holder->textureInput->unlinkAll();
    holder->gradientInput->unlinkAll();
    holder->pullInputs();
    EXPECT_EQ(holder->texture, first);
    EXPECT_TRUE(holder->gradient == firstStops);

    // A clone remembers the same first values.
    std::unique_ptr<GraphPort> copy(holder->textureInput->clone());
    holder->texture.reset();
    copy->setOwner(holder.get());
    copy->markDirty();
    copy->update();
    EXPECT_EQ(holder->texture, first);
    device->shutdown();
}

// Ports copied from one node and taken by another of the same class write the new node's members, also
// once the first node is gone.
TEST(GraphPort, AdoptedClonesFollowTheirNewNode) {
    auto levelSource = std::make_unique<LevelOut>();
    auto levelTarget = std::make_unique<LevelOut>();
    const size_t ownLevelPorts = levelTarget->outputs().size();
    levelTarget->adoptPorts(levelSource->clonePorts());
    auto textureSource = std::make_unique<TextureOut>();
    auto textureTarget = std::make_unique<TextureOut>();
    textureTarget->adoptPorts(textureSource->clonePorts());
    auto multiSource = std::make_unique<MultiUser>();
    auto multiTarget = std::make_unique<MultiUser>();
    const size_t ownMultiPorts = multiTarget->inputs().size();
    multiTarget->adoptPorts(multiSource->clonePorts());
    levelSource.reset();
    textureSource.reset();
    multiSource.reset();

    ASSERT_EQ(levelTarget->outputs().size(), 2 * ownLevelPorts);
    auto* level = dynamic_cast<FloatPort*>(levelTarget->outputs()[ownLevelPorts]);
    auto* count = dynamic_cast<IntPort*>(levelTarget->outputs()[ownLevelPorts + 1]);
    ASSERT_TRUE(level != nullptr && count != nullptr);
    EXPECT_EQ(level->owner(), levelTarget.get());
    EXPECT_EQ(level->binding(), &levelTarget->level);
    EXPECT_EQ(count->binding(), &levelTarget->count);
    levelTarget->level = 0.25f;
    levelTarget->count = 9;
    levelTarget->pushOutputs();
    EXPECT_FLOAT_EQ(level->publishedValue().asFloat(), 0.25f);
    EXPECT_EQ(count->publishedValue().asInt(), 9);

    ASSERT_EQ(textureTarget->outputs().size(), 2u);
    auto* texture = dynamic_cast<TexturePort*>(textureTarget->outputs()[1]);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->binding(), &textureTarget->texture);

    ASSERT_EQ(multiTarget->inputs().size(), 2 * ownMultiPorts);
    auto* multi = dynamic_cast<MultiTypePort*>(multiTarget->inputs()[ownMultiPorts]);
    ASSERT_NE(multi, nullptr);
    auto* floatAlternative = dynamic_cast<FloatPort*>(multi->alternative(kPortFloat));
    auto* colourAlternative = dynamic_cast<ColorPort*>(multi->alternative(kPortColor));
    ASSERT_TRUE(floatAlternative != nullptr && colourAlternative != nullptr);
    EXPECT_EQ(floatAlternative->owner(), multiTarget.get());
    EXPECT_EQ(floatAlternative->binding(), &multiTarget->level);
    EXPECT_EQ(colourAlternative->binding(), &multiTarget->colour);
    // Moving again to a third node follows that one.
    auto third = std::make_unique<MultiUser>();
    multi->setOwner(third.get());
    EXPECT_EQ(floatAlternative->binding(), &third->level);
    multi->setOwner(multiTarget.get());
    EXPECT_EQ(floatAlternative->binding(), &multiTarget->level);
}

TEST(UvTextureNode, MakesItsTextureOnceAndReappliesOnlyWhatChanged) {
    auto device = createNullContext();
    GraphRenderContext context{device, nullptr};
    auto graph = NodeGraph::create();
    graph->setContext(&context);
    auto uv = std::make_shared<UvTextureNode>();
    graph->addNode(uv);
    auto copy = std::make_shared<PlainFilterNode>();
    graph->addNode(copy);
    ASSERT_TRUE(graph->link(*uv->outputPort(), *copy->input().port));
    uv->evaluate();
    uv->evaluate();
    EXPECT_EQ(uv->outputPort()->version(), 2u); // one for the texture, one for its sampling
    auto first = uv->texture();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->desc().width, 256u);
    EXPECT_EQ(first->samplerDesc().addressS, 0u); // repeat
    EXPECT_EQ(first->samplerDesc().minFilter, 1u);

    uv->repeat = false;
    uv->evaluate();
    EXPECT_EQ(uv->texture(), first);
    EXPECT_EQ(uv->outputPort()->version(), 3u);
    EXPECT_EQ(first->samplerDesc().addressS, 2u);

    uv->tilesX = 3;
    uv->evaluate();
    EXPECT_NE(uv->texture(), first);
    EXPECT_EQ(uv->texture()->samplerDesc().addressT, 2u);
    EXPECT_EQ(uv->outputPort()->version(), 5u);

    // The two filter codes go to the sampling as they are.
    uv->filterA = 5;
    uv->filterB = 0;
    uv->evaluate();
    EXPECT_EQ(uv->texture()->samplerDesc().minFilter, 5u);
    EXPECT_EQ(uv->texture()->samplerDesc().magFilter, 0u);
    graph->setContext(nullptr);
}

TEST(UvTextureNode, TexelsHoldTheirCoordinates) {
    struct Case {
        UvTextureParams p;
        int x, y;
        uint8_t u, v;
    };
    auto params = [](int tiles, bool flip, bool noHalf, float u0, float u1) {
        UvTextureParams p;
        p.width = p.height = 4;
        p.tilesX = tiles;
        p.flipV = flip;
        p.noHalfTexel = noHalf;
        p.uStart = u0;
        p.uEnd = u1;
        return p;
    };
    const Case cases[] = {
        {params(1, false, false, 0, 1), 0, 0, 32, 32},  // texel centres: 1/8
        {params(1, false, true, 0, 1), 0, 0, 0, 0},     // corners
        {params(1, true, false, 0, 1), 0, 0, 32, 223},  // flipped v
        {params(2, false, false, 0, 1), 2, 3, 64, 223}, // second tile starts again
        {params(1, false, false, 1, 0), 3, 0, 32, 32},  // reversed range
        {params(0, false, false, 0, 1), 3, 0, 223, 32}, // no tiles counts as one
    };
    for (const Case& c : cases) {
        const auto texels = uvTexels(c.p);
        const uint8_t* t = &texels[(static_cast<size_t>(c.y) * 4 + static_cast<size_t>(c.x)) * 4];
        EXPECT_NEAR(t[0], c.u, 1) << c.x << "," << c.y;
        EXPECT_NEAR(t[1], c.v, 1) << c.x << "," << c.y;
        EXPECT_EQ(t[3], 255);
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

std::shared_ptr<ReflectedObject> loadOne(const char* json) {
    auto graph = NodeGraph::create();
    graph->addLibrary(renderPassNodeLibrary());
    std::unique_ptr<JsonNode> root(parseJson(String(json)));
    EXPECT_TRUE(root);
    JsonRecordReader reader(root.get());
    graph->accept(reader);
    return graph->nodes().empty() ? nullptr : graph->nodes()[0];
}

// A colour source's colour is written as a group of four channels and read back from it; a document that
// holds it as one packed integer still reads.
TEST(ImageNodes, AColourSourceIsAChannelGroup) {
    auto blend = std::make_shared<BlendNode>();
    blend->b.colour = 0x80FF0000u; // blue full, alpha about a half
    auto graph = NodeGraph::create();
    graph->addLibrary(renderPassNodeLibrary());
    graph->addNode(blend);
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        graph->accept(writer);
    }
    const JsonArray* nodes = root.getArray("nodes");
    ASSERT_NE(nodes, nullptr);
    const JsonObject* node = nodes->get(0)->asObject();
    ASSERT_NE(node, nullptr);
    const JsonObject* b = node->getObject("b");
    ASSERT_NE(b, nullptr);
    const JsonObject* colour = b->getObject("colour");
    ASSERT_NE(colour, nullptr) << "the colour is a group, not one integer";
    StringBuilder text;
    writeJsonFormatted(&root, text, String(""));
    auto copy = std::dynamic_pointer_cast<BlendNode>(loadOne(text.toString().c_str()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->b.colour, 0x80FF0000u);
    auto old = std::dynamic_pointer_cast<BlendNode>(loadOne(R"({"nodes":[{"type":"Render|Blend","b":{"colour":255}}]})"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->b.colour, 255u);
}

// Which render-pass classes take a target input (drawn over at fragment texture 10).
TEST(ImageNodes, TargetInputsOfTheRenderPassClasses) {
    struct Case {
        const char* type;
        bool target;
    };
    const std::vector<Case> cases = {
        {"Render|Copy", true},          {"Render|Channel swizzle", true}, {"Render|Directional blur", true},
        {"Render|Resize", true},        {"Render|Posterize", true},       {"Render|Levels", true},
        {"Render|Blend", true},         {"Render|Contrast", false},       {"Render|Rotate", false},
        {"Render|Channel combine", true}, {"Render|Gradient map", true},  {"Render|Noise", true},
        {"Render|Pattern", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto node = std::dynamic_pointer_cast<RenderPassNode>(renderPassNodeLibrary()->createNode(c.type));
        ASSERT_TRUE(node);
        ASSERT_EQ(node->outputs().size(), 1u) << "one texture output, nothing else";
        EXPECT_EQ(node->outputs()[0]->kind(), kPortTexture);
        GraphPort* target = node->findInput("target");
        EXPECT_EQ(target != nullptr, c.target);
        if (target != nullptr) {
            EXPECT_TRUE(target->isInternal()) << "a node draws without a target linked";
            EXPECT_LT(target->id(), node->findOutput("texture")->id()) << "made before the outputs";
        }
    }
}

// New blend and gradient-map nodes start with a mask and an amount of 0 and no stops.
TEST(ImageNodes, BlendAndGradientMapStartEmpty) {
    BlendNode blend;
    EXPECT_EQ(blend.mask.level, 0.0f);
    GradientMapNode map;
    EXPECT_EQ(map.amount.level, 0.0f);
    EXPECT_TRUE(map.stops.stops.empty());
}

TEST(ImageNodes, DocumentsReadTheirParameters) {
    // Levels without a format number hold colour groups, each channel a float made a byte (clamped, times
    // 255, truncated).
    auto old = std::dynamic_pointer_cast<LevelsNode>(loadOne(
        R"({"nodes":[{"type":"Render|Levels","inBlack":{"r":1,"a":1.5},"gamma":{"r":0.5,"g":-0.2,"b":1,"a":1}}]})"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->e[0][0], 1.0f);
    EXPECT_EQ(old->e[0][1], 0.0f);
    EXPECT_EQ(old->e[0][3], 1.0f);
    EXPECT_EQ(old->e[2][0], 127.0f / 255.0f);
    EXPECT_EQ(old->e[2][1], 0.0f);
    EXPECT_EQ(old->e[2][2], 1.0f);
    EXPECT_EQ(old->e[1][0], 1.0f) << "a group missing from the document leaves the value";
    // Format 2: arrays of four floats; a missing or other-length array gives the value's default.
    auto current = std::dynamic_pointer_cast<LevelsNode>(loadOne(
        R"({"nodes":[{"type":"Render|Levels","format":2,"gamma":[2,0.5,1,1],"inBlack":[0.5,0.5]}]})"));
    ASSERT_TRUE(current);
    EXPECT_EQ(current->e[2], (Vec4Value{2.0f, 0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(current->e[0], (Vec4Value{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(current->e[1], (Vec4Value{1.0f, 1.0f, 1.0f, 1.0f}));
    // Written as format 2 and read back the same.
    current->e[3] = {0.25f, 0.5f, 0.75f, 1.0f};
    JsonObject saved;
    {
        JsonRecordWriter writer(&saved);
        current->accept(writer);
    }
    LevelsNode reread;
    {
        JsonRecordReader reader(&saved);
        reread.accept(reader);
    }
    EXPECT_EQ(reread.e[3], current->e[3]);
    EXPECT_EQ(reread.e[2], current->e[2]);

    auto swizzle = std::dynamic_pointer_cast<IntQuadFilterNode>(loadOne(R"({"nodes":[{"type":"Render|Channel swizzle"}]})"));
    ASSERT_TRUE(swizzle);
    EXPECT_EQ(swizzle->k, (std::array<int32_t, 4>{0, 1, 2, 3}));
    auto blur = std::dynamic_pointer_cast<FloatPairFilterNode>(
        loadOne(R"({"nodes":[{"type":"Render|Directional blur","stepX":1e30}]})"));
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->a, 1e30f); // as written: the program clamps every tap to the texture
    EXPECT_EQ(blur->b, 0.0f);  // the document's default, not the constructor's

    // Octave counts and sampler codes are kept as written: the noise program stops after 16 octaves, and
    // the devices read codes they do not know as their first mode.
    auto noise = std::dynamic_pointer_cast<GeneratorNode>(loadOne(R"({"nodes":[{"type":"Render|Noise","octaves":40}]})"));
    ASSERT_TRUE(noise);
    EXPECT_EQ(noise->k, 40);
    float octaves = 0;
    std::memcpy(&octaves, noise->parameterBlock().data() + 8, 4);
    EXPECT_EQ(octaves, 40.0f);
    auto copy = std::dynamic_pointer_cast<PlainFilterNode>(loadOne(
        R"({"nodes":[{"type":"Render|Copy","input":{"sampler":{"addressU":5,"addressV":2,"minFilter":7,"magFilter":1}}}]})"));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->input().ownSampler);
    EXPECT_EQ(copy->input().samplerDesc.addressS, 5u);
    EXPECT_EQ(copy->input().samplerDesc.addressT, 2u);
    EXPECT_EQ(copy->input().samplerDesc.minFilter, 7u);
    EXPECT_EQ(copy->input().samplerDesc.magFilter, 1u);

    // Stops out of order are stored sorted; the strip is made again only when a stop changed.
    auto map = std::dynamic_pointer_cast<GradientMapNode>(loadOne(
        R"({"nodes":[{"type":"Render|Gradient map","stops":[{"position":1,"r":1,"g":1,"b":1,"a":1},{"position":-3,"r":1}]}]})"));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->stops.stops.size(), 2u);
    EXPECT_EQ(map->stops.stops[0].position, 0);
    EXPECT_EQ(map->stops.stops[0].colour, 255u);
    EXPECT_EQ(map->stops.stops[1].position, 255);
    auto device = createNullContext();
    GraphRenderContext context{device, nullptr};
    map->setContext(&context);
    map->evaluate();
    map->evaluate();
    EXPECT_EQ(map->rasterized(), 1);
    const std::shared_ptr<GpuTexture> strip = map->strip();
    ASSERT_TRUE(strip);
    const uint32_t version = strip->contentVersion();
    map->stops.stops[1].colour = 0;
    map->evaluate();
    EXPECT_EQ(map->rasterized(), 2);
    // A change of the stops replaces the texels of the same 255 x 1 texture.
    EXPECT_EQ(map->strip(), strip);
    EXPECT_EQ(strip->desc().width, 255u);
    EXPECT_EQ(strip->desc().height, 1u);
    EXPECT_EQ(strip->contentVersion(), version + 1);
    map->setContext(nullptr);
}

// The rotate pass receives the rotation by its angle (counter-clockwise for positive angles); its program
// samples through the inverse.
TEST(ImageNodes, RotateBlockIsTheRotationByItsAngle) {
    RotateNode rotate;
    rotate.angle = 90.0f;
    const Matrix4 block = rotate.parameterBlock();
    const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(block.m[i], expected[i], 1e-6f) << i;
}

TEST(ImageNodes, GeneratorBlocksFoldTheirSeedsAndCounts) {
    GeneratorNode noise;
    noise.seed = -70000;
    std::vector<uint8_t> block = noise.parameterBlock();
    ASSERT_EQ(block.size(), 80u);
    float seedBits = 0;
    std::memcpy(&seedBits, block.data() + 4, 4);
    EXPECT_EQ(seedBits, 4465.0f);
    noise.seed = INT32_MIN; // its magnitude does not overflow
    block = noise.parameterBlock();
    std::memcpy(&seedBits, block.data() + 4, 4);
    EXPECT_EQ(seedBits, static_cast<float>(2147483648u % 65535u));

    PatternGeneratorNode pattern;
    for (auto [k3, want] : {std::pair<int32_t, uint32_t>{0, 1}, {1, 1}, {5, 5}, {-4, 1}}) {
        pattern.k3 = k3;
        const std::vector<uint8_t> p = pattern.parameterBlock();
        ASSERT_EQ(p.size(), 44u);
        uint32_t got = 0;
        std::memcpy(&got, p.data() + 32, 4);
        EXPECT_EQ(got, want) << k3;
    }
    // Size 0 draws nothing.
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    GraphRenderContext context{device, device->newCommandQueue()->commandBuffer()};
    noise.setContext(&context);
    noise.size = 0;
    noise.evaluate();
    EXPECT_EQ(noise.frames(), 0);
    noise.size = 32;
    noise.evaluate();
    EXPECT_EQ(noise.frames(), 1);
    noise.setContext(nullptr);
}

TEST(GradientStopList, RasterizesBetweenAndBeyondItsStops) {
    GradientStopList list;
    uint32_t out[5];
    rasterizeGradient(list, out, 5);
    EXPECT_EQ(out[2], 0xFFFFFFFFu); // no stops: every byte 0xFF
    list.stops = {{64, 0x000000FFu}, {191, 0xFF0000FFu}};
    rasterizeGradient(list, out, 5); // steps 0, 63.5, 127, 190.5, 254
    EXPECT_EQ(out[0], 0x000000FFu);
    EXPECT_EQ(out[1], 0x000000FFu); // before the first stop
    EXPECT_EQ(out[2], 0x7E0000FFu); // (127 - 64) / 127 of the way: 126.5, truncated
    EXPECT_EQ(out[4], 0xFF0000FFu);
    EXPECT_NE(gradientHash(list), gradientHash(GradientStopList{}));

    // In the 255-texel strip texel i is step i: the midpoint of 0 .. 254 is exactly half, truncated to 0x7F.
    list.stops = {{0, 0x00000000u}, {254, 0xFFFFFFFFu}};
    std::vector<uint32_t> strip(255);
    rasterizeGradient(list, strip.data(), 255);
    EXPECT_EQ(strip[0], 0u);
    EXPECT_EQ(strip[127], 0x7F7F7F7Fu);
    EXPECT_EQ(strip[254], 0xFFFFFFFFu);
}

// Stop documents: each stop its position as a fraction and its colour's channels; positions become whole
// steps (times 255, truncated), channels bytes (clamped, times 255, truncated); ids are not saved.
TEST(GradientStopList, DocumentsHoldPositionsAndChannels) {
    auto readStops = [](const char* text, GradientStopList& list) {
        std::unique_ptr<JsonNode> root(parseJson(String(text)));
        EXPECT_TRUE(root);
        JsonRecordReader reader(root.get());
        return list.visit(reader, "stops");
    };
    struct Case {
        const char* document;
        int32_t position;
        uint32_t colour;
    };
    const std::vector<Case> cases = {
        {R"({"stops":[{"position":0.5,"r":1,"a":1}]})", 127, 0xFF0000FFu},
        {R"({"stops":[{"position":1,"r":1.5,"g":-0.2,"b":0.5}]})", 255, 0x007F00FFu},
        {R"({"stops":[{"position":7}]})", 255, 0u},
        {R"({"stops":[{"position":-1}]})", 0, 0u},
        {R"({"stops":[{"position":1e30}]})", 255, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        GradientStopList list;
        readStops(c.document, list);
        ASSERT_EQ(list.stops.size(), 1u);
        EXPECT_EQ(list.stops[0].position, c.position);
        EXPECT_EQ(list.stops[0].colour, c.colour);
        EXPECT_GT(list.stops[0].id, 0);
    }
    GradientStopList list;
    EXPECT_FALSE(readStops(R"({"stops":[]})", list)) << "emptying an empty list changes nothing";

    // Every step and channel value survives a document in text; the ids stay with the list, not the text.
    GradientStopList made;
    for (int32_t p = 0; p <= 255; ++p) made.add(p, static_cast<uint32_t>(p) * 0x01010101u);
    JsonObject saved;
    {
        JsonRecordWriter writer(&saved);
        made.visit(writer, "stops");
    }
    StringBuilder text;
    writeJsonFormatted(&saved, text, String(""));
    const std::string written = text.toString().c_str();
    EXPECT_EQ(written.find("\"id\""), std::string::npos);
    GradientStopList loaded;
    EXPECT_TRUE(readStops(written.c_str(), loaded));
    EXPECT_EQ(loaded, made);
    EXPECT_FALSE(readStops(written.c_str(), loaded)) << "the same stops again: no change";
}

} // namespace
} // namespace ql
