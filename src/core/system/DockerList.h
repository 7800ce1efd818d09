#pragma once
// The containers widget's rules: where docker is looked for, what it is asked, and what each answer shows.
#include "core/base/Run.h"

#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

namespace DockerList {

inline constexpr double timeout = 6;
inline constexpr double period = 5;
inline const QString notInstalled = QStringLiteral(
    "🐳 Docker isn't installed.\nInstall Docker Engine or Podman's docker CLI\nand containers will show up here.");
inline const QString daemonDown = QStringLiteral("🐳 Docker daemon not running.");
inline const QString noContainers = QStringLiteral("🐳 No running containers.");

// In order: /usr/local/bin, /usr/bin, Homebrew on Linux's, the user's ~/.docker/bin and the snap's.
QStringList candidates(const QString& home);
QStringList arguments(); // ps --format "{{.Names}}<tab>{{.Status}}"

struct State {
    std::optional<QString> message;  // shown instead of the list
    std::optional<QStringList> rows; // a new list; absent keeps the last one
    bool operator==(const State&) const = default;
};
// No docker: not installed. A run refused by the daemon's socket: docker's own reason, so that a user outside
// the docker group is not told the daemon is down. Any other failed run (exit status, time-out, no start):
// daemon down. Otherwise
// one row per non-empty line with its tabs as two spaces, or the no-containers message.
QString permissionReason(const QString& out); // empty when docker did not complain about permission
State read(const std::optional<QString>& path, const Run::Result& result);

// The docker executable, looked up once on first use and kept: one installed later is found after a
// restart. Safe from any thread.
class Path {
public:
    explicit Path(QStringList candidates) : m_candidates(std::move(candidates)) {}
    std::optional<QString> get() const
    {
        std::call_once(m_once, [this] { m_path = Run::which(m_candidates); });
        return m_path;
    }

private:
    QStringList m_candidates;
    mutable std::once_flag m_once;
    mutable std::optional<QString> m_path;
};

} // namespace DockerList
