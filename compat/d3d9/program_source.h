// GLSL of the device's programs: one generated per set of fixed-function choices, with those
// choices compiled in (llvmpipe pays for every branch of a shader at every pixel), and the
// all-in-one program that branches on uniforms, kept as the reference the generated ones must
// match pixel for pixel.
#pragma once

#include <string>

#include "compat/d3d9/program_key.h"

namespace compat {

// Positions move by this much less than half a pixel so that pixel centres lie on integer
// coordinates as in Direct3D 9, and an edge that falls exactly on a centre includes the pixels
// to its right and below (the top-left rule) whatever OpenGL's own tie rule is.
constexpr float kPixelOffset = 0.5f - 1.0f / 64.0f;

// Both read the attributes of gl_program.h. Uniforms keep the reference's names; a generated
// program declares only those its choices read, with light arrays as long as its light count.
std::string GeneratedVertexShader(const ProgramChoices& choices);
std::string GeneratedFragmentShader(const ProgramChoices& choices);

std::string ReferenceVertexShader();
std::string ReferenceFragmentShader();

}  // namespace compat
