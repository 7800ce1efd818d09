#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A file that does not parse is moved aside before QSettings writes over it, so a hand edit gone
// wrong never costs the user their settings.
void keepUnreadable(QIODevice& device)
{
    auto* file = qobject_cast<QFile*>(&device);
    if (!file)
        return;
    const QString aside = file->fileName() + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::copy(file->fileName(), aside);
    qWarning("QuorTerm: settings file %s is not valid JSON; kept a copy at %s", qPrintable(file->fileName()),
             qPrintable(aside));
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        keepUnreadable(device);
        return false;
    }
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject obj;
    for (auto it = map.begin(); it != map.end(); ++it)
        obj.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return device.write(QJsonDocument(obj).toJson(QJsonDocument::Indented)) >= 0;
}

// A hand-edited file can hold any number: beyond the 64-bit range it is clamped, not left to an
// undefined conversion, and "not a number" reads 0.
qint64 wholeNumber(const QVariant& v)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::ULongLong:
        return qint64(std::min<qulonglong>(v.toULongLong(), qulonglong(most)));
    default:
        break;
    }
    const double d = v.toDouble();
    if (std::isnan(d))
        return 0;
    // 2^63 is exact as a double; anything at or past it does not fit.
    if (d >= 9223372036854775808.0)
        return most;
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

QSettings::Format Defaults::jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

QString Defaults::userFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return dir + QStringLiteral("/QuorTerm/QuorTerm.json");
}

Defaults::Defaults(const QString& filePath, QObject* parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(filePath, jsonFormat()))
{
}

Defaults::~Defaults() = default;

void Defaults::registerDefaults(const QVariantMap& defaults)
{
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant Defaults::registeredDefault(const QString& key) const
{
    return m_registered.value(key);
}

// No value is ever stored under the empty key (QSettings refuses it, with a warning per call).
QVariant Defaults::stored(const QString& key) const
{
    return key.isEmpty() ? QVariant() : m_settings->value(key);
}

bool Defaults::contains(const QString& key) const
{
    return !key.isEmpty() && m_settings->contains(key);
}

QVariant Defaults::object(const QString& key) const
{
    const QVariant v = stored(key);
    return v.isValid() ? v : m_registered.value(key);
}

bool Defaults::boolValue(const QString& key) const
{
    for (const QVariant& v : {stored(key), m_registered.value(key)}) {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        if (isNumber(v))
            return v.toDouble() != 0.0;
    }
    return false;
}

qint64 Defaults::integer(const QString& key) const
{
    for (const QVariant& v : {stored(key), m_registered.value(key)}) {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? 1 : 0;
        if (isNumber(v))
            return wholeNumber(v);
    }
    return 0;
}

double Defaults::doubleValue(const QString& key) const
{
    for (const QVariant& v : {stored(key), m_registered.value(key)}) {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? 1.0 : 0.0;
        if (isNumber(v))
            return v.toDouble();
    }
    return 0.0;
}

QString Defaults::string(const QString& key) const
{
    for (const QVariant& v : {stored(key), m_registered.value(key)}) {
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        if (isNumber(v))
            return v.toString();
    }
    return {};
}

QStringList Defaults::stringList(const QString& key) const
{
    for (const QVariant& v : {stored(key), m_registered.value(key)}) {
        if (v.typeId() == QMetaType::QStringList)
            return v.toStringList();
        if (v.typeId() == QMetaType::QVariantList) {
            QStringList out;
            for (const QVariant& item : v.toList())
                if (item.typeId() == QMetaType::QString)
                    out << item.toString();
            return out;
        }
    }
    return {};
}

void Defaults::set(const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return;
    if (!value.isValid()) {
        remove(key);
        return;
    }
    // QVariant's == converts across types (false == 0 == "false"); a change of type is a change.
    const QVariant current = stored(key);
    if (current.typeId() == value.typeId() && current == value)
        return;
    m_settings->setValue(key, value);
    scheduleSync();
    emit changed(key);
}

void Defaults::remove(const QString& key)
{
    if (!contains(key))
        return;
    m_settings->remove(key);
    scheduleSync();
    emit changed(key);
}

void Defaults::scheduleSync()
{
    // Without an event loop (tools, some tests) the file is written when the store goes.
    if (m_syncScheduled || !QCoreApplication::instance())
        return;
    m_syncScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_syncScheduled = false;
        sync();
    });
}

bool Defaults::sync()
{
    m_settings->sync();
    bool written = true;
    switch (m_settings->status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        written = false;
        break;
    case QSettings::FormatError:
        // Left from reading a file that did not parse (kept aside, then written over): QSettings
        // keeps only its first error, so whether the write worked is asked of the file itself.
        written = QFile(fileName()).open(QIODevice::WriteOnly | QIODevice::Append);
        break;
    }
    if (written)
        return true;
    if (!m_failureReported) {
        m_failureReported = true;
        qWarning("QuorTerm: cannot write the settings file %s; changes last until the program ends",
                 qPrintable(fileName()));
        emit syncFailed(fileName());
    }
    return false;
}

QString Defaults::fileName() const
{
    return m_settings->fileName();
}
