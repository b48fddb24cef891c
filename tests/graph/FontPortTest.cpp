#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graph/FontPort.h"
#include "graph/FontRef.h"
#include "graph/NodeGraph.h"
#include "graph/TextureSource.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

class FontOut : public ReflectedObject {
public:
    FontOut() { port = addFontOutput(*this, &font, "font"); }
    const char* typeName() const override { return "Test|FontOut"; }
    FontRef font;
    FontPort* port;
};

class FontUser : public ReflectedObject {
public:
    FontUser() {
        input = addFontInput(*this, &font, "font");
        input->setOptional(true);
        source.createPort(*this, "image");
        framed.createPort(*this, "framed", nullptr);
    }
    const char* typeName() const override { return "Test|FontUser"; }
    FontRef font;
    FontPort* input;
    TextureSource source;
    DefaultTextureSource framed;
};

// Restores the graph library's own resolver state after a test installed one.
struct ResolverScope {
    ~ResolverScope() { setFontRefResolver({}); }
};

// Keys decide equality; a copy keeps the key and derives the name again, an assignment copies the name.
TEST(FontRef, KeysNamesAndCopies) {
    ResolverScope scope;
    const FontRef none;
    EXPECT_TRUE(none.isNull());
    ASSERT_EQ(none.descriptors().size(), 1u);
    EXPECT_EQ(none.descriptors()[0].id, getDefaultFontDescriptor().id);
    EXPECT_EQ(none.font(), nullptr);

    const FontRef plain = FontRef::fromName("Headline");
    EXPECT_EQ(plain.name(), "Headline") << "without a resolver the key's text is the name";
    EXPECT_EQ(FontRef::fromName("Exactly16Letters+more").name(), "Exactly16Letters");

    int font = 7;
    FontRefResolver resolver;
    resolver.nameOf = [](const FontKey&) { return std::string("Resolved"); };
    resolver.fontOf = [&font](const FontKey& key) -> void* { return key[0] == 'H' ? &font : nullptr; };
    setFontRefResolver(resolver);
    const FontRef copy(plain);
    EXPECT_EQ(copy, plain);
    EXPECT_EQ(copy.name(), "Resolved");
    FontRef assigned;
    assigned = plain;
    EXPECT_EQ(assigned.name(), "Headline");
    EXPECT_EQ(assigned.font(), &font);
    EXPECT_NE(FontRef::fromName("Body"), plain);
    EXPECT_EQ(FontRef::fromName("Body").font(), nullptr);
}

// A font input takes the linked output's font, and returns to its own value when unlinked; a texture
// source linked to a font draws from that font's glyph atlas.
TEST(FontPort, LinksCarryFontsAndTextureSourcesShowTheirAtlas) {
    ResolverScope scope;
    auto device = createNullContext();
    std::shared_ptr<GpuTexture> atlas = solidColorTexture(device.get(), 0xFF00FF00u);
    int font = 1;
    FontRefResolver resolver;
    resolver.fontOf = [&font](const FontKey& key) -> void* { return key[0] == 'A' ? &font : nullptr; };
    resolver.atlasOf = [&atlas](const FontKey&, int32_t id) {
        return id == getDefaultFontDescriptor().id ? atlas : nullptr;
    };
    setFontRefResolver(resolver);

    auto graph = NodeGraph::create();
    auto out = std::make_shared<FontOut>();
    auto user = std::make_shared<FontUser>();
    auto second = std::make_shared<FontOut>();
    graph->addNode(out);
    graph->addNode(user);
    graph->addNode(second);
    EXPECT_EQ(out->port->kind(), kPortFont);
    out->font = FontRef::fromName("Atlas font");
    ASSERT_TRUE(graph->link(*out->port, *user->input));
    ASSERT_TRUE(graph->link(*second->port, *user->source.port));
    // A source with a default texture shows the linked font's atlas instead of its default.
    user->framed.defaultTexture = solidColorTexture(device.get(), 0xFFFFFFFFu);
    EXPECT_EQ(user->framed.getTexture(device.get()), user->framed.defaultTexture);
    ASSERT_TRUE(graph->link(*second->port, *user->framed.port));
    second->font = FontRef::fromName("Absent"); // resolves, as its key starts with 'A'
    graph->evaluate();
    EXPECT_EQ(user->font, out->font);
    EXPECT_EQ(user->source.getTexture(device.get()), atlas);
    EXPECT_EQ(user->framed.getTexture(device.get()), atlas);

    second->font = FontRef::fromName("Missing");
    graph->evaluate();
    EXPECT_EQ(user->source.getTexture(device.get()), nullptr) << "a font that does not resolve has no atlas";
    EXPECT_EQ(user->framed.getTexture(device.get()), nullptr) << "linked to a font, the default is not shown";
    GraphPort::unlink(*second->port, *user->framed.port);
    EXPECT_EQ(user->framed.getTexture(device.get()), user->framed.defaultTexture);

    out->port->unlinkAll();
    user->input->markDirty();
    user->pullInputs();
    EXPECT_TRUE(user->font.isNull());
    device->shutdown();
}

// A multi-kind input tells its callbacks of each link made and broken; plain outputs carry only a kind.
// An unlinked font input edited on its node (a parameter) keeps what the node holds; a plain one returns to
// its first value.
TEST(FontPort, AnUnlinkedParameterKeepsItsMember) {
    ResolverScope scope;
    for (const bool parameter : {true, false}) {
        SCOPED_TRACE(parameter);
        auto graph = NodeGraph::create();
        auto user = std::make_shared<FontUser>();
        graph->addNode(user);
        if (parameter) {
            user->input->makeParameter();
        }
        user->font = FontRef::fromName("Edited");
        user->input->markDirty();
        user->pullInputs();
        EXPECT_EQ(user->font.isNull(), !parameter);
    }
}

TEST(FontPort, MultiKindCallbacksAndPlainOutputs) {
    auto graph = NodeGraph::create();
    auto out = std::make_shared<FontOut>();
    auto user = std::make_shared<FontUser>();
    graph->addNode(out);
    graph->addNode(user);
    int connects = 0;
    int disconnects = 0;
    user->source.port->onConnect = [&](MultiTypePort& port) {
        EXPECT_EQ(&port, user->source.port);
        ++connects;
    };
    user->source.port->onDisconnect = [&](MultiTypePort&) { ++disconnects; };
    ASSERT_TRUE(graph->link(*out->port, *user->source.port));
    out->port->unlinkAll();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(disconnects, 1);

    const int32_t id = addOutput(*out, kPortFloat, "plain");
    GraphPort* plain = out->findPort(id);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isOutput());
    EXPECT_EQ(plain->kind(), kPortFloat);
    EXPECT_EQ(id & ~0xFF, out->idBase());
}

} // namespace
} // namespace ql
