#pragma once
// Calls into capture and audio frameworks that report misuse or device trouble by throwing: run them here
// and get the trouble back as a text for the user instead of an ended program.
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <string>

// What our own framework layers throw: a name for the kind of trouble and, when known, why.
class FrameworkException : public std::exception {
public:
    explicit FrameworkException(std::string name, std::optional<std::string> reason = std::nullopt)
        : m_name(std::move(name)), m_reason(std::move(reason))
    {
    }
    const char* what() const noexcept override { return m_reason ? m_reason->c_str() : m_name.c_str(); }
    const std::string& name() const { return m_name; }
    const std::optional<std::string>& reason() const { return m_reason; }

private:
    std::string m_name;
    std::optional<std::string> m_reason;
};

// Runs `body` on the calling thread. Nothing when it returns normally; "name: reason" when it throws a
// std::exception ("(no reason)" when there is none; the name of a FrameworkException is its own, of any
// other the exception's type). Exceptions of other kinds pass through.
std::optional<QString> CTCatchObjCException(const std::function<void()>& body);
