#include "core/network/SafeHost.h"

#include <gtest/gtest.h>

TEST(SafeHost, AcceptsOnlyPlainHostTexts)
{
    struct Case {
        const char* name;
        QString host;
        bool safe;
    };
    const std::vector<Case> cases{
        {"plain name", "web01", true},
        {"qualified name", "web-01.example.com", true},
        {"user, host and port", "deploy@web_01.example.com:2222", true},
        {"IPv4", "192.168.1.10", true},
        {"IPv6 without brackets", "fe80::1", true},
        {"non-Latin letters", QStringLiteral("サーバー.例え"), true},
        {"other script's digits", QStringLiteral("host\u0661\u0662"), true},
        {"decomposed accent", QStringLiteral("cafe\u0301"), true},
        {"253 letters", QString(253, u'a'), true},
        {"253 decomposed letters", QStringLiteral("e\u0301").repeated(253), true},
        {"empty", "", false},
        {"option", "-oProxyCommand=x", false},
        {"dash alone", "-", false},
        {"254 letters", QString(254, u'a'), false},
        {"254 decomposed letters", QStringLiteral("e\u0301").repeated(254), false},
        {"zone index", "fe80::1%en0", false},
        {"brackets", "[::1]", false},
        {"blank", "web 1", false},
        {"slash", "web/1", false},
        {"equals", "a=b", false},
        {"quote", "web'1", false},
        {"semicolon", "web;rm", false},
        {"dollar", "$HOST", false},
        {"tab", "web\t1", false},
        {"line feed", "web\n1", false},
        {"NUL", QString("web") + QChar(0) + "1", false},
        {"emoji", QStringLiteral("web\U0001F600"), false},
        {"lone combining mark", QStringLiteral("\u0301web"), false},
        {"dot with combining mark", QStringLiteral("web.\u0301x"), false},
        {"zero-width space", QStringLiteral("web\u200Bx"), false},
        {"right-to-left override", QStringLiteral("web\u202Eexe"), false},
        {"full-width slash", QStringLiteral("web\uFF0Fx"), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isSafeHost(row.host), row.safe);
    }
}
