// The command redactor on 4,096-character lines built to make pattern matching backtrack: long
// pipelines of echo, runs of separators inside one word, unclosed quotes, repeated secret words.
// Each must take well under a millisecond: reports arrive on the GUI thread.
#include "core/shell/CommandRedactor.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

// Adds whole units only, while one more still leaves room for the tail, so the result can end a
// little short of the limit but not over it unless the tail alone is. With a limit of 4096, "echo
// a | " (9) and "b" (1) give 455 units, 4095 + 1 = 4096. An empty unit would never end the loop.
QString repeatTo(const QString& unit, const QString& tail = {})
{
    QString s;
    while (s.size() + unit.size() + tail.size() <= CommandRedactor::maxLength)
        s += unit;
    return s + tail;
}

struct Line {
    const char* name;
    QString text;
};

const std::vector<Line>& lines()
{
    // Static because the registered benchmarks keep pointers to these texts until they run; the
    // list must not change after registration.
    static const std::vector<Line> all = {
        {"echo_pipes", repeatTo(QStringLiteral("echo a | "), QStringLiteral("b"))},
        {"echo_pipes_sudo", repeatTo(QStringLiteral("echo a | "), QStringLiteral("sudo -S x"))},
        {"printf_words", repeatTo(QStringLiteral("printf x y z | "))},
        {"dotted_word", repeatTo(QStringLiteral("a."), QStringLiteral(" x://"))},
        {"dashed_word", repeatTo(QStringLiteral("a-"), QStringLiteral(" x:"))},
        {"secret_words", QStringLiteral(";") + repeatTo(QStringLiteral("pass"))},
        {"secret_dashes", repeatTo(QStringLiteral("token-"))},
        {"unclosed_quotes", repeatTo(QStringLiteral("--password \" "))},
        {"json_keys", repeatTo(QStringLiteral("\"token\" : "))},
        {"url_colons", QStringLiteral("x://") + repeatTo(QStringLiteral("a:"))},
        {"bearer", repeatTo(QStringLiteral("bearer "))},
        {"separators", repeatTo(QStringLiteral("mysql -pX;"))},
        {"quotes", repeatTo(QStringLiteral("mysql -p'a "))},
        {"plain", repeatTo(QStringLiteral("git commit -m 'fix the build' && "))},
    };
    return all;
}

void redact(benchmark::State& state, const QString* line)
{
    // Only this loop is timed, so building the text does not count. DoNotOptimize keeps the
    // compiler from dropping the unused result.
    for (auto _ : state)
        benchmark::DoNotOptimize(CommandRedactor::redact(*line));
}

} // namespace

int main(int argc, char** argv)
{
    for (const Line& line : lines())
        benchmark::RegisterBenchmark((std::string("redact/") + line.name).c_str(), redact, &line.text)
            ->Unit(benchmark::kMicrosecond);
    // Takes the library's own flags out of argv, so whatever is left over is an unknown argument
    // and ends the run with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
