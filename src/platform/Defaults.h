#pragma once
// The program's typed settings store. Values keep their type across launches (bool, number, text,
// text list) because the backing file is JSON rather than QSettings' untyped INI; every key can have
// a registered default, which is what a read returns while the user has not set the key.
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class Defaults : public QObject {
    Q_OBJECT
public:
    // The program's settings file in the user's config folder ("QuorTerm/QuorTerm.json").
    static QString userFile();

    // A store on a file of its own (tests, tools).
    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    ~Defaults() override;

    // Defaults for keys the user has not set. Later registrations of a key replace earlier ones.
    void registerDefaults(const QVariantMap& defaults);
    QVariant registeredDefault(const QString& key) const;

    // true when the user (not a registered default) holds a value for the key
    bool contains(const QString& key) const;

    // The user's value, else the registered default, else an invalid QVariant.
    QVariant object(const QString& key) const;

    // Typed reads. A value of the wrong type reads as the registered default, else as the type's zero.
    bool boolValue(const QString& key) const;
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    QString string(const QString& key) const;
    QStringList stringList(const QString& key) const;

    // Changes apply at once and are written on the next turn of the event loop.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes pending changes; false when the file could not be written. The first failure is logged
    // and signalled (syncFailed); later ones are not, so a read-only folder costs one message.
    bool sync();
    QString fileName() const;

signals:
    void changed(const QString& key);
    // Changes could not be written to `fileName`: they hold for this session only.
    void syncFailed(const QString& fileName);

private:
    static QSettings::Format jsonFormat();
    QVariant stored(const QString& key) const;
    void scheduleSync();
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
    bool m_syncScheduled = false;
    bool m_failureReported = false;
};
