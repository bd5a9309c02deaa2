#pragma once

#include <GlowmeshKernel/BlendColors.h>

namespace glowmesh_kernel {

// Fill rows [rowBegin, rowEnd) of target; the rows of one frame may be filled from several
// threads at once.
void blendRowsScalar(const Uniforms& uniforms, const RgbaBuffer& target, int rowBegin, int rowEnd);

} // namespace glowmesh_kernel
