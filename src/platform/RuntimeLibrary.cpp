/*
 * Carries out the steps of load(): open() gets the handle, symbol() looks up one name at a time,
 * and settle() turns the first missing name into a failure of the whole load.
 */
#include "platform/RuntimeLibrary.h"

#include <dlfcn.h>

RuntimeLibrary::~RuntimeLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

bool RuntimeLibrary::open()
{
    m_handle = ::dlopen(m_file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_handle)
        m_error = QStringLiteral("load %1 (%2)").arg(QLatin1String(m_file), QString::fromLocal8Bit(::dlerror()));
    return m_handle != nullptr;
}

void* RuntimeLibrary::symbol(const char* name)
{
    void* address = m_handle ? ::dlsym(m_handle, name) : nullptr;
    if (!address && !m_missing)
        m_missing = name;
    return address;
}

bool RuntimeLibrary::settle()
{
    if (!m_missing)
        return true;
    m_error = QStringLiteral("load %1 (no %2)").arg(QLatin1String(m_file), QLatin1String(m_missing));
    ::dlclose(m_handle);
    // Null makes later load() calls answer false and keeps the destructor from closing twice.
    m_handle = nullptr;
    return false;
}
