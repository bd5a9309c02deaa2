// The gradient kernel per frame: the scalar reference on one thread, the SIMD kernel on one thread
// and on every hardware thread. The stops are the llvmpipe peer's fixed inputs, so
// scripts/bench-kernel can put both side by side.
#include <GlowmeshKernel/BlendColors.h>
#include <GlowmeshKernel/KernelScheduler.h>

#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Fixed kernel inputs: eight points and eight colours, with only noise varying. Every benchmark
// therefore draws the same gradient for a given noise level.
Uniforms peerUniforms(float noise)
{
    Uniforms u{};
    u.pointCount = 8;
    u.bias = 0.01f;
    u.power = 4.0f;
    u.noise = noise;
    const Uniforms::Float2 points[8] = {{0.10f, 0.08f}, {0.85f, 0.15f}, {0.45f, 0.35f}, {0.15f, 0.55f},
                                        {0.80f, 0.60f}, {0.50f, 0.78f}, {0.05f, 0.95f}, {0.92f, 0.92f}};
    const Uniforms::Float4 colors[8] = {{32.0f, 20.0f, -60.0f, 1.00f}, {65.0f, 55.0f, -5.0f, 1.00f},
                                        {72.0f, 30.0f, 65.0f, 1.00f},  {60.0f, -40.0f, -10.0f, 0.90f},
                                        {40.0f, 50.0f, -50.0f, 1.00f}, {90.0f, -5.0f, 80.0f, 0.80f},
                                        {55.0f, -50.0f, 40.0f, 1.00f}, {95.0f, 0.0f, 5.0f, 1.00f}};
    for (int i = 0; i < 8; ++i) {
        u.point(i) = points[i];
        u.color(i) = colors[i];
    }
    return u;
}

enum class Form { Scalar, FastOneThread, FastAllThreads };

// Renders one whole frame per iteration into a tightly packed RGBA buffer (stride width * 4),
// using the chosen kernel and scheduler.
void frame(benchmark::State& state, Form form, int width, int height, float noise)
{
    const Uniforms u = peerUniforms(noise);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    const RgbaBuffer target{pixels.data(), width, height, std::ptrdiff_t(width) * 4};
    KernelScheduler oneThread(0);
    KernelScheduler& allThreads = KernelScheduler::shared();
    for (auto _ : state) {
        switch (form) {
        case Form::Scalar: blend_colors_scalar(u, target); break;
        case Form::FastOneThread: blend_colors(u, target, oneThread); break;
        case Form::FastAllThreads: blend_colors(u, target, allThreads); break;
        }
        // DoNotOptimize and ClobberMemory keep the pixel writes from being dropped as unused.
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    // For the shared scheduler, the reported count is its worker count plus one.
    state.counters["threads"] = form == Form::FastAllThreads ? allThreads.workerCount() + 1 : 1;
    // Pixels per frame, reported as an iteration-invariant rate and then inverted. For example,
    // 1920x1080 is 2,073,600 px, so a 4 ms frame reports 4e-3 / 2073600 ≈ 1.93e-9 s, about 1.93 ns
    // per pixel.
    state.counters["ns_per_px"] = benchmark::Counter(double(width) * height, benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}

// Runs during static initialisation, so all 18 benchmarks (3 forms x 3 sizes x 2 noise levels)
// exist before BENCHMARK_MAIN parses flags and runs them.
const bool kRegistered = [] {
    const struct {
        Form form;
        const char* name;
    } forms[] = {{Form::Scalar, "scalar_1t"}, {Form::FastOneThread, "fast_1t"}, {Form::FastAllThreads, "fast_all"}};
    const std::pair<int, int> sizes[] = {{1170, 2532}, {1920, 1080}, {3840, 2160}};
    for (const auto& f : forms)
        for (auto [w, h] : sizes)
            for (float noise : {0.0f, 8.0f}) {
                // Produces names such as kernel/fast_all/1920x1080/noise:8.
                const std::string name = std::string("kernel/") + f.name + "/" + std::to_string(w) + "x" +
                                         std::to_string(h) + "/noise:" + std::to_string(int(noise));
                // Real time is used so that work done on the scheduler's other threads counts
                // toward the frame time. The scalar form gets a longer minimum time.
                benchmark::RegisterBenchmark(name.c_str(), frame, f.form, w, h, noise)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->MinTime(f.form == Form::Scalar ? 1.0 : 0.5);
            }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
