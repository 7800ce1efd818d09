/*
 * Fills the table of libpulse function pointers at run time, all or nothing: the first load()
 * opens the file and looks up each listed name, and later calls repeat that first answer without
 * trying again, whatever file they pass.
 */
#include "platform/PulseLibrary.h"

#include <dlfcn.h>

bool PulseLibrary::load(const char* file)
{
    if (m_tried)
        return m_handle != nullptr;
    m_tried = true;
    // Never unloaded: its threads and handlers may outlive a recording that closed.
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        m_error = QStringLiteral("load %1 (%2)").arg(QLatin1String(file), QString::fromLocal8Bit(::dlerror()));
        return false;
    }
    const char* missing = nullptr;
    // The argument names a member: it cannot be parenthesised.
    // NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORTERM_PULSE_RESOLVE(name)                                                                                   \
    name = reinterpret_cast<decltype(name)>(::dlsym(handle, #name));                                                   \
    if (!name && !missing)                                                                                             \
        missing = #name;
    // Only the first name not found is kept for the message; the lookups still run to the end.
    QUORTERM_PULSE_FUNCTIONS(QUORTERM_PULSE_RESOLVE)
#undef QUORTERM_PULSE_RESOLVE
    if (missing) {
        m_error = QStringLiteral("load %1 (no %2)").arg(QLatin1String(file), QLatin1String(missing));
#define QUORTERM_PULSE_CLEAR(name) name = nullptr;
        // Pointers already found are nulled too, so a failed load leaves no half-filled table.
        QUORTERM_PULSE_FUNCTIONS(QUORTERM_PULSE_CLEAR)
#undef QUORTERM_PULSE_CLEAR
        ::dlclose(handle);
        return false;
    }
    // NOLINTEND(bugprone-macro-parentheses)
    m_handle = handle;
    return true;
}

PulseLibrary::~PulseLibrary()
{
    // With RTLD_NODELETE this gives back the reference but leaves the code mapped.
    if (m_handle)
        ::dlclose(m_handle);
}
