// The animation mixer, the CPU skinning kernel and the scene's culling, each against the plainest loop that
// does the same work in the same run: glm::slerp over the same bones and layers, memcpy of the skinned
// bytes, and a brute-force test of every node's box against the six planes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "models/AnimationMixer.h"
#include "render/graph/ModelInstance.h"
#include "scene3d/Scene.h"
#include "scene3d/Visibility.h"

namespace {

// Times pose blending, vertex skinning and frustum culling on synthetic data built before the
// timed loops start. Skinning and culling share a builder function with their reference, so both
// sides see the same sizes and values, while the slerp loop makes its own rotations for the same
// bone and layer counts. Results go through DoNotOptimize so that the compiler cannot drop the
// work. A row is only meaningful beside its reference row with the same argument.
constexpr int kBones = 64;
constexpr float kFrames = 30.0f;

// A model of kBones bones in a chain, each turning about z over 30 frames.
std::shared_ptr<ql::RuntimeModel> benchAnimatedModel() {
    std::shared_ptr<ql::RuntimeModel> model = ql::RuntimeModel::create(ql::String("bench"));
    std::vector<uint64_t> hashes;
    std::vector<std::vector<ql::AnimationKeyframe>> tracks;
    for (int i = 0; i < kBones; ++i) {
        ql::RuntimeNode* node = model->addNode(ql::String(("bone" + std::to_string(i)).c_str()));
        if (i > 0) model->setParent(node->transform(), model->node(size_t(i - 1))->transform());
        hashes.push_back(node->nameHash);
        std::vector<ql::AnimationKeyframe> keys(4);
        for (int k = 0; k < 4; ++k) {
            keys[size_t(k)].time = kFrames * float(k) / 3.0f;
            // This is half the turn angle, as a quaternion needs: bone 7 at key 2 gives 0.1 * (2 +
            // 2) = 0.4, a turn of 0.8 rad. Sine and cosine of one angle keep the rotation at unit
            // length.
            const float half = 0.1f * float(k + i % 5);
            keys[size_t(k)].rotation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
            keys[size_t(k)].translation = {float(k), 0.0f, 1.0f};
        }
        // Tracks and hashes are filled in step, so entry i of both belongs to bone i.
        tracks.push_back(std::move(keys));
    }
    model->setAnimation(ql::ModelAnimation::create(hashes, tracks, 0.0f, kFrames, 30.0f));
    return model;
}

// Sampling and blending `layers` animation layers into every bone, one frame a step.
void BM_MixerBlendPerBone(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    const auto source = benchAnimatedModel();
    const auto target = source->clone();
    ql::ModelAnimator animator(*target);
    for (int l = 0; l < layers; ++l) {
        ql::AnimationLayer* layer = animator.mixer->addLayer(source, l, 0.0f, kFrames);
        layer->fadeIn(0.0f);
        layer->weight = 1.0f / float(l + 1);
        // Set after fadeIn, so whatever it left in these fields is replaced. Equal ends leave a
        // fade nothing to change, and the weights stay at 1, 1/2, 1/3 and so on.
        layer->weightFrom = layer->weightTo = layer->weight;
        // Spreads the layers over the clip: ten layers start at frames 0, 2, up to 18, all below
        // 30, so they do not sample the same pose.
        layer->currentFrame = float(l) * 2.0f;
    }
    for (auto _ : state) {
        animator.update(1.0f / 60.0f);
        benchmark::DoNotOptimize(target->transforms.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBones);
    // The inverted rate is seconds per bone: 1000 iterations in 6.4 ms are 64000 bones, which
    // gives 1e-7, or 100 ns. Layers are not divided out, so the figure should grow with the
    // argument.
    state.counters["ns_per_bone"] = benchmark::Counter(double(kBones), benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixerBlendPerBone)->Arg(1)->Arg(4)->Arg(10);

// The reference: a plain glm::slerp of two keys per bone per layer, blended by weight.
void BM_GlmSlerpLoopPerBone(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    std::vector<glm::quat> a(size_t(kBones) * layers);
    std::vector<glm::quat> b(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // The different moduli make most pairs differ: i = 8 blends from 0.1 to 0.6 rad.
        a[i] = glm::angleAxis(0.1f * float(i % 7), glm::vec3(0, 0, 1));
        b[i] = glm::angleAxis(0.2f * float(i % 5), glm::vec3(0, 0, 1));
    }
    std::vector<glm::quat> out(kBones);
    float t = 0.0f;
    for (auto _ : state) {
        t = std::fmod(t + 0.01f, 1.0f);
        for (int bone = 0; bone < kBones; ++bone) {
            glm::quat sum(0, 0, 0, 0);
            for (int l = 0; l < layers; ++l) {
                // Rotations are stored layer after layer: bone 5 of layer 2 is at 2 * 64 + 5 =
                // 133.
                const size_t i = size_t(l) * kBones + size_t(bone);
                sum += glm::slerp(a[i], b[i], t) * (1.0f / float(layers));
            }
            // A weighted sum of differing unit quaternions is shorter than 1, so it is scaled
            // back. It cannot be zero here, because every turn lies between 0 and 0.8 rad about
            // the same axis.
            out[size_t(bone)] = glm::normalize(sum);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBones);
    state.counters["ns_per_bone"] = benchmark::Counter(double(kBones), benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_GlmSlerpLoopPerBone)->Arg(1)->Arg(4)->Arg(10);

constexpr size_t kVertices = 20000;

// Owns the arrays that the kernel reads and writes through raw pointers, so it must outlive the
// source and target made from it, and its vectors must not be resized meanwhile.
struct BenchSkinData {
    std::vector<ql::Vector3> positions;
    std::vector<ql::Vector3> normals;
    std::vector<uint32_t> jointWords;
    std::vector<uint16_t> weights;
    std::vector<ql::Matrix4> joints;
    std::vector<float> out;
};

BenchSkinData benchSkinData() {
    BenchSkinData d;
    d.joints.resize(kBones);
    for (int j = 0; j < kBones; ++j) {
        d.joints[size_t(j)] = ql::Matrix4::fromTranslation(float(j), 0, 0) * ql::Matrix4::rotationDegrees({0, 0, 1}, float(j));
    }
    for (size_t v = 0; v < kVertices; ++v) {
        d.positions.push_back({float(v % 17), float(v % 13), float(v % 11)});
        d.normals.push_back({0, 0, 1});
        // Stops at 60, so that j + 3 is at most 63, the last of the 64 joints.
        const uint32_t j = uint32_t(v % (kBones - 3));
        // Four joint indices share one word, the first in the top byte: vertex 62 has j = 1 and
        // packs to 0x01020304.
        d.jointWords.push_back(j << 24 | (j + 1) << 16 | (j + 2) << 8 | (j + 3));
        // Shares of 0.4, 0.3, 0.2 and 0.1 of 65535, rounded to whole numbers.
        for (uint16_t w : {uint16_t(26214), uint16_t(19661), uint16_t(13107), uint16_t(6554)}) d.weights.push_back(w);
    }
    d.out.resize(kVertices * 6);
    return d;
}

// Four influences a vertex, positions and normals.
void BM_SkinVertices(benchmark::State& state) {
    BenchSkinData d = benchSkinData();
    ql::SkinVertexSource source;
    source.vertexCount = kVertices;
    source.positions = &d.positions[0].x;
    source.normals = &d.normals[0].x;
    source.jointWords = d.jointWords.data();
    source.weights16 = d.weights.data();
    // The 6 must match the six floats a vertex that d.out was sized for.
    const ql::SkinVertexTarget target{d.out.data(), 6, 0, 3, -1};
    for (auto _ : state) {
        ql::skinVertices(source, d.joints.data(), d.joints.data(), d.joints.size(), target);
        benchmark::DoNotOptimize(d.out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kVertices));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.out.size() * sizeof(float)));
}
BENCHMARK(BM_SkinVertices);

// The reference: copying the same skinned bytes.
void BM_SkinBytesMemcpy(benchmark::State& state) {
    BenchSkinData d = benchSkinData();
    std::vector<float> source(d.out.size(), 1.0f);
    for (auto _ : state) {
        std::memcpy(d.out.data(), source.data(), d.out.size() * sizeof(float));
        benchmark::DoNotOptimize(d.out.data());
        // Makes the compiler treat the copied bytes as read, so no copy can be skipped as
        // overwritten by the next.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kVertices));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.out.size() * sizeof(float)));
}
BENCHMARK(BM_SkinBytesMemcpy);

// A scene of n culled nodes on a square grid 400 wide, 50 to 57 in front of the camera (about a tenth in view).
struct BenchScene {
    ql::Scene scene;
    ql::ModelView view;
    // Declared after the scene and the view, so the nodes, which point to both, are destroyed
    // first.
    std::vector<std::unique_ptr<ql::SceneNode>> nodes;
    ql::Matrix4 viewProjection;
};

std::unique_ptr<BenchScene> benchScene(int n) {
    // Lives on the heap because the nodes keep addresses of its members, which must not move when
    // it is returned.
    auto s = std::make_unique<BenchScene>();
    for (int i = 0; i < n; ++i) {
        auto node = std::make_unique<ql::SceneNode>(&s->scene);
        node->view = &s->view;
        node->localBounds = {-1, -1, -1, 1, 1, 1};
        node->cullIndex = -2;
        // The smallest square that holds n nodes: 1000 gives 32 a side and a spacing of 12.5,
        // 10000 gives 100 and 4. The area stays the same and only the density grows.
        const int side = static_cast<int>(std::ceil(std::sqrt(float(n))));
        const float spacing = 400.0f / float(side);
        node->setPosition(float(i % side) * spacing - 200.0f, float(i / side) * spacing - 200.0f, -50.0f - float(i % 7));
        node->onAddedToScene();
        s->nodes.push_back(std::move(node));
    }
    s->viewProjection = ql::Matrix4::perspective(60, 1, 1, 500);
    return s;
}

void BM_SceneCollectVisible(benchmark::State& state) {
    auto s = benchScene(int(state.range(0)));
    std::vector<ql::SceneNode*> visible;
    for (auto _ : state) {
        // Keeps the capacity, so later iterations need not allocate for the same result.
        visible.clear();
        benchmark::DoNotOptimize(s->scene.collectVisibleNodes(s->viewProjection, visible));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["visible"] = double(visible.size());
}
BENCHMARK(BM_SceneCollectVisible)->Arg(1000)->Arg(10000);

// The reference: every node's world box against the six planes, in one loop over the boxes.
void BM_BruteForceFrustumLoop(benchmark::State& state) {
    auto s = benchScene(int(state.range(0)));
    std::vector<ql::SceneNode*> visible;
    for (auto _ : state) {
        visible.clear();
        // Derived inside the timed loop, since collectVisibleNodes also starts from the matrix.
        const std::array<ql::Plane3, 6> planes = ql::frustumPlanesFromMatrix(s->viewProjection);
        for (size_t i = 0; i < s->scene.culledBounds.size(); ++i) {
            const ql::Box3& b = s->scene.culledBounds[i];
            bool inside = true;
            for (const ql::Plane3& p : planes) {
                // Takes the box corner farthest along the plane's normal; if even that one is
                // behind, the whole box is out. With normal (1, 0, 0) and d = -5, a box with maxX
                // 4 gives -1 and is dropped. A box outside near a frustum edge can still pass all
                // six tests.
                const float d = p.nx * (p.nx > 0 ? b.maxX : b.minX) + p.ny * (p.ny > 0 ? b.maxY : b.minY) +
                                p.nz * (p.nz > 0 ? b.maxZ : b.minZ) + p.d;
                if (d < 0) {
                    inside = false;
                    break;
                }
            }
            // Bounds and nodes are parallel arrays, so index i names the same node in both.
            if (inside) visible.push_back(s->scene.culledNodes[i]);
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["visible"] = double(visible.size());
}
BENCHMARK(BM_BruteForceFrustumLoop)->Arg(1000)->Arg(10000);

} // namespace
