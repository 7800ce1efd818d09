/*
 * Each set() records the variable's earlier state before changing it, and the destructor undoes
 * the records in reverse order.
 */
#pragma once
// Sets or clears environment variables for one scope and puts the old values back.
#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        // If a variable holding 1 is set to 2 and then 3, the records are 1 and 2; going backwards
        // ends on 1.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

    // none clears the variable
    void set(const char* name, const std::optional<QByteArray>& value)
    {
        std::optional<QByteArray> old;
        // qgetenv returns an empty array for both unset and empty variables, so this check keeps
        // them apart.
        if (qEnvironmentVariableIsSet(name))
            old = qgetenv(name);
        m_saved.emplace_back(QByteArray(name), std::move(old));
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
