#include "core/network/SSHStream.h"

#include "core/base/EndWithParent.h"
#include "core/base/OutsideText.h"

#include <QProcess>
#include <QTimer>

SSHStream::SSHStream(SSH::Client client, QObject* parent) : QObject(parent), m_client(std::move(client)) {}

SSHStream::~SSHStream()
{
    stop();
    // Children still ending go with the stream; killed and reaped here rather than left to QProcess's
    // own destructor, which kills them with a warning.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

void SSHStream::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void SSHStream::start(const QString& host, const QString& command, const SSH::Options& options)
{
    stop();
    m_lines.clear();
    m_buffer.clear();
    m_undecoded.clear();
    m_discarding = false;
    emit linesChanged();
    if (!isSafeHost(host) || !SSH::isSafe(options)) {
        setStatus(QStringLiteral("invalid host"));
        return;
    }
    const quint64 generation = m_generation;
    auto* process = new QProcess(this);
    process->setProgram(m_client.ssh);
    process->setArguments(SSH::args(host, m_client.home, options) << command);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    endWithParent(*process);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process, generation] {
        const QByteArray bytes = process->readAllStandardOutput();
        if (generation == m_generation && !bytes.isEmpty())
            read(bytes);
    });
    connect(process, &QProcess::finished, this, [this, process, generation](int code, QProcess::ExitStatus how) {
        if (generation != m_generation)
            return;
        if (const QByteArray rest = process->readAllStandardOutput(); !rest.isEmpty())
            read(rest);
        m_proc = nullptr;
        process->deleteLater();
        // A death by signal reports the signal's number.
        setStatus(code == 0 && how == QProcess::NormalExit
                      ? QStringLiteral("ended")
                      : QStringLiteral("disconnected (") + QString::number(code) + u')');
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, generation](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || generation != m_generation)
            return;
        m_proc = nullptr;
        setStatus(process->errorString());
        process->deleteLater();
    });
    m_proc = process;
    process->start();
    if (m_proc == process && generation == m_generation)
        setStatus(QStringLiteral("streaming ") + host);
}

void SSHStream::stop()
{
    ++m_generation;
    QProcess* process = m_proc;
    m_proc = nullptr;
    if (!process)
        return;
    disconnect(process, nullptr, this, nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Asked to end; killed a second later if it has not, and gone once it has.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(int(SSH::killGrace * 1000), process, [process] { process->kill(); });
    process->terminate();
}

void SSHStream::read(QByteArrayView bytes)
{
    // Qt's decoder, resuming a bad sequence left at the end of one read, takes the next read's first byte
    // with it, even a line feed: decoding whole lines only keeps every line feed.
    const qsizetype end = bytes.lastIndexOf('\n');
    if (end < 0) {
        m_undecoded += bytes;
        // A UTF-16 unit takes at most four bytes, so past this the line is too long whatever it holds.
        if (m_undecoded.size() > 4 * maxLineLength) {
            ingest(QString::fromUtf8(m_undecoded));
            m_undecoded.clear();
        }
        return;
    }
    m_undecoded += bytes.first(end + 1);
    const QString text = QString::fromUtf8(m_undecoded);
    m_undecoded = bytes.sliced(end + 1).toByteArray();
    ingest(text);
}

void SSHStream::ingest(const QString& text)
{
    // A line past the limit is shown cut, marked with "…"; the rest of it, up to its line feed, is dropped.
    const auto cut = [](const QString& line) {
        qsizetype keep = maxLineLength;
        if (line.at(keep - 1).isHighSurrogate())
            --keep;
        return line.first(keep) + u'\u2026';
    };
    QStringList parts = text.split(u'\n');
    QString tail = parts.takeLast();
    QStringList complete;
    for (QString& part : parts) {
        if (m_discarding) {
            // The rest of a line already shown cut.
            m_discarding = false;
            m_buffer.clear();
            continue;
        }
        QString line = m_buffer + part;
        complete << (line.size() <= maxLineLength ? line : cut(line));
        m_buffer.clear();
    }
    if (!m_discarding)
        m_buffer += tail;
    if (m_buffer.size() > maxLineLength) {
        complete << cut(m_buffer);
        m_buffer.clear();
        m_discarding = true;
    }
    if (complete.isEmpty())
        return;
    for (QString& line : complete)
        line = OutsideText::clean(line);
    m_lines += complete;
    if (m_lines.size() > maxLines)
        m_lines.remove(0, m_lines.size() - maxLines);
    emit linesChanged();
}
