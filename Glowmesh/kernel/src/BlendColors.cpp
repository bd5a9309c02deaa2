#include <GlowmeshKernel/BlendColors.h>
#include <GlowmeshKernel/KernelScheduler.h>

#include "BlendRows_p.h"
#include "FrameConstants_p.h"

#include <algorithm>

void blend_colors(const Uniforms& uniforms, const RgbaBuffer& target)
{
    blend_colors(uniforms, target, KernelScheduler::shared());
}

void blend_colors(const Uniforms& uniforms, const RgbaBuffer& target, KernelScheduler& scheduler)
{
    if (target.pixels == nullptr || target.width <= 0 || target.height <= 0)
        return;
    // Several chunks per thread so that a slow or late thread does not hold up the frame.
    const int threads = static_cast<int>(scheduler.workerCount()) + 1;
    const int grain = std::max(1, target.height / (threads * 16));
    const glowmesh_kernel::FrameConstants constants(uniforms, target.width, target.height);
    scheduler.parallelFor(target.height, grain, [&](int begin, int end) {
        glowmesh_kernel::blendRowsSimd(constants, target, begin, end);
    });
}
