#include "core/media/BandAnalyzer.h"

#include "core/media/FftwLibrary.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>

namespace {

// FFTW's planner is not thread-safe (only execution is); analysers are made on several threads.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

bool powerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

SpectrumAnalyzer::SpectrumAnalyzer(int size, int bands, double sampleRate, const char* fftwFile)
    : m_size(size), m_bands(std::max(bands, 1)), m_sampleRate(sampleRate),
      m_fftw(std::make_unique<FftwLibrary>(fftwFile ? fftwFile : FftwLibrary::fileName))
{
    if (size < 64 || !powerOfTwo(size))
        qFatal("SpectrumAnalyzer: frame length %d is not a power of two of at least 64", size);

    m_window.resize(static_cast<std::size_t>(size));
    m_power.assign(static_cast<std::size_t>(size / 2), 0.0f);
    m_binRanges = edges(m_bands, size, sampleRate, 40, 16000);
    if (!m_fftw->load()) {
        m_error = m_fftw->error();
        return;
    }
    const FftwLibrary& fftw = *m_fftw;
    m_buf = fftw.fftwf_alloc_real(static_cast<std::size_t>(size));
    auto* spectrum = fftw.fftwf_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
    m_spectrum = spectrum;
    {
        std::lock_guard guard(plannerLock());
        m_plan = fftw.fftwf_plan_dft_r2c_1d(size, m_buf, spectrum, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    if (!m_buf || !spectrum || !m_plan)
        qFatal("SpectrumAnalyzer: cannot set up an FFT of length %d", size);

    // Hann window scaled to an RMS of about 1 (periodic form, the whole frame); the levels are calibrated
    // on exactly this factor.
    const double norm = 0.8165;
    for (int n = 0; n < size; ++n)
        m_window[static_cast<std::size_t>(n)] =
            static_cast<float>(norm * (1.0 - std::cos(2.0 * std::numbers::pi * n / size)));
    std::fill_n(m_buf, size, 0.0f);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    if (!m_plan)
        return;
    const FftwLibrary& fftw = *m_fftw;
    {
        std::lock_guard guard(plannerLock());
        fftw.fftwf_destroy_plan(static_cast<fftwf_plan>(m_plan));
    }
    fftw.fftwf_free(m_buf);
    fftw.fftwf_free(m_spectrum);
}

std::vector<SpectrumAnalyzer::BinRange> SpectrumAnalyzer::edges(int bands, int size, double sampleRate, double lo,
                                                                double hi)
{
    std::vector<BinRange> out;
    if (bands <= 0 || size < 2)
        return out;
    out.reserve(static_cast<std::size_t>(bands));
    const double binWidth = sampleRate / size;
    const int half = size / 2;
    // A rate or limit that is no number must not reach the integer conversions below.
    const auto toBin = [](double v) {
        if (!std::isfinite(v))
            return v > 0 ? INT32_MAX / 2 : 0;
        return static_cast<int>(std::clamp(v, -double(INT32_MAX / 2), double(INT32_MAX / 2)));
    };
    int start = std::clamp(toBin(std::trunc(lo / binWidth)), 1, std::max(half - 1, 1));
    const double top = std::min(sampleRate * 0.5 * 0.95, hi);
    for (int i = 1; i <= bands; ++i) {
        const int hiBin = toBin(std::round(lo * std::pow(top / lo, double(i) / bands) / binWidth));
        int end = std::min(half, hiBin);
        if (start >= end)
            end = std::min(start + 1, half);
        out.push_back({start, std::max(start + 1, end)});
        start = std::min(end, half - 1);
    }
    return out;
}

void SpectrumAnalyzer::analyze(std::span<const float> samples, std::vector<float>& levels)
{
    if (levels.size() != static_cast<std::size_t>(m_bands))
        levels.assign(static_cast<std::size_t>(m_bands), 0.0f);
    if (!m_plan) {
        std::fill(levels.begin(), levels.end(), 0.0f);
        return;
    }

    const std::size_t size = static_cast<std::size_t>(m_size);
    const std::size_t n = std::min(size, samples.size());
    std::fill_n(m_buf, size - n, 0.0f);
    std::copy(samples.end() - static_cast<std::ptrdiff_t>(n), samples.end(), m_buf + (size - n));
    for (std::size_t i = 0; i < size; ++i)
        m_buf[i] *= m_window[i];

    m_fftw->fftwf_execute(static_cast<fftwf_plan>(m_plan));

    // The levels are calibrated on a packed real FFT whose bins are twice the plain DFT's: a full-scale
    // sine at a bin centre gives a one-bin band the power 2/3 (-1.76 dB) after the scale below.
    const auto* spectrum = static_cast<const fftwf_complex*>(m_spectrum);
    for (std::size_t k = 1; k < size / 2; ++k)
        m_power[k] = 4.0f * (spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1]);
    m_power[0] = 0.0f; // DC and Nyquist share this bin in the packed layout; no band reads it

    const float scale = 1.0f / (float(m_size) * float(m_size));
    for (std::size_t b = 0; b < m_binRanges.size(); ++b) {
        const auto [lo, hi] = m_binRanges[b];
        float sum = 0.0f;
        for (int k = lo; k < hi; ++k)
            sum += m_power[static_cast<std::size_t>(k)];
        float p = scale * (sum / float(hi - lo));
        if (!(p >= 1e-12f)) // also a sample that was no number
            p = 1e-12f;
        const float level = (10.0f * std::log10(p) + 70.0f) / 60.0f;
        levels[b] = std::clamp(level, 0.0f, 1.0f);
    }
}

std::vector<float> SpectrumAnalyzer::analyze(std::span<const float> samples)
{
    std::vector<float> levels(static_cast<std::size_t>(m_bands), 0.0f);
    analyze(samples, levels);
    return levels;
}
