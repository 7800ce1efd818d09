#pragma once
// The most recent mono samples in a fixed ring: written by the capture, read newest-last for analysis.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

class SampleRing {
public:
    explicit SampleRing(std::size_t capacity) : m_samples(std::max<std::size_t>(capacity, 1), 0.0f) {}

    void push(float sample)
    {
        m_samples[m_write] = sample;
        m_write = (m_write + 1) % m_samples.size();
    }

    // The newest out.size() samples, oldest first, joined across the wrap (at most the capacity).
    void newest(std::span<float> out) const
    {
        const std::size_t cap = m_samples.size();
        const std::size_t n = std::min(out.size(), cap);
        const std::size_t begin = (m_write + cap - n) % cap;
        const std::size_t first = std::min(n, cap - begin);
        std::copy_n(m_samples.begin() + static_cast<std::ptrdiff_t>(begin), first, out.begin());
        std::copy_n(m_samples.begin(), n - first, out.begin() + static_cast<std::ptrdiff_t>(first));
    }

    // The largest magnitude anywhere in the ring; 0 only when every sample is an exact zero.
    float peak() const
    {
        float peak = 0.0f;
        for (const float s : m_samples)
            peak = std::max(peak, std::fabs(s));
        return peak;
    }

    std::size_t capacity() const { return m_samples.size(); }

private:
    std::vector<float> m_samples;
    std::size_t m_write = 0;
};
