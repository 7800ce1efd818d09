/*
 * Turns an appcast into items, ranks them by version and checks an item's signature. The caller
 * runs parse(), takes one item from newest(), and passes its signedMessage() and signature to
 * verify() with the public key. Neither parse() nor newest() looks at signatures, so an item's
 * fields prove nothing until verify() has returned true. Apart from the build settings, which
 * buildConfig() gathers into a Config, the functions work on their arguments alone.
 */
#include "platform/UpdateFeed.h"

#include "platform/RuntimeLibrary.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <memory>
#include <openssl/evp.h>

#ifndef QUORTERM_UPDATE_FEED_URL
#define QUORTERM_UPDATE_FEED_URL ""
#endif
#ifndef QUORTERM_UPDATE_PUBLIC_KEY
#define QUORTERM_UPDATE_PUBLIC_KEY ""
#endif
#ifndef QUORTERM_VERSION
#define QUORTERM_VERSION "0"
#endif

namespace UpdateFeed {

// QUrl's isValid() also accepts other schemes and addresses without a host, hence the separate
// tests.
bool Config::valid() const
{
    return feedURL.isValid() && feedURL.scheme() == QLatin1String("https") && !feedURL.host().isEmpty() &&
           publicKey.size() == 32;
}

Config buildConfig()
{
    Config config;
    config.feedURL = QUrl(QStringLiteral(QUORTERM_UPDATE_FEED_URL));
    // A key that does not decode becomes an empty array, so the error surfaces in valid() through
    // the size test and not here.
    config.publicKey = decodePublicKey(QStringLiteral(QUORTERM_UPDATE_PUBLIC_KEY)).value_or(QByteArray());
    config.currentVersion = QStringLiteral(QUORTERM_VERSION);
    return config;
}

std::optional<QByteArray> decodePublicKey(const QString& base64)
{
    // Stray characters make decoding fail instead of being skipped. 32 bytes take 44 characters of
    // padded base64.
    auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<std::vector<Item>> parse(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    std::vector<Item> items;
    bool sawRss = false;
    std::optional<Item> item;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            // Compares the namespace address, not the prefix, so a feed may bind any prefix it
            // likes to it.
            const bool ours = reader.namespaceUri() == namespaceURI;
            // The first element decides: unless it is a plain `rss`, the text is refused before
            // anything else is read.
            if (!sawRss) {
                if (name != QLatin1String("rss") || !reader.namespaceUri().isEmpty())
                    return std::nullopt;
                sawRss = true;
            } else if (name == QLatin1String("item") && !ours) {
                item = Item{};
            } else if (item && ours && name == QLatin1String("version")) {
                // readElementText() reads on past the closing tag. A child element inside the text
                // is an error to it, which makes the whole parse return nothing.
                item->version = reader.readElementText().trimmed();
            } else if (item && ours && name == QLatin1String("shortVersionString")) {
                item->displayVersion = reader.readElementText().trimmed();
            } else if (item && !ours && name == QLatin1String("link")) {
                item->link = reader.readElementText().trimmed();
            } else if (item && !ours && name == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attrs = reader.attributes();
                item->enclosureURL = attrs.value(QStringLiteral("url")).toString().trimmed();
                // A missing or malformed length becomes 0 and does not drop the item.
                item->length = attrs.value(QStringLiteral("length")).toLongLong();
                auto sig = QByteArray::fromBase64Encoding(
                    attrs.value(namespaceURI, QStringLiteral("edSignature")).toString().trimmed().toLatin1(),
                    QByteArray::AbortOnBase64DecodingErrors);
                item->signature = sig ? sig.decoded : QByteArray();
            }
        } else if (reader.isEndElement() && item && reader.name() == QLatin1String("item") &&
                   reader.namespaceUri().isEmpty()) {
            // Filled in before the item is stored, so signedMessage() sees the copied value: an
            // item with just version 1.5.0 is signed over "1.5.0" twice.
            if (item->displayVersion.isEmpty())
                item->displayVersion = item->version;
            if (!item->version.isEmpty() && !item->enclosureURL.isEmpty())
                items.push_back(*item);
            item.reset();
        }
    }
    // A feed cut off halfway gives nothing, even if complete items came before the break. A
    // well-formed feed without usable items gives an empty list instead.
    if (reader.hasError() || !sawRss)
        return std::nullopt;
    return items;
}

// The field order, the single newlines between fields and the lack of one at the end are part of
// the signature format. Any change here makes existing signatures fail.
QByteArray signedMessage(const Item& item)
{
    return (item.version + QLatin1Char('\n') + item.displayVersion + QLatin1Char('\n') + item.link + QLatin1Char('\n') +
            item.enclosureURL)
        .toUtf8();
}

namespace {

// OpenSSL's libcrypto, opened for a signature check rather than linked: a start does not need it (Qt's
// HTTPS client opens it too when it fetches the feed).
struct Crypto {
    RuntimeLibrary library{"libcrypto.so.3"};
    // decltype only takes the function's type, so naming it here creates no link-time need for
    // libcrypto.
    decltype(&::EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&::EVP_PKEY_free) freeKey = nullptr;
    decltype(&::EVP_MD_CTX_new) newContext = nullptr;
    decltype(&::EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&::EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&::EVP_DigestVerify) verify = nullptr;

    bool load()
    {
        return library.load([this](RuntimeLibrary& crypto) {
            crypto.find(newRawPublicKey, "EVP_PKEY_new_raw_public_key");
            crypto.find(freeKey, "EVP_PKEY_free");
            crypto.find(newContext, "EVP_MD_CTX_new");
            crypto.find(freeContext, "EVP_MD_CTX_free");
            crypto.find(verifyInit, "EVP_DigestVerifyInit");
            crypto.find(verify, "EVP_DigestVerify");
        });
    }
};

} // namespace

// Every failure gives false, a libcrypto that cannot be opened included; only that last case is
// logged.
bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    // The key length is passed below as a fixed 32, so a shorter array must not get that far.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    Crypto crypto;
    if (!crypto.load()) {
        qWarning("updater: cannot check the feed's signature: %s", qUtf8Printable(crypto.library.error()));
        return false;
    }
    // `crypto` is declared before the key and the context, so it is destroyed after them and their
    // free functions still have their library. A null pointer from either call is caught below,
    // and unique_ptr does not call the deleter for it.
    std::unique_ptr<EVP_PKEY, decltype(crypto.freeKey)> key(
        crypto.newRawPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                               32),
        crypto.freeKey);
    std::unique_ptr<EVP_MD_CTX, decltype(crypto.freeContext)> ctx(crypto.newContext(), crypto.freeContext);
    // Ed25519 does its own hashing, so the digest argument has to be null.
    if (!key || !ctx || crypto.verifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match; a mismatch gives 0 and other errors may give a negative value, which a
    // plain truth test would accept.
    return crypto.verify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                         size_t(message.size())) == 1;
}

namespace {

struct Part {
    qulonglong number = 0;
    QString suffix;
};

// Splits "5b1" into 5 and "b1". Either half may be missing: "b1" gives 0 and "b1", and an empty
// text gives 0 and no suffix.
Part part(const QString& text)
{
    static const QRegularExpression lead(QStringLiteral("^(\\d*)(.*)$"));
    const QRegularExpressionMatch m = lead.match(text);
    Part p;
    // 18 digits fit in 64 bits, while toULongLong() would return 0 for a number that overflows.
    const QString digits = m.captured(1).left(18); // keeps the number in range
    p.number = digits.isEmpty() ? 0 : digits.toULongLong();
    p.suffix = m.captured(2);
    return p;
}

} // namespace

int compareVersions(const QString& a, const QString& b)
{
    const QStringList x = a.trimmed().split(QLatin1Char('.'));
    const QStringList y = b.trimmed().split(QLatin1Char('.'));
    // The first part that differs decides. A missing part counts as 0 without a suffix, so "1.5"
    // equals "1.5.0". In "1.10" against "1.9" the first parts tie and 10 beats 9.
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const Part p = part(i < x.size() ? x.at(i) : QString());
        const Part q = part(i < y.size() ? y.at(i) : QString());
        if (p.number != q.number)
            return p.number < q.number ? -1 : 1;
        if (p.suffix != q.suffix) {
            // "5" is newer than "5b1"; two suffixes compare as text.
            if (p.suffix.isEmpty())
                return 1;
            if (q.suffix.isEmpty())
                return -1;
            return p.suffix < q.suffix ? -1 : 1;
        }
    }
    return 0;
}

std::optional<Item> newest(const std::vector<Item>& items)
{
    std::optional<Item> best;
    // The comparison is strict, so of items with equal versions the earliest in the feed wins; an
    // empty list gives nothing.
    for (const Item& item : items)
        if (!best || compareVersions(item.version, best->version) > 0)
            best = item;
    return best;
}

} // namespace UpdateFeed
