/*
 * Checks the update feed from raw XML to the decision to accept an item. Version strings are
 * ordered by number, an appcast is parsed into items, and the newest item is picked by version.
 * Parsing and verification are separate steps: parsing keeps an item whose signature is missing or
 * unreadable, and only verify, given the message rebuilt from the item's fields, the signature and
 * a public key, rejects it. The signed items come from signers that the test creates in temporary
 * directories.
 */
#include "platform/UpdateFeed.h"

#include "support/UpdateFeedServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using UpdateFeedServer::item;

TEST(UpdateFeed, VersionsCompareByTheirNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // "1.10" beats "1.9" because 10 > 9 as numbers, though as text it would sort lower. A missing
    // part counts as zero, a beta sorts before its release, and outer spaces are ignored. The long
    // run of nines does not fit in 64 bits, yet must still rank above 1.
    const Case cases[] = {
        {"1.5", "1.4", 1},     {"1.10", "1.9", 1},
        {"1.5", "1.5.0", 0},   {"1.5.1", "1.5", 1},
        {"2", "10", -1},       {"1.5b1", "1.5", -1},
        {"1.5b2", "1.5b1", 1}, {"", "0", 0},
        {" 1.4 ", "1.4", 0},   {"99999999999999999999999.1", "1", 1},
        {"x", "1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int got = UpdateFeed::compareVersions(c.a, c.b);
        // Only the sign of the result matters: a return of 7 becomes 1 - 0 = 1, and -7 becomes 0 -
        // 1 = -1.
        EXPECT_EQ((got > 0) - (got < 0), c.order);
        // Swapping the arguments must flip the sign, otherwise picking the newest item could
        // depend on the feed's order.
        const int back = UpdateFeed::compareVersions(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.order);
    }
}

TEST(UpdateFeed, ReadsTheItemsOfAnAppcast)
{
    UpdateFeed::Item a = item("1.4.0", "1.4");
    // Filler bytes, not a real signature: parsing carries them through unverified.
    a.signature = QByteArray(64, 'a');
    UpdateFeed::Item b = item("1.5.0", "1.5");
    b.signature = QByteArray(64, 'b');
    const auto items = UpdateFeed::parse(UpdateFeedServer::appcast({a, b}));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0], a);
    EXPECT_EQ((*items)[1], b);
    EXPECT_EQ(UpdateFeed::newest(*items), b);
    EXPECT_FALSE(UpdateFeed::newest({}));
}

TEST(UpdateFeed, KeepsUnsignedItemsAndRefusesWhatIsNoFeed)
{
    const QByteArray ns = UpdateFeed::namespaceURI.toUtf8();
    struct Case {
        const char* name;
        QByteArray xml;
        // No value means the document is refused as a feed; 0 means a readable feed in which no
        // item was usable.
        std::optional<size_t> items;
    };
    const Case cases[] = {
        {"html", "<html><body>502</body></html>", std::nullopt},
        {"broken", "<rss version=\"2.0\"><channel><item>", std::nullopt},
        {"empty", "", std::nullopt},
        {"no items", "<rss version=\"2.0\"><channel/></rss>", 0},
        {"no version",
         "<rss xmlns:quor=\"" + ns + "\"><channel><item><enclosure url=\"https://a/b\"/></item></channel></rss>", 0},
        {"no enclosure",
         "<rss xmlns:quor=\"" + ns + "\"><channel><item><quor:version>2</quor:version></item></channel></rss>", 0},
        {"version of another namespace",
         "<rss xmlns:x=\"urn:x\"><channel><item><x:version>2</x:version><enclosure "
         "url=\"https://a/b\"/></item></channel></rss>",
         0},
        {"unsigned",
         "<rss xmlns:quor=\"" + ns +
             "\"><channel><item><quor:version>2</quor:version><enclosure url=\"https://a/b\"/></item></channel></rss>",
         1},
        {"bad base64",
         "<rss xmlns:quor=\"" + ns +
             "\"><channel><item><quor:version>2</quor:version><enclosure url=\"https://a/b\" "
             "quor:edSignature=\"@@@\"/></item></channel></rss>",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = UpdateFeed::parse(c.xml);
        // Comparing presence first makes the later dereference of the expected count valid, since
        // both hold a value once the refused cases are skipped.
        ASSERT_EQ(items.has_value(), c.items.has_value());
        if (!items)
            continue;
        ASSERT_EQ(items->size(), *c.items);
        for (const UpdateFeed::Item& i : *items) {
            // Undecodable base64 ends up as an empty signature, just like none at all, and verify
            // refuses an empty one.
            EXPECT_TRUE(i.signature.isEmpty());
            EXPECT_EQ(i.displayVersion, i.version) << "the version stands in for a missing display version";
        }
    }
}

TEST(UpdateFeed, OnlyTheSignedFieldsWithTheRightKeyVerify)
{
    QTemporaryDir dir, otherDir;
    const UpdateFeedServer::Signer signer(dir.path());
    const UpdateFeedServer::Signer other(otherDir.path());
    const UpdateFeed::Item good = signer.signedItem(item("1.5.0", "1.5"));
    ASSERT_EQ(signer.publicKey().size(), 32);
    ASSERT_EQ(good.signature.size(), 64);
    EXPECT_TRUE(UpdateFeed::verify(UpdateFeed::signedMessage(good), good.signature, signer.publicKey()));

    struct Case {
        const char* name;
        void (*change)(UpdateFeed::Item&);
    };
    // The first four cases alter a signed field and keep the old signature; the last three keep
    // the fields and damage the signature. The flipped bit leaves its length at 64, so length
    // alone cannot expose it.
    const Case cases[] = {
        {"version", [](UpdateFeed::Item& i) { i.version = "9.9"; }},
        {"display version", [](UpdateFeed::Item& i) { i.displayVersion = "9.9"; }},
        {"download page", [](UpdateFeed::Item& i) { i.link = "https://example.invalid/"; }},
        {"enclosure", [](UpdateFeed::Item& i) { i.enclosureURL = "https://example.invalid/x.tar.gz"; }},
        {"signature cut", [](UpdateFeed::Item& i) { i.signature.chop(1); }},
        {"signature flipped", [](UpdateFeed::Item& i) { i.signature[5] = char(i.signature[5] ^ 1); }},
        {"no signature", [](UpdateFeed::Item& i) { i.signature.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFeed::Item changed = good;
        c.change(changed);
        EXPECT_FALSE(UpdateFeed::verify(UpdateFeed::signedMessage(changed), changed.signature, signer.publicKey()));
    }
    EXPECT_FALSE(UpdateFeed::verify(UpdateFeed::signedMessage(good), good.signature, other.publicKey()));
    // A key of 31 bytes, one short, must give false.
    EXPECT_FALSE(UpdateFeed::verify(UpdateFeed::signedMessage(good), good.signature, QByteArray(31, 'k')));
}

TEST(UpdateFeed, AKeyIsBase64OfThirtyTwoBytes)
{
    const QByteArray raw(32, '\x07');
    EXPECT_EQ(UpdateFeed::decodePublicKey(QString::fromLatin1(raw.toBase64())), raw);
    EXPECT_EQ(UpdateFeed::decodePublicKey(QStringLiteral(" ") + QString::fromLatin1(raw.toBase64()) + "\n"), raw);
    // Valid base64, but it decodes to 31 bytes, so the decoded length has to be checked too.
    EXPECT_FALSE(UpdateFeed::decodePublicKey(QString::fromLatin1(QByteArray(31, 'x').toBase64())));
    EXPECT_FALSE(UpdateFeed::decodePublicKey(QStringLiteral("not base64!")));
    EXPECT_FALSE(UpdateFeed::decodePublicKey(QString()));
}
