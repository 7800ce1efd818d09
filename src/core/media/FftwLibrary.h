#pragma once
// FFTW (single precision), opened when a spectrum analyser is made instead of linked into the program:
// only the audio panels use it, and a linked library is mapped and relocated before the first window
// whether the run uses it or not. One table of its functions per user; the library stays loaded.
#include "platform/RuntimeLibrary.h"

#include <fftw3.h>

#define QUORTERM_FFTW_FUNCTIONS(X)                                                                                     \
    X(fftwf_alloc_complex)                                                                                             \
    X(fftwf_alloc_real)                                                                                                \
    X(fftwf_destroy_plan)                                                                                              \
    X(fftwf_execute)                                                                                                   \
    X(fftwf_free)                                                                                                      \
    X(fftwf_plan_dft_r2c_1d)

class FftwLibrary {
public:
    // The name the system's single-precision FFTW is opened by (its soname).
    static constexpr const char* fileName = "libfftw3f.so.3";

    explicit FftwLibrary(const char* file = fileName) : m_library(file) {}

    // Opens the library (once) and finds every function below; false, with error() saying why, when it
    // is not installed or lacks one. No function may be used unless this returned true.
    bool load()
    {
        return m_library.load([this](RuntimeLibrary& library) {
        // The argument names a member and a function: it cannot be parenthesised.
        // NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORTERM_FFTW_FIND(name) library.find(name, #name);
            QUORTERM_FFTW_FUNCTIONS(QUORTERM_FFTW_FIND)
#undef QUORTERM_FFTW_FIND
            // NOLINTEND(bugprone-macro-parentheses)
        });
    }
    const QString& error() const
    {
        return m_library.error();
    }

    // The argument names a function and a member: it cannot be parenthesised.
    // NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORTERM_FFTW_POINTER(name) decltype(&::name) name = nullptr;
    QUORTERM_FFTW_FUNCTIONS(QUORTERM_FFTW_POINTER)
#undef QUORTERM_FFTW_POINTER
    // NOLINTEND(bugprone-macro-parentheses)

private:
    RuntimeLibrary m_library;
};
