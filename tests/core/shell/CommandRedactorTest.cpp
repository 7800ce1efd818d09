#include "core/shell/CommandRedactor.h"

#include "ShellPrinters.h"
#include "core/base/Graphemes.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// "••••" written as "#" in the expectations, so the rows stay readable.
QString masked(const char* text)
{
    return QString::fromUtf8(text).replace(u'#', CommandRedactor::mask);
}

struct Case {
    const char* name;
    const char* input;
    const char* expected; // "#" stands for the mask; nullptr: unchanged
};

void check(const std::vector<Case>& cases, QString (*step)(const QString&))
{
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QString input = QString::fromUtf8(row.input);
        EXPECT_EQ(step(input), row.expected ? masked(row.expected) : input);
    }
}

} // namespace

TEST(CommandRedactor, PatternRulesMaskTheirSecretAndNothingElse)
{
    check(
        {
            // 1 URL user information
            {"URL password", "git clone https://alice:hunter2@github.com/x.git",
             "git clone https://alice:#@github.com/x.git"},
            {"URL without password", "git clone https://alice@github.com/x.git", nullptr},
            // 2 Authorization header
            {"bearer header", "curl -H \"Authorization: Bearer abc123xyz\" https://api.example.com",
             "curl -H \"Authorization: Bearer #\" https://api.example.com"},
            {"basic header", "curl -H 'authorization:Basic dXNlcjpwYXNz' x", "curl -H 'authorization:Basic #' x"},
            {"other header", "curl -H \"Accept: application/json\" https://api.example.com", nullptr},
            // 3 bearer token
            {"bearer token", "grpcurl -H \"bearer tok3n.value\" host", "grpcurl -H \"bearer #\" host"},
            {"bearer token too short", "grpcurl -H \"bearer abc12\" host", nullptr},
            // 4 secret options
            {"option and blank", "login --password hunter2", "login --password #"},
            {"option and equals", "login --password=hunter2 -v", "login --password=# -v"},
            {"quoted value with blanks", "cli -token \"a b c\" run", "cli -token # run"},
            {"single-quoted value", "cli --api-key 'k y' run", "cli --api-key # run"},
            {"bare value ends at ;", "tool --secret s3cr3t;ls", "tool --secret #;ls"},
            {"other option", "ls --color=auto", nullptr},
            {"name only starts with a secret word", "ssh --passwordless host", nullptr},
            // 5 secret-named assignments
            {"environment assignment", "GITHUB_TOKEN=abc123 make", "GITHUB_TOKEN=# make"},
            {"mixed-case assignment", "export Db_Secret=xyz", "export Db_Secret=#"},
            {"query parameter", "curl \"https://x.io/?api_key=abc&q=1\"", "curl \"https://x.io/?api_key=#&q=1\""},
            {"after &", "curl 'https://x.io/?q=1&apikey=abc'", "curl 'https://x.io/?q=1&apikey=#'"},
            {"search path", "PATH=/usr/local/bin:/usr/bin make", nullptr},
            {"name glued to a word", "echo a=token=x", nullptr},
            // 6 JSON members
            {"JSON password", "curl -d '{\"user\":\"bob\",\"password\":\"hunter2\"}'",
             "curl -d '{\"user\":\"bob\",\"password\":\"#\"}'"},
            {"JSON with blanks", "x '{\"apiKey\" : \"a b\"}'", "x '{\"apiKey\" : \"#\"}'"},
            {"JSON user", "curl -d '{\"user\":\"bob\"}'", nullptr},
            // 7 -U user%password
            {"user and password", "smbclient //srv/share -U alice%hunter2", "smbclient //srv/share -U alice%#"},
            {"user only", "smbclient //srv/share -U alice", nullptr},
            {"lower-case -u", "smbclient //srv/share -u alice%hunter2", nullptr},
            // 8 pass: argument
            {"pass: argument", "openssl rsa -passin pass:hunter2 -in k.pem", "openssl rsa -passin pass:# -in k.pem"},
            {"pass: inside a word", "echo bypass:x", nullptr},
            // 9 echoed into a password reader
            {"into sudo -S", "echo hunter2 | sudo -S apt update", "echo # | sudo -S apt update"},
            {"into sudo -kS", "printf hunter2 | sudo -kS true", "printf # | sudo -kS true"},
            {"with echo option", "echo -n \"s e\" | docker login -u me --password-stdin",
             "echo -n # | docker login -u me --password-stdin"},
            {"into passwd", "echo secret | passwd --stdin bob", "echo # | passwd --stdin bob"},
            {"into a search tool", "echo hunter2 | grep hunter", nullptr},
            {"no pipe", "echo hunter2 sudo -S", nullptr},
        },
        CommandRedactor::redact);
}

TEST(CommandRedactor, KnownTokenShapesAreMaskedWhole)
{
    check(
        {
            {"GitHub token", "git push https://ghp_abcdefghijklmnop1234@github.com", "git push https://#@github.com"},
            {"GitHub token, bare", "gh auth login ghs_ABCDEFGHIJKLMNOP", "gh auth login #"},
            {"GitHub token too short", "x ghp_abcdefghijklmno", nullptr},
            {"GitHub fine-grained", "x github_pat_11ABC_defghijklmnop", "x #"},
            {"xAI key", "x xai-abcdefghij0123456789", "x #"},
            {"xAI key too short", "x xai-abcdefghij01234", nullptr},
            {"secret key", "x sk-proj_abc-def-ghij0123", "x #"},
            {"AWS key id", "x AKIAIOSFODNN7EXAMPLE", "x #"},
            {"AWS key id in lower case", "x akiaiosfodnn7example", nullptr},
            {"Slack token", "x xoxb-1234-abcde", "x #"},
            {"Slack token too short", "x xoxb-1234", nullptr},
            {"GitLab token", "x glpat-abcdefghij_0123456", "x #"},
            {"JSON Web Token", "x eyJhbGciOiJI.eyJzdWIiOiIx.SflKxwRJ_adQ", "x #"},
            {"two segments are no JWT", "x eyJhbGciOiJI.eyJzdWIiOiIx", nullptr},
            {"shape inside a word", "x myghp_abcdefghijklmnop1234", nullptr},
        },
        CommandRedactor::redact);
}

TEST(CommandRedactor, StepsRunInOrder)
{
    // Pattern rules before the word steps: the option rule masks "abc" first, then the pending "-p" of
    // sshpass masks the next word. The other way round, "abc" would stay visible.
    EXPECT_EQ(CommandRedactor::redact(QStringLiteral("sshpass -p --token abc")), masked("sshpass -p # #"));
    // The attached-password step before the opaque-token step, so the option stays readable.
    EXPECT_EQ(CommandRedactor::redact(QStringLiteral("mysql -pAbCdEf0123456789AbCdEf0123")), masked("mysql -p#"));
    // Each pattern rule works on the output of the one before: the JSON rule masks the member first, then
    // the echo rule masks the whole quoted argument.
    EXPECT_EQ(CommandRedactor::redact(QStringLiteral("echo '{\"key\":\"v\"}' | docker login --password-stdin")),
              masked("echo # | docker login --password-stdin"));
}

TEST(CommandRedactor, AttachedPasswords)
{
    check(
        {
            {"glued -p", "mysql -u root -phunter2 db", "mysql -u root -p# db"},
            {"after other options", "mysqldump --single-transaction -h db -psecret x",
             "mysqldump --single-transaction -h db -p# x"},
            {"lone -p does not mask the next word", "mysql -p db", nullptr},
            {"after sudo", "sudo mysql -phunter2", "sudo mysql -p#"},
            {"after an assignment", "MYSQL_HOST=db mysql -phunter2", "MYSQL_HOST=db mysql -p#"},
            {"full path in any case", "/usr/local/bin/MySQL -phunter2", "/usr/local/bin/MySQL -p#"},
            {"double dash is not -p", "mysql --protocol=tcp", nullptr},
            {"sshpass separate -p keeps both blanks", "sshpass -p  hunter2 ssh host", "sshpass -p  # ssh host"},
            {"mongosh separate -p", "mongosh -u admin -p hunter2", "mongosh -u admin -p #"},
            {"redis-cli -a", "redis-cli -a hunter2 ping", "redis-cli -a # ping"},
            {"redis-cli port stays", "redis-cli -p 6380 ping", nullptr},
            {"redis-cli glued -p", "redis-cli -p6380 ping", "redis-cli -p# ping"},
            {"other program", "ssh -p2222 host", nullptr},
            {"after a lone ;", "cd /srv ; mysql -phunter2", "cd /srv ; mysql -p#"},
            {"after &&", "make && mysql -phunter2", "make && mysql -p#"},
            {"after |", "cat x | redis-cli -a hunter2", "cat x | redis-cli -a #"},
            {"; glued to a word ends the program too", "cd /srv; mysql -phunter2", "cd /srv; mysql -p#"},
            {"tabs separate words too", "mysql\t-phunter2", "mysql\t-p#"},
            {"empty text", "", nullptr},
        },
        CommandRedactor::redactAttachedP);
}

TEST(CommandRedactor, AttachedPasswordProgramsAreFixed)
{
    EXPECT_EQ(CommandRedactor::attachedP().size(), 15);
    for (const char* name : {"mysql", "mariadb-admin", "sshpass", "mongorestore", "redis-cli"})
        EXPECT_TRUE(CommandRedactor::attachedP().contains(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(CommandRedactor::attachedP().contains(QStringLiteral("psql")));
}

TEST(CommandRedactor, OpaqueTokens)
{
    check(
        {
            {"24 mixed characters", "run AbCdEf0123456789AbCdEf01", "run #"},
            {"quoted, quotes masked too", "run \"AbCdEf0123456789AbCdEf01\" now", "run # now"},
            {"single-quoted", "run 'AbCdEf0123456789AbCdEf01'", "run #"},
            {"23 characters", "run AbCdEf0123456789AbCdE", nullptr},
            {"lower-case hexadecimal hash", "git show 3f786850e387550fdab836ed7e6dc881de23001b", nullptr},
            {"no digit", "run AbCdEfGhIjKlMnOpQrStUvWx", nullptr},
            {"path", "cat /home/MyUser/Projects/Build0123456789", nullptr},
            {"host name", "ping Build0123456789.Example.com", nullptr},
            {"assignment", "X=AbCdEf0123456789AbCdEf01", nullptr},
            {"already masked", "-p\u2022\u2022\u2022\u2022AbCdEf0123456789AbCdEf01", nullptr},
        },
        CommandRedactor::redactOpaqueTokens);
}

TEST(CommandRedactor, CutsToTheFirst4096Characters)
{
    const QString longLine = QStringLiteral("echo ") + QString(4995, u'a');
    const QString out = CommandRedactor::redact(longLine);
    EXPECT_EQ(out, longLine.left(4096));

    // Characters, not UTF-16 units: each emoji with a skin tone is one.
    QString emoji;
    for (int i = 0; i < 5000; ++i)
        emoji += QStringLiteral("\U0001F44D\U0001F3FD");
    EXPECT_EQ(Graphemes::count(CommandRedactor::redact(emoji)), 4096);
}

TEST(CommandRedactor, SecretsBeyondTheCutAreDroppedNotShown)
{
    const QString line = QString(4090, u'x') + QStringLiteral(" --password hunter2");
    EXPECT_FALSE(CommandRedactor::redact(line).contains(QStringLiteral("hunter2")));
}

TEST(CommandRedactor, LongPipelinesAreStillMasked)
{
    // Hundreds of echo-and-pipe pairs drive the echo rule's look-ahead hard; every value must still go.
    QString line;
    QString expected;
    for (int i = 0; i < 400; ++i) {
        line += QStringLiteral("echo a | ");
        expected += masked("echo # | ");
    }
    line += QStringLiteral("sudo -S true");
    expected += QStringLiteral("sudo -S true");
    EXPECT_EQ(CommandRedactor::redact(line), expected);
}

// Shell words, not blank-separated pieces: a separator glued to a word still ends the command, and a
// quoted value is one word however many blanks it holds.
TEST(CommandRedactor, SecretsGluedToSeparatorsOrQuotedAreMaskedWhole)
{
    check(
        {
            {"after ; glued", "cd /x; mysql -psecret", "cd /x; mysql -p#"},
            {"in a subshell", "(mysql -psecret)", "(mysql -p#)"},
            {"after && glued", "a&&mysql -psecret", "a&&mysql -p#"},
            {"after a spaced &&", "a && mysql -psecret", "a && mysql -p#"},
            {"in a command substitution", "x=$(mysql -psecret -e 'select 1')", "x=$(mysql -p# -e 'select 1')"},
            {"in backquotes", "x=`mysql -psecret`", "x=`mysql -p#`"},
            {"after if", "if mysql -psecret; then echo ok; fi", "if mysql -p#; then echo ok; fi"},
            {"single-quoted with a blank", "mysql -p'my secret' db", "mysql -p# db"},
            {"double-quoted with a blank", "mysql -p\"my secret\" db", "mysql -p# db"},
            {"separate quoted value", "sshpass -p 'my secret' ssh h", "sshpass -p # ssh h"},
            {"a quoted ; is no separator", "echo 'a; mysql -pX'", nullptr},
            {"curl -u", "curl -u bob:hunter2 https://x", "curl -u bob:# https://x"},
            {"curl --user=", "curl --user=bob:hunter2 x", "curl --user=bob:# x"},
            {"curl glued -u, quoted", "curl -u'bob:my pw' x", "curl -u'bob:#' x"},
            {"curl -u quoted pair", "curl -u 'bob:my pw' x", "curl -u 'bob:#' x"},
            {"curl -u without a password", "curl -u bob x", nullptr},
            {"curl after a pipe", "cat f|curl -u bob:pw -d @- x", "cat f|curl -u bob:# -d @- x"},
            {"docker -u is no password", "docker run -u 1000:1000 img", nullptr},
            {"docker login -p", "docker login -u me -p hunter2 reg.io", "docker login -u me -p # reg.io"},
            {"docker login glued -p", "docker login -phunter2 reg.io", "docker login -p# reg.io"},
            {"docker login --password", "sudo docker login --password hunter2", "sudo docker login --password #"},
            {"docker run -p is a port", "docker run -p 8080:80 img", nullptr},
        },
        CommandRedactor::redactAttachedP);
}

TEST(CommandRedactor, GapsAreClosedThroughTheWholeRedaction)
{
    check(
        {
            {"API key header", "curl -H 'X-API-Key: abc123' https://x", "curl -H 'X-API-Key: #' https://x"},
            {"auth token header", "curl -H \"X-Auth-Token:  abc\" x", "curl -H \"X-Auth-Token:  #\" x"},
            {"private token header", "curl --header \"PRIVATE-TOKEN: glp\" x", "curl --header \"PRIVATE-TOKEN: #\" x"},
            {"cookie header", "curl -H 'Cookie: sid=abc' x", "curl -H 'Cookie: #' x"},
            {"authorization keeps its scheme", "curl -H 'Authorization: Bearer abcdefgh' x",
             "curl -H 'Authorization: Bearer #' x"},
            {"proxy authorization", "curl -H 'Proxy-Authorization: Basic dXNlcg==' x",
             "curl -H 'Proxy-Authorization: Basic #' x"},
            {"other header", "curl -H 'Accept: text/plain' x", nullptr},
            {"host and port", "ssh token-host:22", nullptr},
            {"URL user named like a header", "git clone https://oauth2:abc@h/x", "git clone https://oauth2:#@h/x"},
            {"token after a glued ;", "cd /srv;AbCdEf0123456789AbCdEf01", "cd /srv;#"},
            {"curl -u", "curl -u bob:hunter2 x", "curl -u bob:# x"},
            {"docker login -p", "docker login -p hunter2 r", "docker login -p # r"},
            {"quoted mysql password", "cd /x; mysql -p'my secret'", "cd /x; mysql -p#"},
        },
        CommandRedactor::redact);
}

// Lines of the full length built to make pattern matching backtrack; each must still be masked
// right (a pattern engine that gives up on a line would leave its secrets in view).
TEST(CommandRedactor, AdversarialLinesOfTheFullLengthAreMaskedRight)
{
    auto repeat = [](const QString& unit, qsizetype room) {
        QString s;
        while (s.size() + unit.size() <= room)
            s += unit;
        return s;
    };
    const QString tail = QStringLiteral("echo hunter2 | sudo -S true");
    struct Case {
        const char* name;
        QString line;
        QString absent;
    };
    const Case cases[] = {
        {"echo pipeline then sudo", repeat(QStringLiteral("echo a | "), 4000) + tail, QStringLiteral("hunter2")},
        {"dotted word then URL", repeat(QStringLiteral("a."), 4000) + QStringLiteral(" x://u:pw12@h"),
         QStringLiteral("pw12")},
        {"secret words then assignment", repeat(QStringLiteral("pass"), 4000) + QStringLiteral(" key=v4lue"),
         QStringLiteral("v4lue")},
        {"JSON names then member",
         repeat(QStringLiteral("\"tokentoken "), 4000) + QStringLiteral("\"token\":\"v4lue\""),
         QStringLiteral("v4lue")},
        {"dashed word then header", repeat(QStringLiteral("token-"), 4000) + QStringLiteral(" X-Api-Key: v4lue"),
         QStringLiteral("v4lue")},
        {"JWT-like runs then token",
         repeat(QStringLiteral("eyJabcdefgh-"), 4000) + QStringLiteral(" ghp_abcdefghijklmnop1234"),
         QStringLiteral("ghp_")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(Graphemes::count(c.line), CommandRedactor::maxLength);
        const QString out = CommandRedactor::redact(c.line);
        EXPECT_FALSE(out.contains(c.absent));
        EXPECT_TRUE(out.contains(CommandRedactor::mask));
    }
}
