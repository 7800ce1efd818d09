/*
 * Works out the neon glow on the CPU in plain float loops, so that a GPU picture can be held
 * against it. `glow` first calls `bloom`, which picks out bright, colourful pixels that stand off
 * the background, writes them at the work size and blurs them across and then down; `glow` then
 * samples that small image back at full size and adds it to the source. The work size and blur
 * spreads are asked of NeonGlowProcessor, so they follow it, while the weights and thresholds are
 * written out here and must be kept equal to the shader's by hand.
 */
#include "GlowReference.h"

#include "ui/render/NeonGlowProcessor.h"

#include <QFloat16>
#include <algorithm>
#include <cmath>

namespace GlowReference {

namespace {

// A round trip through 16 bits drops the precision a half-float texture cannot hold. The bright
// pass and blur apply it to each pixel they write; the composite does not.
float half(float x)
{
    return float(qfloat16(x));
}

Rgb halfRgb(const Rgb& c)
{
    return {half(c[0]), half(c[1]), half(c[2])};
}

float smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// `k` scales `b` alone, which lets `blur` add up weighted samples in `s`.
Rgb add(const Rgb& a, const Rgb& b, float k = 1)
{
    return {a[0] + k * b[0], a[1] + k * b[1], a[2] + k * b[2]};
}

// Blurs along one direction, (dx, dy) being the step in texture coordinates. With a step of one
// texel the offsets 1.38 and 3.23 fall between texel centres, so each bilinear sample blends two
// texels and five samples cover nine. The weights add up to 1 (0.227 + 2 * 0.316 + 2 * 0.070), so
// a flat area keeps its brightness.
Image blur(const Image& in, float dx, float dy)
{
    Image out{in.size, std::vector<Rgb>(in.pixels.size())};
    const int w = in.size.width(), h = in.size.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / float(w), v = (y + 0.5f) / float(h);
            Rgb s{0, 0, 0};
            s = add(s, sample(in, u, v), 0.2270270f);
            s = add(s,
                    add(sample(in, u + 1.3846154f * dx, v + 1.3846154f * dy),
                        sample(in, u - 1.3846154f * dx, v - 1.3846154f * dy)),
                    0.3162162f);
            s = add(s,
                    add(sample(in, u + 3.2307692f * dx, v + 3.2307692f * dy),
                        sample(in, u - 3.2307692f * dx, v - 3.2307692f * dy)),
                    0.0702703f);
            out.at(x, y) = halfRgb(s);
        }
    return out;
}

} // namespace

Rgb sample(const Image& image, float u, float v)
{
    const int w = image.size.width(), h = image.size.height();
    const float x = u * float(w) - 0.5f, y = v * float(h) - 0.5f;
    // Floor, not a cast, matters left of the first texel centre: at u = 0, x is -0.5, so x0 is -1
    // and both neighbours clamp to texel 0. A cast would give x0 = 0 and blend in texel 1.
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const auto px = [&](int xi, int yi) { return image.at(std::clamp(xi, 0, w - 1), std::clamp(yi, 0, h - 1)); };
    const Rgb a = px(x0, y0), b = px(x0 + 1, y0), c = px(x0, y0 + 1), d = px(x0 + 1, y0 + 1);
    Rgb out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = (a[size_t(i)] * (1 - fx) + b[size_t(i)] * fx) * (1 - fy) +
                         (c[size_t(i)] * (1 - fx) + d[size_t(i)] * fx) * fy;
    return out;
}

Image bloom(const Image& source, const Params& params)
{
    const QSize work = NeonGlowProcessor::workSize(source.size);
    Image a{work, std::vector<Rgb>(size_t(work.width()) * size_t(work.height()))};
    // Steps of one source texel, not one work texel.
    const float tx = 1.0f / float(source.size.width()), ty = 1.0f / float(source.size.height());
    for (int y = 0; y < work.height(); ++y)
        for (int x = 0; x < work.width(); ++x) {
            const float u = (x + 0.5f) / float(work.width()), v = (y + 0.5f) / float(work.height());
            Rgb c{0, 0, 0};
            // The largest value per channel over four diagonal samples, not their mean, so a thin
            // stroke is not dimmed by the dark around it as the image shrinks.
            for (auto [sx, sy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}}) {
                const Rgb s = sample(source, u + tx * float(sx), v + ty * float(sy));
                for (int i = 0; i < 3; ++i)
                    c[size_t(i)] = std::max(c[size_t(i)], s[size_t(i)]);
            }
            const float dr = c[0] - params.bg[0], dg = c[1] - params.bg[1], db = c[2] - params.bg[2];
            // Distance from the background colour: up to 0.04 nothing glows, from 0.22 on the
            // weight is full, so a bright background does not glow by itself.
            const float sep = smoothstep(0.04f, 0.22f, std::sqrt(dr * dr + dg * dg + db * db));
            const float mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
            // The floor of 0.001 keeps black from dividing by zero. Grey has saturation 0 and
            // keeps 0.3 of its weight, a pure colour all of it.
            const float sat = (mx - mn) / std::max(mx, 0.001f);
            // `threshold` has to stay below 0.95, or the smoothstep's range is empty or reversed.
            const float weight = smoothstep(params.threshold, 0.95f, mx) * (0.3f + 0.7f * sat) * sep;
            a.at(x, y) = halfRgb({c[0] * weight, c[1] * weight, c[2] * weight});
        }
    // Each spread blurs the result of the one before, so the halo widens step by step. Spreads
    // count work texels; dividing by the work size turns them into texture coordinates.
    for (float s : NeonGlowProcessor::blurSpreads(source.size.width())) {
        const Image b = blur(a, s / float(work.width()), 0);
        a = blur(b, 0, s / float(work.height()));
    }
    return a;
}

Image glow(const Image& source, const Params& params)
{
    const Image a = bloom(source, params);
    Image out{source.size, std::vector<Rgb>(source.pixels.size())};
    const int w = source.size.width(), h = source.size.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb base = source.at(x, y);
            const Rgb b = sample(a, (x + 0.5f) / float(w), (y + 0.5f) / float(h));
            const float own = std::max(base[0], std::max(base[1], base[2]));
            const auto smooth = [](float e0, float e1, float v) {
                const float t = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
                return t * t * (3 - 2 * t);
            };
            // Adds up how many of 16 neighbours, eight directions at 3 and at 6 pixels, are
            // clearly brighter than this pixel; a difference between 0.15 and 0.35 counts in part.
            float brighter = 0;
            for (int r = 3; r <= 6; r += 3)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx != 0 || dy != 0) {
                            const Rgb v = source.at(std::clamp(x + r * dx, 0, w - 1), std::clamp(y + r * dy, 0, h - 1));
                            brighter += smooth(0.15f, 0.35f, std::max(v[0], std::max(v[1], v[2])) - own);
                        }
            // Up to 8 brighter neighbours of 16 leave the glow alone, 10 halve it and 12 or more
            // remove it, so dark ink enclosed by bright ink is not washed over.
            const float flood = params.floodGuard ? smooth(0.5f, 0.75f, brighter / 16) : 0.0f;
            Rgb c{};
            // Bright channels take less glow: base 0.5 with bloom 0.2, intensity 1.8 and no flood
            // gives 0.5 + 0.36 * 0.75 = 0.77.
            for (int i = 0; i < 3; ++i)
                c[size_t(i)] = std::min(1.0f, base[size_t(i)] + b[size_t(i)] * params.intensity *
                                                                    (1 - 0.5f * base[size_t(i)]) * (1 - flood));
            out.at(x, y) = c;
        }
    return out;
}

} // namespace GlowReference
