#include "core/shell/CommandRedactor.h"

#include "core/base/Graphemes.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <vector>

namespace CommandRedactor {

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement;                  // "\\1" stands for the first group
    QString (*step)(const QString&) = {}; // in place of the pattern, where a pattern would backtrack
};

QRegularExpression compile(const QString& pattern)
{
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    Q_ASSERT_X(re.isValid(), "CommandRedactor", qPrintable(re.errorString()));
    re.optimize();
    return re;
}

bool isSchemeChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'.' ||
           c == u'-';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// The password in a URL's user information: scheme "://" user ":" password "@". Found from each "://"
// rather than by a pattern that tries every word boundary, which costs a pass over the rest of a word
// per boundary on a long dotted or dashed word.
QString maskUrlPasswords(const QString& text)
{
    // After "://": a user (no "/", ":", "@" or blank), ":", a password (no "@", "/" or blank), "@".
    // Read by hand: a pattern match per "://" would check the whole line's encoding each time.
    auto userInfoEnd = [&text](qsizetype at) -> qsizetype {
        const qsizetype n = text.size();
        qsizetype user = at + 3;
        while (user < n && !text.at(user).isSpace() && text.at(user) != u'/' && text.at(user) != u':' &&
               text.at(user) != u'@')
            ++user;
        if (user == at + 3 || user >= n || text.at(user) != u':')
            return -1;
        qsizetype pass = user + 1;
        while (pass < n && !text.at(pass).isSpace() && text.at(pass) != u'/' && text.at(pass) != u'@')
            ++pass;
        if (pass == user + 1 || pass >= n || text.at(pass) != u'@')
            return -1;
        return pass + 1;
    };
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(u"://"); at >= 0; at = text.indexOf(u"://", at + 1)) {
        if (at < copied)
            continue;
        qsizetype runStart = at;
        while (runStart > copied && isSchemeChar(text.at(runStart - 1)))
            --runStart;
        // The scheme starts at the first ASCII letter at a word boundary, as `\b[a-z]` finds it.
        qsizetype scheme = -1;
        for (qsizetype i = runStart; i < at && scheme < 0; ++i) {
            const QChar c = text.at(i);
            if (((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) && (i == 0 || !isWordChar(text.at(i - 1))))
                scheme = i;
        }
        if (scheme < 0)
            continue;
        const qsizetype end = userInfoEnd(at);
        if (end < 0)
            continue;
        const qsizetype colon = text.indexOf(u':', at + 3);
        out += QStringView(text).mid(copied, colon + 1 - copied);
        out += mask;
        out += u'@';
        copied = end;
        at = copied - 1;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

// The value echoed into a password reader: `echo`/`printf`, optional dash options, then a quoted or
// bare value followed by a pipe, when a later word names `sudo -…S`, "--password-stdin" or "passwd".
// Matching that with one pattern backtracks over every word after the pipe for every echo, which
// a long pipeline turns into seconds; here each echo looks its value up once and compares its pipe
// with where the last password reader starts.
QString maskEchoedPasswords(const QString& text)
{
    static const QRegularExpression head = compile(QStringLiteral(R"re((?i)\b(?:echo|printf)\s+)re"));
    static const QRegularExpression sudoS = compile(QStringLiteral(R"re((?i)(?<![^\s|])sudo\s+-\S*S)re"));
    // The last place each kind of reader starts: a pipe before it leads there.
    qsizetype lastReader = std::max(text.lastIndexOf(QStringLiteral("--password-stdin"), -1, Qt::CaseInsensitive),
                                    text.lastIndexOf(QStringLiteral("passwd"), -1, Qt::CaseInsensitive));
    for (auto it = sudoS.globalMatch(text); it.hasNext();)
        lastReader = std::max(lastReader, it.next().capturedStart());
    if (lastReader < 0 || !text.contains(u'|'))
        return text;
    auto blank = [&text](qsizetype i) { return i < text.size() && text.at(i).isSpace(); };
    // A value ending at `end` counts when blanks and a pipe follow and a reader comes after that pipe.
    auto pipedToReader = [&](qsizetype end) {
        while (blank(end))
            ++end;
        return end < text.size() && text.at(end) == u'|' && lastReader > end;
    };
    // After an option word ("-n ", "-e "): where the value then starts, else -1.
    auto afterOption = [&](qsizetype at) -> qsizetype {
        if (at >= text.size() || text.at(at) != u'-')
            return -1;
        qsizetype end = at + 1;
        while (end < text.size() &&
               ((text.at(end) >= u'a' && text.at(end) <= u'z') || (text.at(end) >= u'A' && text.at(end) <= u'Z')))
            ++end;
        if (end == at + 1 || !blank(end))
            return -1;
        while (blank(end))
            ++end;
        return end;
    };
    // Where the value starting at `at` ends, trying the pattern's choices in its order.
    auto valueEnd = [&](qsizetype at) -> qsizetype {
        if (at >= text.size())
            return -1;
        const QChar quote = text.at(at);
        if (quote == u'"' || quote == u'\'') {
            const qsizetype close = text.indexOf(quote, at + 1);
            if (close >= 0 && pipedToReader(close + 1))
                return close + 1;
        }
        qsizetype wordEnd = at;
        while (wordEnd < text.size() && !text.at(wordEnd).isSpace())
            ++wordEnd;
        if (wordEnd == at)
            return -1;
        if (pipedToReader(wordEnd))
            return wordEnd;
        for (qsizetype end = wordEnd - 1; end > at; --end) // longest first, as a greedy match would
            if (text.at(end) == u'|' && pipedToReader(end))
                return end;
        return -1;
    };

    QString out;
    qsizetype copied = 0;
    for (auto it = head.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < copied)
            continue; // inside a value already masked
        const qsizetype afterHead = m.capturedEnd();
        for (const qsizetype at : {afterOption(afterHead), afterHead}) {
            if (at < 0)
                continue;
            if (const qsizetype end = valueEnd(at); end > at) {
                out += QStringView(text).mid(copied, at - copied);
                out += mask;
                copied = end;
                break;
            }
        }
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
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
            {{}, {}, maskUrlPasswords},
            // Authorization header, after an optional scheme word
            {compile(QStringLiteral(R"re((?i)(authorization\s*:\s*(?:bearer|basic|token|digest)?\s*)[^\s"']+)re")),
             masked},
            {compile(QStringLiteral(R"re((?i)\b(bearer\s+)[A-Za-z0-9._~+/=-]{6,})re")), masked},
            // other credential headers: "X-API-Key: …", "X-Auth-Token: …", "Cookie: …" (a header name is a
            // run of letters, digits and dashes, not part of a host, path or address; a blank after the
            // colon keeps "secret-host:22" apart)
            {compile(QStringLiteral(R"re((?i)((?<![A-Za-z0-9/.@:_-])(?=[A-Za-z0-9-]*?)re"
                                    R"re((?:api-?key|token|secret|passw(?:or)?d|cookie|session|auth(?!orization))))re"
                                    R"re([A-Za-z0-9-]*+\s*:\s+)[^\s"';|&]+)re")),
             masked},
            // --password=..., -token "..."
            {compile(QStringLiteral(R"re((?i)((?:^|\s)--?(?:)re") + secretOptions +
                     QStringLiteral(R"re()(?:\s+|=))("[^"]*"|'[^']*'|[^\s;|&]+))re")),
             masked},
            // NAME=VALUE with a secret-sounding name: environment, query strings, config arguments
            // (the name is the whole run of name characters before "=": looked for once, then taken whole,
            // so a long name without "=" costs one pass, not one per secret word in it)
            {compile(QStringLiteral(R"re((?i)((?:^|[\s?&;,{("'])(?=[A-Za-z0-9_.-]*?(?:)re") + secretWords +
                     QStringLiteral(R"re())[A-Za-z0-9_.-]*+=)("[^"]*"|'[^']*'|[^\s&;|"']+))re")),
             masked},
            // "password": "..." in a JSON body
            {compile(QStringLiteral(R"re((?i)("(?=[^"]*?(?:)re") + secretWords +
                     QStringLiteral(R"re())[^"]*+"\s*:\s*)"[^"]*")re")),
             QStringLiteral("\\1\"") + mask + u'"'},
            // -U user%password
            {compile(QStringLiteral(R"re(((?:^|\s)-U\s+[^\s%]+%)\S+)re")), masked},
            {compile(QStringLiteral(R"re((?i)\b(pass:)\S+)re")), masked},
            // echo secret | sudo -S ..., | docker login --password-stdin, | passwd
            {{}, {}, maskEchoedPasswords},
            // well-known access-token shapes
            {compile(QStringLiteral(R"re(\b(?:gh[pousr]_[A-Za-z0-9]{16,})re"
                                    R"re(|github_pat_[A-Za-z0-9_]{16,})re"
                                    R"re(|xai-[A-Za-z0-9]{16,})re"
                                    R"re(|sk-[A-Za-z0-9_-]{16,})re"
                                    R"re(|AKIA[A-Z0-9]{16})re"
                                    R"re(|xox[abprs]-[A-Za-z0-9-]{10,})re"
                                    R"re(|glpat-[A-Za-z0-9_-]{16,})re"
                                    R"re(|eyJ[A-Za-z0-9_-]{8,}+\.[A-Za-z0-9_-]{8,}+\.[A-Za-z0-9_-]{8,}))re")),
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

// Shell words that start a command without naming its program.
const QSet<QString>& shellKeywords()
{
    static const QSet<QString> names{
        QStringLiteral("{"),     QStringLiteral("}"),     QStringLiteral("!"),    QStringLiteral("if"),
        QStringLiteral("then"),  QStringLiteral("else"),  QStringLiteral("elif"), QStringLiteral("do"),
        QStringLiteral("while"), QStringLiteral("until"),
    };
    return names;
}

// Characters that end a word and start a new command: ";", "|", "&", "(", ")", a backquote, a line end.
bool isCommandBreak(QChar c)
{
    return c == u';' || c == u'|' || c == u'&' || c == u'(' || c == u')' || c == u'`' || c == u'\n' || c == u'\r';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// One word of a command line as the shell splits it: quotes and backslashes keep blanks and breaks
// inside a word, and a command break ("cmd;", "(cmd", "a&&b", "$(cmd") is a word of its own.
struct Word {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool commandBreak = false;
};

std::vector<Word> shellWords(const QString& text)
{
    std::vector<Word> words;
    const qsizetype n = text.size();
    auto opensSubstitution = [&](qsizetype i) { return text.at(i) == u'$' && i + 1 < n && text.at(i + 1) == u'('; };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (isCommandBreak(c) || opensSubstitution(i)) {
            qsizetype end = i + 1;
            if (c == u'$' || ((c == u'&' || c == u'|' || c == u';') && end < n && text.at(end) == c))
                ++end;
            words.push_back({i, end, true});
            i = end;
            continue;
        }
        qsizetype end = i;
        while (end < n && !isBlank(text.at(end)) && !isCommandBreak(text.at(end)) && !opensSubstitution(end)) {
            const QChar d = text.at(end);
            if (d == u'\\') {
                end = std::min(n, end + 2);
            } else if (d == u'\'') {
                const qsizetype close = text.indexOf(d, end + 1);
                end = close < 0 ? n : close + 1;
            } else if (d == u'"') {
                ++end;
                while (end < n && text.at(end) != u'"')
                    end += text.at(end) == u'\\' ? 2 : 1;
                end = std::min(n, end + 1);
            } else {
                ++end;
            }
        }
        words.push_back({i, end, false});
        i = end;
    }
    return words;
}

QString unquoted(QStringView word)
{
    QString out;
    for (const QChar c : word)
        if (c != u'\'' && c != u'"' && c != u'\\')
            out += c;
    return out;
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
    if (core.size() < 24 || Graphemes::count(core) < 24) // never more characters than UTF-16 units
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
        if (rule.step)
            out = rule.step(out);
        else
            out.replace(rule.pattern, rule.replacement);
    return redactOpaqueTokens(redactAttachedP(out));
}

QString redactAttachedP(const QString& text)
{
    QString out;
    qsizetype copied = 0;
    auto replace = [&](const Word& w, qsizetype keep, const QString& with) {
        out += QStringView(text).mid(copied, w.begin + keep - copied);
        out += with;
        copied = w.end;
    };
    // curl's "-u NAME:PASS": the name stays, the password goes; quotes around the pair stay closed.
    auto maskAfterColon = [&](const Word& w, qsizetype valueStart) {
        const QStringView value = QStringView(text).mid(w.begin + valueStart, w.end - w.begin - valueStart);
        const qsizetype colon = value.indexOf(u':');
        if (colon < 0)
            return;
        const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                            value.back() == value.front() && colon < value.size() - 1;
        replace(w, valueStart + colon + 1, quoted ? mask + value.back() : mask);
    };

    enum class Pending { none, word, afterColon };
    Pending pending = Pending::none;
    QString program;
    bool login = false; // "docker login" seen
    for (const Word& w : shellWords(text)) {
        const QStringView word = QStringView(text).mid(w.begin, w.end - w.begin);
        if (w.commandBreak) {
            program.clear();
            login = false;
            pending = Pending::none;
            continue;
        }
        if (pending != Pending::none) {
            if (pending == Pending::word)
                replace(w, 0, mask);
            else
                maskAfterColon(w, 0);
            pending = Pending::none;
            continue;
        }
        if (program.isEmpty() && !word.startsWith(u'-') && !word.contains(u'=')) {
            const QString name = programName(unquoted(word));
            if (!wrappers().contains(name) && !shellKeywords().contains(name))
                program = name;
            continue;
        }
        const bool shortOption = !word.startsWith(u"--") && Graphemes::count(word.toString()) >= 3;
        if (attachedP().contains(program)) {
            if (word.startsWith(u"-p") && shortOption)
                replace(w, 0, QStringLiteral("-p") + mask);
            else if (word == u"-p" && separatePasswordPrograms().contains(program))
                pending = Pending::word;
            else if (word == u"-a" && program == u"redis-cli")
                pending = Pending::word;
        } else if (program == u"curl") {
            if (word == u"-u" || word == u"-U" || word == u"--user" || word == u"--proxy-user")
                pending = Pending::afterColon;
            else if (word.startsWith(u"--user=") || word.startsWith(u"--proxy-user="))
                maskAfterColon(w, word.indexOf(u'=') + 1);
            else if ((word.startsWith(u"-u") || word.startsWith(u"-U")) && shortOption)
                maskAfterColon(w, 2);
        } else if (program == u"docker" || program == u"podman") {
            if (!login)
                login = word == u"login";
            else if (word == u"-p" || word == u"--password")
                pending = Pending::word;
            else if (word.startsWith(u"-p") && shortOption)
                replace(w, 0, QStringLiteral("-p") + mask);
        }
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

QString redactOpaqueTokens(const QString& text)
{
    // Words end at blanks and at command breaks, so "cd /x;TOKEN" has the token on its own.
    QString out;
    qsizetype copied = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (isBlank(text.at(i)) || isCommandBreak(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && !isBlank(text.at(end)) && !isCommandBreak(text.at(end)))
            ++end;
        if (looksLikeOpaqueToken(trimmedOfQuotes(text.mid(i, end - i)))) {
            out += QStringView(text).mid(copied, i - copied);
            out += mask;
            copied = end;
        }
        i = end;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace CommandRedactor
