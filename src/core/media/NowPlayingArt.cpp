// Cover art: read from a local file or an https address, each with a cap on its size (and the download
// with a time-out), decoded and reduced to character art beside the players' worker, never on it.
#include "core/media/NowPlaying.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace {

const QString ramp = QStringLiteral(" .:-=+*#%@");

} // namespace

QStringList NowPlaying::ascii(const QImage& image, int cols, int rows)
{
    if (image.isNull() || cols <= 0 || rows <= 0)
        return {};
    // Transparent parts count as black; the picture is squeezed to the grid, not letter-boxed.
    QImage canvas(cols, rows, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, cols, rows), image);
    }
    QStringList lines;
    lines.reserve(rows);
    for (int y = 0; y < rows; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        QString line(cols, u' ');
        for (int x = 0; x < cols; ++x)
            line[x] = ramp[(ramp.size() - 1) * qGray(row[x]) / 255];
        lines << line;
    }
    return lines;
}

QImage NowPlaying::artImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size a picture announces is checked before it is decoded; a format that cannot tell it first is
    // checked once decoded.
    const auto tooLarge = [](QSize size) { return qint64(size.width()) * size.height() > artMaxPixels; };
    if (tooLarge(reader.size()))
        return {};
    QImage image = reader.read();
    return tooLarge(image.size()) ? QImage() : image;
}

void NowPlaying::acceptArt(const QString& id, const QStringList& lines)
{
    // A late picture of a track no longer chosen is dropped.
    if (id == m_artID)
        assign(m_art, lines);
    emit artFetched();
}

void NowPlaying::decodeArt(const QString& id, QByteArray bytes)
{
    m_artPool.start([this, id, bytes = std::move(bytes)] {
        const QStringList lines = ascii(artImage(bytes), artCols, artRows);
        onOwner([this, id, lines] { acceptArt(id, lines); });
    });
}

void NowPlaying::fetchArt(const QString& id, const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const qint64 cap = m_config.artMaxBytes;
    if (url.isValid() && url.scheme() == u"file" && url.isLocalFile()) {
        const QString path = url.toLocalFile();
        m_artPool.start([this, id, path, cap] {
            QByteArray bytes;
            const QFileInfo info(path);
            QFile file(path);
            // Regular files only: a fifo or a device would never end.
            if (info.isFile() && info.size() <= cap && file.open(QIODevice::ReadOnly))
                bytes = file.read(cap + 1);
            const QStringList lines = bytes.size() > cap ? QStringList() : ascii(artImage(bytes), artCols, artRows);
            onOwner([this, id, lines] { acceptArt(id, lines); });
        });
        return;
    }
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
        acceptArt(id, {});
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_config.artTimeoutMs);
    if (!m_config.extraCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_config.extraCertificates);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = m_network->get(request);
    // A server that trickles bytes never trips the idle time-out; this bounds the whole read.
    QTimer::singleShot(m_config.artTimeoutMs, reply, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64 total) {
        if (received > cap || total > cap)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, id, cap] {
        reply->deleteLater();
        const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        if (bytes.isEmpty() || bytes.size() > cap) {
            acceptArt(id, {});
            return;
        }
        decodeArt(id, bytes);
    });
}
