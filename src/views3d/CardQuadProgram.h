#pragma once

#include <memory>

// The program that draws a model card's quad: the card's four corners, chosen by the quad's vertices
// (the rows of the identity), through the draw's matrix; each fragment reads the card's picture in the
// atlas through the first texture transform of its screen position, its colour offset by the fragment
// vector's colour (times the picture's alpha), colour and alpha then scaled by the vector's alpha (the
// picture is premultiplied; the card's render mode blends it over). Its blocks are
// the uniform model material's (binding 2 of each stage): vertex — drawMatrix, colourValue0..3 (the
// corners), transform0Row0/1, transform1Row0/1, vertexPair (the viewport size in pixels); fragment —
// fragmentVector, fragmentPair.

namespace ql {

struct ProgramPair;
class ql3dContext;

// On GL from its GLSL, on the null device as named stages; both carry the blocks' reflection. Null on
// other devices or when a stage does not compile.
std::shared_ptr<ProgramPair> cardQuadProgram(const std::shared_ptr<ql3dContext>& device);

} // namespace ql
