#pragma once
// The neon glow's shader maths on the CPU, step for step (bilinear clamp-to-edge sampling, 16-bit
// float work textures), to check the GPU's output against.
#include <QSize>
#include <array>
#include <vector>

namespace GlowReference {

using Rgb = std::array<float, 3>;

struct Image {
    QSize size;
    std::vector<Rgb> pixels; // row 0 first, as GL stores it (bottom row)
    Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(size.width()) + size_t(x)]; }
    Rgb& at(int x, int y) { return pixels[size_t(y) * size_t(size.width()) + size_t(x)]; }
};

struct Params {
    Rgb bg{0, 0, 0};
    float threshold = 0.15f;
    float intensity = 1.8f;
    // Dark ink inside bright ink keeps (most of) its own colour; off: the composite as it was before.
    bool floodGuard = true;
};

// Bilinear sample at texture coordinate (u, v) with clamp-to-edge, as a GL sampler does.
Rgb sample(const Image& image, float u, float v);

// The bright pass and the blur passes: the bloom at the work size.
Image bloom(const Image& source, const Params& params);

// The shown picture: every pass, ending in the composite, in 0..1.
Image glow(const Image& source, const Params& params);

} // namespace GlowReference
