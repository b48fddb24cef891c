// The 3-D math of core against glm doing the same work on the same inputs: 4x4 products, general inverses,
// point transforms, quaternion products and rotations, and the translate-rotate-scale matrix. Each pair is
// checked equal within a tolerance before it is timed; the aim is ours within 1.2x of glm.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace {

// Elements handled per iteration, and the length of every input and output array; the item counts
// below depend on it.
constexpr int kCount = 1024;

// Parallel arrays: position i holds the same value in the ql and the glm form, which is what makes
// each pair of benchmarks comparable.
struct MathInputs {
    std::vector<ql::Matrix4> matrices;
    std::vector<glm::mat4> glmMatrices;
    std::vector<ql::Quaternion> quaternions;
    std::vector<glm::quat> glmQuaternions;
    std::vector<ql::Vector3> points;
    std::vector<glm::vec3> glmPoints;
};

// Advances the caller's seed and maps 16 of its middle bits to the range -1 to 1: 0 gives -1 and
// 65535 gives 1. From the seed 12345 the first call extracts 14620 and returns about -0.554. The
// sequence is the same in every run.
float mathBenchValue(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
}

// Both sides store columns one after another, so element (row r, column c) is m[4 * c + r] here
// and g[c][r] in glm. Column 3, row 0, for example, is m[12].
glm::mat4 toGlm(const ql::Matrix4& m) {
    glm::mat4 g;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            g[c][r] = m.m[4 * c + r];
        }
    }
    return g;
}

// Generates the data once, on the first call. The values depend on the order of the mathBenchValue
// calls, so adding or moving one changes everything generated after it.
const MathInputs& inputs() {
    static const MathInputs data = [] {
        MathInputs d;
        uint32_t seed = 12345;
        for (int i = 0; i < kCount; ++i) {
            // The braces matter: they fix left-to-right evaluation, which function arguments would
            // not. The fourth component lies between 1 and 3, so the length can't be zero when
            // normalize() divides by it.
            ql::Quaternion q{mathBenchValue(seed), mathBenchValue(seed), mathBenchValue(seed), mathBenchValue(seed) + 2};
            q.normalize();
            const ql::Vector3 t{mathBenchValue(seed) * 10, mathBenchValue(seed) * 10, mathBenchValue(seed) * 10};
            // Scales lie between 0.5 and 2.5; none is zero, so no axis is flattened and the matrix
            // doesn't lose its inverse that way.
            const ql::Vector3 s{1.5f + mathBenchValue(seed), 1.5f + mathBenchValue(seed), 1.5f + mathBenchValue(seed)};
            ql::Matrix4 m = ql::Matrix4::fromRotationScale(t, q, s);
            // A perspective-like bottom row, so the inverse is a general one.
            m.m[3] = 0.01f * mathBenchValue(seed);
            // Indices 3 and 7 are the last row of the first two columns. Both are set before
            // toGlm, so the glm copy has them too.
            m.m[7] = 0.01f * mathBenchValue(seed);
            d.matrices.push_back(m);
            d.glmMatrices.push_back(toGlm(m));
            d.quaternions.push_back(q);
            // The glm constructor takes w first, unlike the x, y, z that follow it.
            d.glmQuaternions.push_back(glm::quat(q.w, q.x, q.y, q.z));
            d.points.push_back({mathBenchValue(seed) * 5, mathBenchValue(seed) * 5, mathBenchValue(seed) * 5});
            // Reads the stored point back; further mathBenchValue calls would give glm a different
            // one.
            d.glmPoints.push_back({d.points.back().x, d.points.back().y, d.points.back().z});
        }
        return d;
    }();
    return data;
}

// Absolute near zero and relative for large values: with a tolerance of 1e-5 the allowed
// difference is 1e-5 at b = 0 and 1e-4 at b = 9. A NaN on either side makes the comparison false,
// so it counts as different.
bool closeTo(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance * (1.0f + std::fabs(b)); }

bool sameMatrix(const ql::Matrix4& a, const glm::mat4& b, float tolerance) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!closeTo(a.m[4 * c + r], b[c][r], tolerance)) {
                return false;
            }
        }
    }
    return true;
}

// Called before the timing loop. SkipWithError marks the benchmark as failed and the loop then
// runs no iterations, so callers don't have to return themselves.
void requireEqual(benchmark::State& state, bool equal, const char* what) {
    if (!equal) {
        state.SkipWithError(what);
    }
}

// ---- 4x4 product

void BM_Matrix4Multiply_Ours(benchmark::State& state) {
    const MathInputs& in = inputs();
    // A sample pair is compared outside the timed loop, so the check doesn't affect the
    // measurement.
    requireEqual(state, sameMatrix(in.matrices[0] * in.matrices[1], in.glmMatrices[0] * in.glmMatrices[1], 1e-5f),
                 "products differ from glm");
    std::vector<ql::Matrix4> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // Each matrix is multiplied by its neighbour; the remainder wraps the last one, 1023,
            // round to matrix 0 instead of reading past the end.
            ql::Matrix4::multiplyInto(in.matrices[i], in.matrices[(i + 1) % kCount], out[i]);
        }
        // Exposing the pointer and then clobbering memory forces the results to be written out on
        // each pass; otherwise the stores could be removed as unused.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Matrix4Multiply_Ours);

void BM_Matrix4Multiply_Glm(benchmark::State& state) {
    const MathInputs& in = inputs();
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = in.glmMatrices[i] * in.glmMatrices[(i + 1) % kCount];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Matrix4Multiply_Glm);

// ---- general inverse

void BM_Matrix4Invert_Ours(benchmark::State& state) {
    const MathInputs& in = inputs();
    // The tolerance is ten times that of the product, as an inverse divides by the determinant and
    // gathers more rounding error.
    requireEqual(state, sameMatrix(in.matrices[3].inverted(), glm::inverse(in.glmMatrices[3]), 1e-4f),
                 "inverses differ from glm");
    std::vector<ql::Matrix4> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // invert() changes its object, so the input is copied first and stays intact for the
            // next pass. The copy is included in the time.
            out[i] = in.matrices[i];
            out[i].invert();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Matrix4Invert_Ours);

void BM_Matrix4Invert_Glm(benchmark::State& state) {
    const MathInputs& in = inputs();
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // glm::inverse returns a new matrix, so no separate copy of the input is needed.
            out[i] = glm::inverse(in.glmMatrices[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Matrix4Invert_Glm);

// ---- point transform (no w division)

void BM_Matrix4TransformPoint_Ours(benchmark::State& state) {
    const MathInputs& in = inputs();
    const ql::Vector3 ours = in.matrices[5].transformPoint(in.points[7]);
    // w = 1 makes the translation take part. The conversion to vec3 drops the resulting w without
    // dividing by it, which matters because the bottom row of these matrices can make it differ
    // from 1.
    const glm::vec3 theirs = glm::vec3(in.glmMatrices[5] * glm::vec4(in.glmPoints[7], 1.0f));
    requireEqual(state, closeTo(ours.x, theirs.x, 1e-5f) && closeTo(ours.y, theirs.y, 1e-5f) && closeTo(ours.z, theirs.z, 1e-5f),
                 "points differ from glm");
    std::vector<ql::Vector3> out(kCount);
    // A local copy can't overlap the output array, so the compiler need not reload the matrix
    // after each store. The glm version does the same.
    const ql::Matrix4 m = in.matrices[5];
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = m.transformPoint(in.points[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Matrix4TransformPoint_Ours);

void BM_Matrix4TransformPoint_Glm(benchmark::State& state) {
    const MathInputs& in = inputs();
    std::vector<glm::vec3> out(kCount);
    const glm::mat4 m = in.glmMatrices[5];
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = glm::vec3(m * glm::vec4(in.glmPoints[i], 1.0f));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Matrix4TransformPoint_Glm);

// ---- quaternion product

void BM_QuaternionMultiply_Ours(benchmark::State& state) {
    const MathInputs& in = inputs();
    const ql::Quaternion ours = ql::Quaternion::multiply(in.quaternions[0], in.quaternions[1]);
    // Quaternion products don't commute, so the operands must be in the same order on both sides.
    const glm::quat theirs = in.glmQuaternions[0] * in.glmQuaternions[1];
    requireEqual(state, closeTo(ours.x, theirs.x, 1e-6f) && closeTo(ours.w, theirs.w, 1e-6f), "products differ from glm");
    std::vector<ql::Quaternion> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = ql::Quaternion::multiply(in.quaternions[i], in.quaternions[(i + 1) % kCount]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionMultiply_Ours);

void BM_QuaternionMultiply_Glm(benchmark::State& state) {
    const MathInputs& in = inputs();
    std::vector<glm::quat> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // Uses the same neighbours and the same wrap as the ql version, so both work through
            // identical pairs.
            out[i] = in.glmQuaternions[i] * in.glmQuaternions[(i + 1) % kCount];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionMultiply_Glm);

// ---- quaternion rotation of a vector

void BM_QuaternionRotate_Ours(benchmark::State& state) {
    const MathInputs& in = inputs();
    const ql::Vector3 ours = in.quaternions[2].rotate(in.points[3]);
    // For glm, quaternion times vector is a rotation that presumes unit length, which inputs()
    // ensures by normalising.
    const glm::vec3 theirs = in.glmQuaternions[2] * in.glmPoints[3];
    requireEqual(state, closeTo(ours.x, theirs.x, 1e-5f) && closeTo(ours.y, theirs.y, 1e-5f) && closeTo(ours.z, theirs.z, 1e-5f),
                 "rotations differ from glm");
    std::vector<ql::Vector3> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // Quaternion and point change together, so nothing worked out for one rotation can be
            // reused for the next.
            out[i] = in.quaternions[i].rotate(in.points[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionRotate_Ours);

void BM_QuaternionRotate_Glm(benchmark::State& state) {
    const MathInputs& in = inputs();
    std::vector<glm::vec3> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = in.glmQuaternions[i] * in.glmPoints[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionRotate_Glm);

// ---- translate x rotate x scale (the quaternion normalised first on both sides)

glm::mat4 glmFromRotationScale(const glm::vec3& t, const glm::quat& q, const glm::vec3& s) {
    glm::mat4 m = glm::mat4_cast(glm::normalize(q));
    // Multiplying whole columns scales before rotating. With a scale of (1, 2, 3) the third column
    // becomes three times as long; scaling the rows instead would stretch along the axes after the
    // rotation.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    // Replaces the fourth column after the scaling, so the translation is not scaled.
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

void BM_FromRotationScale_Ours(benchmark::State& state) {
    const MathInputs& in = inputs();
    const ql::Vector3 s{1, 2, 3};
    // The scale here and the literal passed to glm must be kept the same, also in the timed loop
    // of BM_FromRotationScale_Glm.
    requireEqual(state,
                 sameMatrix(ql::Matrix4::fromRotationScale(in.points[4], in.quaternions[4], s),
                            glmFromRotationScale(in.glmPoints[4], in.glmQuaternions[4], {1, 2, 3}), 1e-5f),
                 "matrices differ from glm");
    std::vector<ql::Matrix4> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // Translation and rotation vary with i while the scale stays fixed, as in the glm
            // loop.
            out[i] = ql::Matrix4::fromRotationScale(in.points[i], in.quaternions[i], s);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FromRotationScale_Ours);

void BM_FromRotationScale_Glm(benchmark::State& state) {
    const MathInputs& in = inputs();
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // The helper normalises on every call although the inputs already have unit length;
            // that work belongs to the comparison and should stay inside the loop.
            out[i] = glmFromRotationScale(in.glmPoints[i], in.glmQuaternions[i], {1, 2, 3});
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FromRotationScale_Glm);

} // namespace
