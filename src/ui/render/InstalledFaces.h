#pragma once
// Which code points the installed faces draw, together, for every glyph cache and atlas of the
// program. Asking Qt's font matching for each code point is dear for a script no face draws (every
// installed face is opened and closed again, each time), and a flood of random bytes shows thousands
// of such code points: the faces' character sets (and, for scripts that must be shaped, their
// layouts) are read once instead. Reading them takes a while with many fonts installed, so the
// program starts it on a thread of its own before its first frame; has() waits for it if it must.
// has() is for the main thread only.
#include <QtGlobal>
#include <future>
#include <memory>

class InstalledFaces {
public:
    InstalledFaces();
    ~InstalledFaces();
    InstalledFaces(const InstalledFaces&) = delete;
    InstalledFaces& operator=(const InstalledFaces&) = delete;

    // Reads the faces on another thread, unless they are read or being read already.
    void readInBackground();
    // Whether some installed face draws `cp`; reads the faces first (or waits for them) the first time.
    bool has(char32_t cp);
    // How many times the faces were read: once at most.
    qsizetype reads() const { return m_reads; }

private:
    struct Sets;
    std::unique_ptr<const Sets> m_sets;
    std::future<std::unique_ptr<const Sets>> m_reading;
    qsizetype m_reads = 0;
};
