// The certificate widget: its rows, the colours by days left, checks against a local openssl server,
// refused domains, hiding the drawer, and the picture.
#include "ui/network/CertExpiryWidget.h"

#include "../theme/Screenshot.h"
#include "NetworkUiSupport.h"
#include "support/AllWidgetKinds.h"
#include "support/TlsPeer.h"

using Cert = NetworkUi::Shown<CertExpiryWidget>;

namespace {

// The band from 14 to 29 days is compared with this literal colour, while the other two bands are
// compared with the theme's okColor and alertColor.
const QColor yellow(245, 217, 10);

} // namespace

TEST(CertExpiryWidget, IsTheViewOfItsKind)
{
    const auto view = DrawerViews::view(WidgetKind(u"cert"), NetworkUi::theme());
    EXPECT_TRUE(qobject_cast<CertExpiryWidget*>(view.get()));
}

TEST(CertExpiryWidget, RowsAreTheListWithoutRepeatsCheckingFirst)
{
    // Commas and spaces both separate entries, so this splits into alpha, beta, alpha; the repeat
    // is dropped and the first alpha keeps its place. The frame is inactive, so no check can
    // replace the waiting state read below.
    Cert cert({{"domains", "alpha, beta alpha"}}, false);
    EXPECT_EQ(cert.widget->domains(), (QStringList{"alpha", "beta"}));
    for (const QString d : {"alpha", "beta"}) {
        EXPECT_EQ(cert.widget->status(d), QStringLiteral("checking…"));
        // The tolerance is needed because QColor stores alpha as an integer, and 0.5 does not come
        // back exactly.
        EXPECT_NEAR(cert.widget->statusColor(d).alphaF(), 0.5, 0.01);
    }
}

TEST(CertExpiryWidget, ColoursByDaysLeft)
{
    Cert cert({{"domains", "a"}}, false);
    const CyberTheme& t = cert.widget->theme();
    struct Case {
        std::optional<qint64> days;
        QString text;
        QColor colour;
    };
    // The values sit on both sides of each limit: 30 is still ok, 29 and 14 are yellow, 13 is
    // alert. An expired certificate keeps its negative count, and an empty optional, a check
    // without a result, reads ERROR.
    for (const Case& c : {Case{30, "30 DAYS", t.okColor()}, Case{29, "29 DAYS", yellow}, Case{14, "14 DAYS", yellow},
                          Case{13, "13 DAYS", t.alertColor()}, Case{0, "0 DAYS", t.alertColor()},
                          Case{-5, "-5 DAYS", t.alertColor()}, Case{std::nullopt, "ERROR", t.alertColor()}}) {
        cert.widget->store(QStringLiteral("a"), c.days);
        EXPECT_EQ(cert.widget->status(QStringLiteral("a")), c.text);
        EXPECT_EQ(cert.widget->statusColor(QStringLiteral("a")), c.colour) << c.text.toStdString();
    }
}

TEST(CertExpiryWidget, ChecksEachDomainInTurnAgainstTheServer)
{
    TlsPeer peer(20);
    Cert cert(new CertExpiryWidget(NetworkUi::theme(), nullptr, peer.port()),
              {{"domains", "127.0.0.1, -x, host:8443, user@host"}}, true);
    QStringList order;
    QObject::connect(cert.widget, &CertExpiryWidget::checked, [&order](const QString& d) { order << d; });
    // A failed check leaves an entry in days() too, so a size of 4 means that each domain had its
    // turn, not that each succeeded.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return cert.widget->days().size() == 4; }, 60000));
    EXPECT_EQ(order, (QStringList{"127.0.0.1", "-x", "host:8443", "user@host"}));
    // Part of the last day has already passed when the check runs and only whole days count, so 20
    // gives 19.
    EXPECT_EQ(cert.widget->status("127.0.0.1"), QStringLiteral("19 DAYS"));
    EXPECT_EQ(cert.widget->statusColor("127.0.0.1"), yellow);
    for (const QString d : {"-x", "host:8443", "user@host"})
        EXPECT_EQ(cert.widget->status(d), QStringLiteral("ERROR"));
}

// "domain:port", which the settings form takes, is checked on that port, not on 443.
TEST(CertExpiryWidget, ADomainWithAPortIsCheckedOnIt)
{
    TlsPeer peer(40);
    const QString entry = QStringLiteral("127.0.0.1:") + QString::number(peer.port());
    // No port is passed to the widget here, so the entry's own port is the one way to reach the
    // server. The whole entry, port included, is the key for status().
    Cert cert(new CertExpiryWidget(NetworkUi::theme()), {{"domains", entry}}, true);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return cert.widget->days().size() == 1; }, 60000));
    EXPECT_EQ(cert.widget->status(entry), QStringLiteral("39 DAYS"));
}

TEST(CertExpiryWidget, HiddenDrawerChecksNothingAndShowingChecksAtOnce)
{
    TlsPeer peer(40);
    Cert cert(new CertExpiryWidget(NetworkUi::theme(), nullptr, peer.port()), {{"domains", "127.0.0.1"}}, false);
    // Running the event loop gives a wrongly started check the chance to show itself before days()
    // is read.
    TestLoop::flush();
    EXPECT_TRUE(cert.widget->days().isEmpty());
    cert.setActive(true);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !cert.widget->days().isEmpty(); }, 60000));
    EXPECT_EQ(cert.widget->status("127.0.0.1"), QStringLiteral("39 DAYS"));
    EXPECT_EQ(cert.widget->statusColor("127.0.0.1"), cert.widget->theme().okColor());

    // A domain added to the list is checked at once.
    cert.set("domains", "127.0.0.1 -y");
    EXPECT_EQ(cert.widget->status("-y"), QStringLiteral("checking…"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return cert.widget->days().contains("-y"); }, 60000));
}

TEST(CertExpiryWidget, Picture)
{
    // One row for each look: 74 is ok, 21 yellow, 9 and -5 alert, -bad an error, and
    // waiting.example gets no stored value, so it stays at checking.
    Cert cert({{"domains", "quorterm.dev, api.example.net, old.example.org, mail.example.com, -bad, waiting.example"}},
              false, QSize(340, 200));
    cert.widget->store("quorterm.dev", 74);
    cert.widget->store("api.example.net", 21);
    cert.widget->store("old.example.org", -5);
    cert.widget->store("mail.example.com", 9);
    cert.widget->store("-bad", std::nullopt);
    TestLoop::flush();
    Screenshot::expectMatches(cert.frame->grab().toImage(), QStringLiteral("cert-expiry"),
                              QStringLiteral("ui-network"));
}
