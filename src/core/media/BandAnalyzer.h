#pragma once
// One frame of mono samples as a short row of band levels, 0 to 1, on a logarithmic frequency scale: a
// Hann-windowed real FFT, the mean power per band, and a 60 dB window from -70 dB to -10 dB. It keeps no
// state between calls apart from its buffers; smoothing and peak hold belong to the consumers.
//
// Not safe for concurrent use (the buffers are shared scratch space): its owner calls it from one thread.
//
// FFTW is opened when an analyser is made (FftwLibrary). Without it the analyser is not ready(): error()
// says why and every level is 0.
#include <QString>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

class FftwLibrary;

class SpectrumAnalyzer {
public:
    // A half-open range of FFT bins.
    struct BinRange {
        int lo = 0;
        int hi = 0;
        bool operator==(const BinRange&) const = default;
    };

    // `size` must be a power of two of at least 64 (anything else stops the program); `bands` below 1
    // is raised to 1. `fftwFile` is the library opened for the FFT; null for the system's.
    SpectrumAnalyzer(int size, int bands, double sampleRate, const char* fftwFile = nullptr);
    ~SpectrumAnalyzer();

    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    // The bins of `bands` logarithmic bands between `lo` and `hi` Hz. Every range holds at least one bin,
    // bin 0 (DC) is never used and no range ends past size/2.
    static std::vector<BinRange> edges(int bands, int size, double sampleRate, double lo, double hi);

    // Levels of the newest `size` samples (a shorter input counts as preceded by zeros) into `levels`,
    // which is first replaced by `bands` zeros when its length differs; otherwise no allocation.
    void analyze(std::span<const float> samples, std::vector<float>& levels);
    std::vector<float> analyze(std::span<const float> samples);

    // Whether the FFT could be set up; when not, error() says why ("load FILE (why)").
    bool ready() const { return m_plan != nullptr; }
    const QString& error() const { return m_error; }

    int size() const { return m_size; }
    int bands() const { return m_bands; }
    double sampleRate() const { return m_sampleRate; }
    const std::vector<BinRange>& binRanges() const { return m_binRanges; }

private:
    int m_size;
    int m_bands;
    double m_sampleRate;
    std::unique_ptr<FftwLibrary> m_fftw;
    QString m_error;
    void* m_plan = nullptr;     // fftwf_plan
    float* m_buf = nullptr;     // windowed frame (FFT input)
    void* m_spectrum = nullptr; // fftwf_complex[size/2 + 1]
    std::vector<float> m_window;
    std::vector<float> m_power;
    std::vector<BinRange> m_binRanges;
};
