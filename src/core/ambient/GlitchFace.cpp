/*
 * Runs the glitch face as a simulation driven by step, which updates fading, glitch strength and
 * quip, then calls redraw to store the noisy rows, shift and bubble text. Chances scale with the
 * frequency factor, and one random generator feeds them all, so the order of draws decides the
 * outcome.
 */
#include "core/ambient/GlitchFace.h"

#include <algorithm>

const std::array<QString, 7>& GlitchFace::art()
{
    static const std::array<QString, 7> rows{
        QStringLiteral("    .-''''-.    "), QStringLiteral("   /  _  _  \\   "), QStringLiteral("  |  (o)(o)  |  "),
        QStringLiteral("  |    __    |  "), QStringLiteral("  |   \\__/   |  "), QStringLiteral("   \\________/   "),
        QStringLiteral("     |____|     "),
    };
    return rows;
}

const QString& GlitchFace::noise()
{
    static const QString characters = QStringLiteral("#%@$&!?/\\|<>=*");
    return characters;
}

double GlitchFace::frequencyFactor(const QString& setting)
{
    if (setting == u"low")
        return 0.4;
    if (setting == u"high")
        return 2.2;
    if (setting == u"chaos")
        return 4.5;
    return 1.0;
}

double GlitchFace::freq(const WidgetConfig& config)
{
    return frequencyFactor(value(config, QStringLiteral("frequency"), QStringLiteral("normal")));
}

QStringList GlitchFace::quotes(const WidgetConfig& config)
{
    QStringList list;
    for (const QString& piece : value(config, QStringLiteral("messages"), {}).split(u'|', Qt::SkipEmptyParts)) {
        const QString quip = trimmedBlanks(piece);
        if (!quip.isEmpty())
            list << quip;
    }
    return list.isEmpty() ? GlitchMessages::all() : list;
}

GlitchFace::GlitchFace(QRandomGenerator* random)
    : bubble(GlitchMessages::all().value(0)), m_random(random), m_quotes(GlitchMessages::all())
{
    redraw();
}

void GlitchFace::useQuotes(const QStringList& quotes)
{
    // An unchanged list keeps the bag in use, so calling this repeatedly doesn't restart the deal.
    if (quotes == m_quotes)
        return;
    m_quotes = quotes;
    bag = GlitchMessages::Bag(quotes);
}

bool GlitchFace::chance(double p)
{
    return m_random->generateDouble() < p;
}

void GlitchFace::step(double freq)
{
    ++tick;
    if (chance(0.025 * freq))
        visible = !visible;
    // At factor 1 a tick glitches with chance 0.15, at 4.5 with 0.675; the strength then lies from
    // 0.1 up to 0.5.
    glitch = chance(std::min(0.15 * freq, 0.9)) ? 0.1 + 0.4 * m_random->generateDouble() : 0;
    // Counting down before the swap leaves a new quip its full three noisy draws, at 0.54, 0.36
    // and 0.18.
    if (decode > 0)
        --decode;
    if (tick >= nextSwap) {
        if (!bag)
            bag = GlitchMessages::Bag(m_quotes);
        bubble = bag->next(*m_random);
        nextSwap = tick + GlitchMessages::nextGap(freq, *m_random);
        decode = decodeTicks;
    }
    redraw();
}

void GlitchFace::redraw()
{
    for (size_t i = 0; i < faceRows.size(); ++i)
        faceRows[i] = render(art()[i]);
    jitter = glitch > 0 ? (m_random->generateDouble() * 2 - 1) * maxJitter : 0;
    bubbleText = decode < 1 ? bubble : render(bubble, decode * 0.18);
}

QString GlitchFace::render(const QString& text, std::optional<double> p)
{
    const double chanceOfNoise = p.value_or(glitch);
    // Written as a negation so that NaN also returns the text unchanged.
    if (!(chanceOfNoise > 0))
        return text;
    QString out = text;
    for (QChar& c : out) {
        // Spaces stay so the outline holds, and they use no random draw.
        if (c != u' ' && chance(chanceOfNoise))
            c = noise()[int(m_random->bounded(quint32(noise().size())))];
    }
    return out;
}
