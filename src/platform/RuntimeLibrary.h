#pragma once
// A system library opened when a feature first needs it instead of linked into the program: every
// linked library is mapped and relocated before main(), on the way to the first window, whether the
// run uses it or not. Once opened it stays loaded (its threads or handlers may outlive the feature).
#include <QString>

class RuntimeLibrary {
public:
    explicit RuntimeLibrary(const char* file) : m_file(file) {}
    ~RuntimeLibrary();
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

    // Opens the file (once; later calls answer as the first did) and lets `findAll` find each function
    // with find(). False when the file is missing or lacks one: error() then says
    // "load FILE (why)" or "load FILE (no NAME)", and none of the functions may be used.
    template <class FindAll> bool load(FindAll&& findAll)
    {
        if (m_tried)
            return m_handle != nullptr;
        m_tried = true;
        if (!open())
            return false;
        findAll(*this);
        return settle();
    }

    // Within load(): the address of `name` into `function` (null when the library lacks it).
    template <class Function> void find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(symbol(name));
    }

    const QString& error() const { return m_error; }

private:
    bool open();
    void* symbol(const char* name);
    bool settle(); // lets the library go again when a function was missing

    const char* m_file;
    void* m_handle = nullptr;
    const char* m_missing = nullptr;
    bool m_tried = false;
    QString m_error;
};
