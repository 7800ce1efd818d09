#pragma once
// One position fix for the settings editor's "Use my location": handles the permission on the way and hands
// a coordinate or a message to one completion, always on a later turn of the main loop. A request that the
// location source never answers ends with a time-out message instead of waiting for ever.
#include "core/drawer/TaskTimer.h"
#include "platform/LocationSource.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class OneShotLocator : public QObject {
    Q_OBJECT
public:
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
        bool operator==(const Coordinate&) const = default;
    };
    // The locator's error: its text is what the editor shows.
    struct Msg {
        std::optional<QString> errorDescription;
        QString localizedDescription() const { return errorDescription.value_or(QString()); }
        bool operator==(const Msg&) const = default;
    };
    using Result = std::variant<Coordinate, Msg>;
    using Completion = std::function<void(const Result&)>;

    static constexpr std::chrono::milliseconds timeout{30000};

    static inline const QString accessOffMessage =
        QStringLiteral("Location access is off for QuorTerm — enable Location Services in your desktop's privacy "
                       "settings, or use a ZIP/city.");
    static inline const QString deniedMessage =
        QStringLiteral("Location permission denied — use a ZIP code or city instead.");
    static inline const QString timedOutMessage =
        QStringLiteral("Couldn't get a location fix (no answer within 30 seconds).");
    // "Couldn't get a location fix (<why>)."
    static QString fixFailedMessage(const QString& why);

    // Asks for nothing yet. An empty source or timer factory takes the platform's.
    explicit OneShotLocator(std::unique_ptr<LocationSource> source = nullptr, TaskTimer::Factory timers = {},
                            QObject* parent = nullptr);
    ~OneShotLocator() override;

    // Replaces any pending completion (the replaced one is never called).
    void request(Completion done);
    bool isPending() const { return bool(m_done); }

private:
    void onAuthorizationChanged(LocationSource::Authorization status);
    void onFixes(const QList<LocationSource::Fix>& fixes);
    void onFailure(const QString& description);
    void finish(const Result& result);

    std::unique_ptr<LocationSource> m_source;
    std::unique_ptr<TaskTimer> m_timer;
    Completion m_done;
};
