#include "core/shell/CommandRedactor.h"

#include "core/shell/Graphemes.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace CommandRedactor {

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement; // "\\1" stands for the first group
};

QRegularExpression compile(const QString& pattern)
{
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    Q_ASSERT_X(re.isValid(), "CommandRedactor", qPrintable(re.errorString()));
    re.optimize();
    return re;
}

const std::vector<Rule>& rules()
{
    static const std::vector<Rule> table = [] {
        const QString secretOptions = QStringLiteral(
            "password|passwd|pass|pw|passphrase|token|auth-token|access-token|refresh-token|api-key|apikey|"
            "api-token|secret|client-secret|secret-key|access-key|key|license-key|license|licence|private-key|"
            "auth|bearer|otp|cookie|session");
        const QString secretWords =
            QStringLiteral("pass|pwd|secret|token|key|licen[cs]e|auth|credential|cookie|session|otp|bearer|cred");
        const QString masked = QStringLiteral("\\1") + mask;
        return std::vector<Rule>{
            // password in a URL's user information
            {compile(QStringLiteral(R"re((?i)\b([a-z][a-z0-9+.-]*://[^/\s:@]+):[^@\s/]+@)re")),
             QStringLiteral("\\1:") + mask + u'@'},
            // Authorization header, after an optional scheme word
            {compile(QStringLiteral(R"re((?i)(authorization\s*:\s*(?:bearer|basic|token|digest)?\s*)[^\s"']+)re")),
             masked},
            {compile(QStringLiteral(R"re((?i)\b(bearer\s+)[A-Za-z0-9._~+/=-]{6,})re")), masked},
            // --password=..., -token "..."
            {compile(QStringLiteral(R"re((?i)((?:^|\s)--?(?:)re") + secretOptions +
                     QStringLiteral(R"re()(?:\s+|=))("[^"]*"|'[^']*'|[^\s;|&]+))re")),
             masked},
            // NAME=VALUE with a secret-sounding name: environment, query strings, config arguments
            {compile(QStringLiteral(R"re((?i)((?:^|[\s?&;,{("'])[A-Za-z0-9_.-]*(?:)re") + secretWords +
                     QStringLiteral(R"re()[A-Za-z0-9_.-]*=)("[^"]*"|'[^']*'|[^\s&;|"']+))re")),
             masked},
            // "password": "..." in a JSON body
            {compile(QStringLiteral(R"re((?i)("[^"]*(?:)re") + secretWords +
                     QStringLiteral(R"re()[^"]*"\s*:\s*)"[^"]*")re")),
             QStringLiteral("\\1\"") + mask + u'"'},
            // -U user%password
            {compile(QStringLiteral(R"re(((?:^|\s)-U\s+[^\s%]+%)\S+)re")), masked},
            {compile(QStringLiteral(R"re((?i)\b(pass:)\S+)re")), masked},
            // echo secret | sudo -S ..., | docker login --password-stdin, | passwd
            {compile(QStringLiteral(R"re((?i)\b((?:echo|printf)\s+(?:-[a-z]+\s+)?)("[^"]*"|'[^']*'|\S+))re"
                                    R"re((?=\s*\|\s*(?:\S+\s+)*(?:sudo\s+-\S*S|.*--password-stdin|.*passwd)))re")),
             masked},
            // well-known access-token shapes
            {compile(QStringLiteral(R"re(\b(?:gh[pousr]_[A-Za-z0-9]{16,})re"
                                    R"re(|github_pat_[A-Za-z0-9_]{16,})re"
                                    R"re(|xai-[A-Za-z0-9]{16,})re"
                                    R"re(|sk-[A-Za-z0-9_-]{16,})re"
                                    R"re(|AKIA[A-Z0-9]{16})re"
                                    R"re(|xox[abprs]-[A-Za-z0-9-]{10,})re"
                                    R"re(|glpat-[A-Za-z0-9_-]{16,})re"
                                    R"re(|eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}))re")),
             mask},
        };
    }();
    return table;
}

const QSet<QString>& wrappers()
{
    static const QSet<QString> names{
        QStringLiteral("sudo"), QStringLiteral("env"),   QStringLiteral("exec"), QStringLiteral("command"),
        QStringLiteral("time"), QStringLiteral("nohup"), QStringLiteral("nice"), QStringLiteral("doas"),
    };
    return names;
}

// Programs that take the password as the word after a lone "-p".
const QSet<QString>& separatePasswordPrograms()
{
    static const QSet<QString> names{
        QStringLiteral("sshpass"),   QStringLiteral("mongo"),        QStringLiteral("mongosh"),
        QStringLiteral("mongodump"), QStringLiteral("mongorestore"),
    };
    return names;
}

bool isSeparator(const QString& word)
{
    return word == u"|" || word == u"&&" || word == u"||" || word == u";";
}

// The last path component, as a shell would find the program: "/usr/bin/MySQL" names "mysql".
QString programName(const QString& word)
{
    QStringView view(word);
    while (view.size() > 1 && view.endsWith(u'/'))
        view.chop(1);
    const qsizetype slash = view.lastIndexOf(u'/');
    if (slash >= 0 && view.size() > 1)
        view = view.mid(slash + 1);
    return view.toString().toLower();
}

bool isAsciiHexDigit(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

bool looksLikeOpaqueToken(const QString& core)
{
    if (Graphemes::count(core) < 24)
        return false;
    if (core.contains(u'/') || core.contains(u'.') || core.contains(u'=') || core.contains(mask))
        return false;
    bool hex = false, letter = false, number = false, upper = false, lower = false;
    for (const char32_t c : core.toUcs4()) {
        hex = hex || isAsciiHexDigit(c);
        letter = letter || QChar::isLetter(c);
        number = number || QChar::isNumber(c);
        upper = upper || QChar::isUpper(c);
        lower = lower || QChar::isLower(c);
    }
    return hex && letter && number && upper && lower;
}

QString trimmedOfQuotes(const QString& word)
{
    qsizetype begin = 0;
    qsizetype end = word.size();
    auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
    while (begin < end && isQuote(word.at(begin)))
        ++begin;
    while (end > begin && isQuote(word.at(end - 1)))
        --end;
    return word.mid(begin, end - begin);
}

} // namespace

const QSet<QString>& attachedP()
{
    static const QSet<QString> names{
        QStringLiteral("mysql"),       QStringLiteral("mysqldump"),    QStringLiteral("mysqladmin"),
        QStringLiteral("mysqlimport"), QStringLiteral("mysqlshow"),    QStringLiteral("mysqlcheck"),
        QStringLiteral("mariadb"),     QStringLiteral("mariadb-dump"), QStringLiteral("mariadb-admin"),
        QStringLiteral("sshpass"),     QStringLiteral("mongo"),        QStringLiteral("mongosh"),
        QStringLiteral("mongodump"),   QStringLiteral("mongorestore"), QStringLiteral("redis-cli"),
    };
    return names;
}

QString redact(const QString& text)
{
    QString out = Graphemes::prefix(text, maxLength);
    for (const Rule& rule : rules())
        out.replace(rule.pattern, rule.replacement);
    return redactOpaqueTokens(redactAttachedP(out));
}

QString redactAttachedP(const QString& text)
{
    QStringList words = text.split(u' ', Qt::KeepEmptyParts);
    QString program;
    bool maskNext = false;
    for (QString& word : words) {
        if (maskNext && !word.isEmpty()) {
            word = mask;
            maskNext = false;
            continue;
        }
        if (isSeparator(word)) {
            program.clear();
            continue;
        }
        if (program.isEmpty() && !word.isEmpty() && !word.startsWith(u'-') && !word.contains(u'=')) {
            const QString name = programName(word);
            if (!wrappers().contains(name))
                program = name;
            continue;
        }
        if (!attachedP().contains(program))
            continue;
        if (word.startsWith(u"-p") && !word.startsWith(u"--") && Graphemes::count(word) >= 3)
            word = QStringLiteral("-p") + mask;
        else if (word == u"-p" && separatePasswordPrograms().contains(program))
            maskNext = true;
        else if (word == u"-a" && program == u"redis-cli")
            maskNext = true;
    }
    return words.join(u' ');
}

QString redactOpaqueTokens(const QString& text)
{
    QStringList words = text.split(u' ', Qt::KeepEmptyParts);
    for (QString& word : words) {
        if (looksLikeOpaqueToken(trimmedOfQuotes(word)))
            word = mask;
    }
    return words.join(u' ');
}

} // namespace CommandRedactor
