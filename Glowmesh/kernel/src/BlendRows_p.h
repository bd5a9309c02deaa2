#pragma once

#include <GlowmeshKernel/BlendColors.h>

namespace glowmesh_kernel {

struct FrameConstants;

// Fill rows [rowBegin, rowEnd) of target; the rows of one frame may be filled from several
// threads at once.
void blendRowsScalar(const Uniforms& uniforms, const RgbaBuffer& target, int rowBegin, int rowEnd);

// The SIMD rows, in the widest instruction set this machine runs.
void blendRowsSimd(const FrameConstants& constants, const RgbaBuffer& target, int rowBegin, int rowEnd);

} // namespace glowmesh_kernel
