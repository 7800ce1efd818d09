/*
 * Runs a callable and turns what it throws into one line of text, with described as the shared
 * formatter of both handlers.
 */
#include "core/media/CTCatchObjCException.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

QString typeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free; when it fails, the raw type
    // name is used.
    const std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : type.name());
}

QString described(const QString& name, const char* reason)
{
    const QString why = reason && *reason ? QString::fromUtf8(reason) : QStringLiteral("(no reason)");
    return QStringLiteral("%1: %2").arg(name, why);
}

} // namespace

std::optional<QString> CTCatchObjCException(const std::function<void()>& body)
{
    try {
        // Calling an empty std::function would itself throw, so an empty body counts as a normal
        // return.
        if (body)
            body();
    } catch (const FrameworkException& e) {
        // This handler must come before the std::exception one, which would catch the derived type
        // too.
        return described(QString::fromStdString(e.name()), e.reason() ? e.reason()->c_str() : nullptr);
    } catch (const std::exception& e) {
        return described(typeName(typeid(e)), e.what());
    }
    return std::nullopt;
}
