/*
 * Checks how a KeyframeTrack evaluates its segments and survives JSON, then how tracks and motion
 * set the rotation of drawn particles, and last the type descriptors of the effect records.
 * Reading and writing go through FieldWalker, which walks a type's described fields with either a
 * JsonRecordReader or a JsonRecordWriter. The drawing cases take the full path: JSON text to
 * EffectDefinition, to an instance, through update, and out through collectDrawData into a local
 * sink that keeps the angles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects/EffectDefinition.h"
#include "effects/EffectInstance.h"
#include "effects/KeyframeTrack.h"
#include "effects/ParticleModules.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "LogCapture.h"
#include "reflection/FieldWalker.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {
namespace {

// Builds a segment in place. The list must fit the values array, as the loop does not check;
// entries not given keep their defaults. A cubic uses eight: four polynomial coefficients, then
// four easing coefficients, lowest power first.
KeyframeSegment segment(int32_t kind, float start, float end, std::initializer_list<float> values) {
    KeyframeSegment s;
    s.kind = kind;
    s.startTime = start;
    s.endTime = end;
    int i = 0;
    for (float v : values) s.values[i++] = v;
    return s;
}

// Reads a track from JSON text whose root must be an object, and reports through errors how many
// errors were logged meanwhile. The result starts as a default track with one constant key, so an
// empty key list in it can only come from the reading.
KeyframeTrack readTrack(const char* json, int* errors = nullptr) {
    KeyframeTrack track;
    const int e = test::errorsDuring([&] {
        std::unique_ptr<JsonNode> root(parseJson(String(json)));
        // A failed ASSERT returns from the lambda alone; readTrack then goes on and returns the
        // default track.
        ASSERT_NE(root, nullptr);
        JsonRecordReader reader(static_cast<JsonObject*>(root.get()));
        FieldWalker(KeyframeTrack::getTypeDescriptor()).walk(&track, reader);
    });
    if (errors != nullptr) *errors = e;
    return track;
}

// Times before the start, past the end and not-a-number must all find the single key instead of
// running off the list.
TEST(KeyframeTrack, ANewTrackIsOneConstantZero) {
    const KeyframeTrack track;
    ASSERT_EQ(track.keys.size(), 1u);
    EXPECT_EQ(track.keys[0].kind, KeyframeSegment::kConstant);
    for (float t : {-1.0f, 0.0f, 5.0f, NAN}) {
        EXPECT_EQ(track.evaluate(t), 0.0f);
    }
}

// Times outside the track take the nearest end: -3 gives 2 and 9 gives 7. A shared boundary
// belongs to the later segment, so t = 4 gives 7 although the cubic would end at 1 + 1 = 2. The
// hold carries on the 4 reached by the linear segment. At t = 3 the cubic is halfway, u = 0.5,
// which gives 1.25.
TEST(KeyframeTrack, EvaluatesEachKind) {
    KeyframeTrack track;
    track.keys = {
        segment(KeyframeSegment::kLinear, 0, 1, {2, 4}),
        segment(KeyframeSegment::kHold, 1, 2, {}),
        segment(KeyframeSegment::kCubic, 2, 4, {1, 0, 1, 0, 0, 1, 0, 0}), // 1 + u^2
        segment(KeyframeSegment::kConstant, 4, 5, {7}),
    };
    struct Case {
        float t, want;
    };
    const Case cases[] = {
        {-3, 2}, {0, 2}, {0.5f, 3}, {1, 4}, {1.5f, 4}, {2, 1}, {3, 1.25f}, {4, 7}, {9, 7},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(track.evaluate(c.t), c.want) << c.t;
    }
    // The easing polynomial reshapes local time and is held to [0, 1].
    KeyframeTrack eased;
    // The value is 10 times the eased time, and the easing doubles local time: 0.25 becomes 0.5
    // and gives 5, while 0.75 becomes 1.5, is cut to 1 and gives 10.
    eased.keys = {segment(KeyframeSegment::kCubic, 0, 1, {0, 10, 0, 0, 0, 2, 0, 0})};
    EXPECT_FLOAT_EQ(eased.evaluate(0.25f), 5.0f);
    EXPECT_FLOAT_EQ(eased.evaluate(0.75f), 10.0f);
    KeyframeTrack empty;
    empty.keys.clear();
    EXPECT_EQ(empty.evaluate(1.0f), 0.0f);
}

// Start times close the previous segment; a hold reads nothing beyond its times; JSON round trip.
TEST(KeyframeTrack, SegmentListsReadAndWrite) {
    const KeyframeTrack read = readTrack(R"({"keys": [
        {"kind": "constant", "startTime": 0, "endTime": 9, "value": 3},
        {"kind": "hold", "startTime": 1, "endTime": 5, "value": 8},
        {"kind": "cubic", "startTime": 2, "endTime": 6, "polynomial": [1, 2, 3, 4], "easing": [0, 1, 0, 0]}]})");
    ASSERT_EQ(read.keys.size(), 3u);
    // The stored end of 9 is replaced by the next segment's start, and likewise 5 by 2 below. The
    // last segment has no successor and keeps its 6.
    EXPECT_EQ(read.keys[0].endTime, 1.0f);
    EXPECT_EQ(read.keys[1].endTime, 2.0f);
    EXPECT_EQ(read.keys[2].endTime, 6.0f);
    EXPECT_EQ(read.keys[1].kind, KeyframeSegment::kHold);
    // The 8 given for the hold is ignored, since a hold takes its value from the segment before
    // it.
    EXPECT_EQ(read.keys[1].values[0], 0.0f);
    EXPECT_EQ(read.keys[2].values[3], 4.0f);

    KeyframeTrack copy = read;
    JsonObject object;
    JsonRecordWriter writer(&object);
    FieldWalker(KeyframeTrack::getTypeDescriptor()).walk(&copy, writer);
    KeyframeTrack back;
    // Cleared so that the default key cannot pass for something read.
    back.keys.clear();
    JsonRecordReader reader(&object);
    FieldWalker(KeyframeTrack::getTypeDescriptor()).walk(&back, reader);
    EXPECT_EQ(back, read);

    EXPECT_TRUE(readTrack(R"({"keys": []})").keys.empty());
    KeyframeTrack empty;
    empty.keys.clear();
    JsonObject emptyObject;
    JsonRecordWriter emptyWriter(&emptyObject);
    FieldWalker(KeyframeTrack::getTypeDescriptor()).walk(&empty, emptyWriter);
    // Left with its default key on purpose: it ends up empty only if the empty list was really
    // written and read. Were the field left out, the constant would remain.
    KeyframeTrack emptyBack;
    JsonRecordReader emptyReader(&emptyObject);
    FieldWalker(KeyframeTrack::getTypeDescriptor()).walk(&emptyBack, emptyReader);
    EXPECT_TRUE(emptyBack.keys.empty());
}

// One segment over the limit refuses the whole list, with a single error, instead of keeping the
// first part. An unknown kind loses only its meaning: the segment stays and becomes a hold.
TEST(KeyframeTrack, DamagedListsAreRefused) {
    int errors = 0;
    std::string json = R"({"keys": [)";
    for (int i = 0; i < kMaxKeyframeSegments + 1; ++i) json += std::string(i ? "," : "") + "{}";
    json += "]}";
    EXPECT_TRUE(readTrack(json.c_str(), &errors).keys.empty());
    EXPECT_EQ(errors, 1);
    const KeyframeTrack unknown = readTrack(R"({"keys": [{"kind": "spline", "startTime": 0, "endTime": 1}]})");
    ASSERT_EQ(unknown.keys.size(), 1u);
    EXPECT_EQ(unknown.keys[0].kind, KeyframeSegment::kHold);
}

// The angle track of a definition turns its particles in the drawn items.
TEST(KeyframeTrack, AngleKeysTurnDrawnParticles) {
    EffectDefinition d;
    // The asset entry is needed, because a definition without any asset id creates no instance.
    // The single burst with maxParticles 1 leaves exactly one particle to draw.
    std::unique_ptr<JsonNode> root(parseJson(String(R"({"version": 3, "assets": ["dot|00000000-0000-0000-0000-000000000001"], "emitterSettings": {"maxParticles": 1,
        "lifetimeBase": 10, "mass": 1, "modules": [{"type": "BurstEmissionModule", "bursts": [{"time": 0, "count": 1}]}]},
        "visualSettings": {"particleSize": 1, "angleKeys": {"keys": [
            {"kind": "linear", "startTime": 0, "endTime": 1, "from": 0, "to": 2}]}}})")));
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(readEffectDefinition(d, static_cast<JsonObject&>(*root)));
    auto effect = d.createInstance();
    effect->update(0.5f);
    // Keeps the rotation of each drawn particle in call order and ignores the rest of the drawing.
    struct Sink final : ParticleRenderSink {
        void beginEffect(const ParticleVisualSettings&, float) override {}
        void particle(const ParticleRenderItem& item) override { angles.push_back(item.rotation); }
        void trail(const Vector3*, int32_t, const ParticleRenderItem&) override {}
        void endEffect() override {}
        std::vector<float> angles;
    } sink;
    effect->collectDrawData(sink);
    ASSERT_EQ(sink.angles.size(), 1u);
    // The track runs on the particle's age in seconds, rising by 2 per second. It does not run on
    // the fraction of life used: with a lifetime of 10 that would give about 0.1 after half a
    // second, and the next check would fail.
    EXPECT_NEAR(sink.angles[0], 2.0f * effect->emitter.particles[0].age, 1e-4f);
    EXPECT_GT(sink.angles[0], 0.5f);
}

// A particle turned to its motion takes the direction of its movement in the xy plane; once it stands
// still it keeps that angle instead of snapping back to 0, and one that never moved in the plane stays at 0.
TEST(ParticleAngles, TurnedToTheMotionKeepsTheLastAngleWhenStill) {
    struct Case {
        const char* gravity;
        float angle;
    };
    const float pi = 3.14159265f;
    // Starting from rest, the particle moves along gravity, so the expected angle is that of the
    // gravity vector in the plane: straight down is -pi/2. Motion to the left must give +pi, as
    // the comparison does not treat -pi as equal. Gravity along z causes no movement in the plane
    // and leaves 0.
    const Case cases[] = {{"[0, -4, 0]", -0.5f * pi}, {"[4, 0, 0]", 0.0f}, {"[-4, 0, 0]", pi},
                          {"[0, 4, 0]", 0.5f * pi}, {"[0, 0, -4]", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gravity);
        EffectDefinition d;
        const std::string text = std::string(R"({"version": 3, "assets": ["dot|00000000-0000-0000-0000-000000000001"], "emitterSettings": {"maxParticles": 1,
            "lifetimeBase": 10, "mass": 1, "gravity": )") + c.gravity +
                                 R"(, "modules": [{"type": "BurstEmissionModule", "bursts": [{"time": 0, "count": 1}]}]},
            "visualSettings": {"particleSize": 1, "alignToMotion": true}})";
        std::unique_ptr<JsonNode> root(parseJson(String(text.c_str())));
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(readEffectDefinition(d, static_cast<JsonObject&>(*root)));
        auto effect = d.createInstance();
        effect->update(0.5f);
        effect->update(0.5f);
        struct Sink final : ParticleRenderSink {
            void beginEffect(const ParticleVisualSettings&, float) override {}
            void particle(const ParticleRenderItem& item) override { angles.push_back(item.rotation); }
            void trail(const Vector3*, int32_t, const ParticleRenderItem&) override {}
            void endEffect() override {}
            std::vector<float> angles;
        } sink;
        effect->collectDrawData(sink);
        ASSERT_EQ(effect->emitter.particles.size(), 1u);
        // It stops where it is.
        Particle& p = effect->emitter.particles[0];
        // Equal positions mean no movement. No step runs before the second draw, so a change of
        // angle could come only from this.
        p.previousPosition = p.position;
        effect->collectDrawData(sink);
        ASSERT_EQ(sink.angles.size(), 2u);
        EXPECT_NEAR(sink.angles[0], c.angle, 1e-4f);
        EXPECT_NEAR(sink.angles[1], c.angle, 1e-4f);
    }
}

// Every layer carries its defaults even while numLayers is 0, so the count does not decide whether
// a layer can be reached. An index past the last layer gives null.
TEST(ColourLayers, DefaultsLookupsAndCounts) {
    const TypeDescriptor* setType = ColourLayerSet::getTypeDescriptor();
    // create returns an untyped object owned by the caller, which has to go back through destroy
    // of the same type's ops.
    auto* created = static_cast<ColourLayerSet*>(setType->ops->create());
    EXPECT_EQ(created->numLayers, 0);
    for (int32_t i = 0; i < ColourLayerSet::kLayers; ++i) {
        EXPECT_EQ(created->layer(i)->layerColour, 0xFF404040u);
        EXPECT_EQ(created->layer(i)->gradientUntil, 1.0f);
        EXPECT_EQ(created->layer(i)->alphaTill, 1.0f);
    }
    EXPECT_EQ(created->layer(4), nullptr);
    setType->ops->destroy(created);
    setType->ops->destroy(nullptr);

    // The lookup covers the rows of the given type alone: layerColour belongs to the layer and
    // style to the record around it. A null type finds nothing.
    EXPECT_NE(findDescribedField(ColourLayer::getTypeDescriptor(), "layerColour"), nullptr);
    EXPECT_EQ(findDescribedField(ColourLayer::getTypeDescriptor(), "style"), nullptr);
    EXPECT_NE(findDescribedField(ColourLayerStyle::getTypeDescriptor(), "style"), nullptr);
    EXPECT_EQ(findDescribedField(nullptr, "style"), nullptr);

    ColourLayerStyle style;
    style.style.numLayers = 2;
    style.style.layer1.layerColour = 0xFF102030u;
    style.style.layer1.offsetY = 2.5f;
    JsonObject object;
    JsonRecordWriter writer(&object);
    FieldWalker(ColourLayerStyle::getTypeDescriptor()).walk(&style, writer);
    ColourLayerStyle back;
    JsonRecordReader reader(&object);
    FieldWalker(ColourLayerStyle::getTypeDescriptor()).walk(&back, reader);
    EXPECT_EQ(back.style, style.style);

    // Rows that hold containers count their elements; others give 0.
    ParticleVisualSettings visual;
    const FieldDescriptor* image = findDescribedField(ParticleVisualSettings::getTypeDescriptor(), "image");
    ASSERT_NE(image, nullptr);
    // The image row is a single value, not a container, so it counts 0 elements.
    EXPECT_EQ(describedElementCount(&visual, *image), 0u);
    // A minimal described type: getTypeDescriptor names it, and describeFields lists its one row,
    // a vector of three.
    struct Holder {
        std::vector<float> values{1, 2, 3};
        static const TypeDescriptor* getTypeDescriptor() { return describeType<Holder>("KeyframeTestHolder"); }
        static void describeFields(FieldListBuilder<Holder>& fields) { fields.add("values", &Holder::values); }
    } holder;
    const FieldDescriptor* values = findDescribedField(Holder::getTypeDescriptor(), "values");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(describedElementCount(&holder, *values), 3u);
    // The row is valid but there is no object to count in, which gives 0 instead of a read through
    // null.
    EXPECT_EQ(describedElementCount(nullptr, *values), 0u);
}

// Value operations of the described effect records: copies share module objects, a copy onto itself
// changes nothing, null is not destroyed.
TEST(EffectTypeOps, CopiesShareModulesAndNullIsIgnored) {
    const TypeOps& ops = *EmitterSettings::getTypeDescriptor()->ops;
    auto* source = static_cast<EmitterSettings*>(ops.create());
    EXPECT_EQ(source->maxParticles, 1);
    EXPECT_EQ(source->mass, 1.0f);
    EXPECT_EQ(source->stopTime, -1.0f);
    auto drag = std::make_shared<DragModule>();
    source->modules = {drag, std::make_shared<DragModule>()};
    auto* copy = static_cast<EmitterSettings*>(ops.create());
    // The destination comes first, the source second.
    ops.assign(copy, source);
    ASSERT_EQ(copy->modules.size(), 2u);
    EXPECT_EQ(copy->modules[0], drag); // shared, not cloned
    // Assigning onto itself must not clear the list before copying it, or both modules would be
    // lost.
    ops.assign(source, source);
    EXPECT_EQ(source->modules.size(), 2u);
    EXPECT_EQ(source->modules[0], drag);
    // Destroying the copy gives up only its share of the modules; the source and the local pointer
    // still hold theirs.
    ops.destroy(copy);
    ops.destroy(source);
    for (const TypeDescriptor* type : {EmitterSettings::getTypeDescriptor(), ParticleVisualSettings::getTypeDescriptor(),
                                       KeyframeTrack::getTypeDescriptor(), KeyframeSegment::getTypeDescriptor(),
                                       ColourLayer::getTypeDescriptor(), ColourLayerStyle::getTypeDescriptor()}) {
        ASSERT_NE(type->ops, nullptr) << type->name;
        // Each listed type must accept null here, so callers can destroy a pointer that was never
        // filled.
        type->ops->destroy(nullptr);
    }
    auto* track = static_cast<KeyframeTrack*>(KeyframeTrack::getTypeDescriptor()->ops->create());
    // An object made through the ops starts like a declared one, with the constant zero key.
    EXPECT_EQ(track->evaluate(3.0f), 0.0f);
    KeyframeTrack::getTypeDescriptor()->ops->destroy(track);
}

} // namespace
} // namespace ql
