#pragma once
// The update feed: an RSS "appcast" whose items name a version, a display version, a download page and
// an enclosure carrying an Ed25519 signature. Nothing here touches the network; UpdateFeedChecker
// downloads the feed and uses these rules.
//
//   <rss version="2.0" xmlns:quor="urn:studio.zelvane.quorterm:appcast">
//     <channel><item>
//       <quor:version>1.5.0</quor:version>
//       <quor:shortVersionString>1.5</quor:shortVersionString>
//       <link>https://…/download</link>
//       <enclosure url="https://…/QuorTerm-1.5.0.tar.gz" length="…" quor:edSignature="base64"/>
//     </item></channel>
//   </rss>
//
// The signature covers signedMessage(): the version, display version, download page and enclosure
// address as written, so a feed cannot be changed to point at another download or claim another
// version without the signing key.
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace UpdateFeed {

inline const QString namespaceURI = QStringLiteral("urn:studio.zelvane.quorterm:appcast");

struct Item {
    QString version;
    QString displayVersion; // the version when the feed gives none
    QString link;           // the download page, as written
    QString enclosureURL;
    qint64 length = 0;
    QByteArray signature; // raw bytes, decoded from base64
    bool operator==(const Item&) const = default;
};

// What a check needs; build settings in a release (buildConfig()), anything in tests.
struct Config {
    QUrl feedURL;
    QByteArray publicKey; // 32 raw Ed25519 bytes
    QString currentVersion;
    // Trusted besides the system's certificate authorities (a test server's own certificate).
    QList<QSslCertificate> extraCertificates;
    // An https feed and a key of the right size; without both no check is made.
    bool valid() const;
};

// The feed address and key this program was built with (CMake cache variables QUORTERM_UPDATE_FEED_URL
// and QUORTERM_UPDATE_PUBLIC_KEY, the key as base64 of its 32 raw bytes) and its own version.
Config buildConfig();

// 32 raw bytes from base64 text, or nothing.
std::optional<QByteArray> decodePublicKey(const QString& base64);

// The items of an appcast; nothing when the text is no RSS feed. Items without a version or an
// enclosure address are left out; a missing or unreadable signature is kept as empty, so it fails
// verify() rather than hiding the item.
std::optional<std::vector<Item>> parse(const QByteArray& xml);

QByteArray signedMessage(const Item& item);
bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// <0, 0, >0 as a is older, the same, newer than b. Dotted numbers compare numerically ("1.10" >
// "1.9"); a pre-release suffix sorts before its plain number ("1.5b1" < "1.5").
int compareVersions(const QString& a, const QString& b);

// The newest item, by version.
std::optional<Item> newest(const std::vector<Item>& items);

} // namespace UpdateFeed
