/*
 * Orders texts by a normalised byte key. less() and sort() share key(), so they agree; less()
 * builds two keys per call, sort() one per text.
 */
#include "core/theme/CanonicalOrder.h"

#include <algorithm>
#include <utility>
#include <vector>

QByteArray CanonicalOrder::key(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toUtf8();
}

bool CanonicalOrder::less(const QString& a, const QString& b)
{
    return key(a) < key(b);
}

void CanonicalOrder::sort(QStringList& texts)
{
    // Keys once per text rather than once per comparison.
    std::vector<std::pair<QByteArray, QString>> keyed;
    keyed.reserve(std::size_t(texts.size()));
    for (const QString& text : std::as_const(texts))
        keyed.emplace_back(key(text), text);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // keyed holds its own copies, so overwriting texts from the front loses nothing.
    for (qsizetype i = 0; i < texts.size(); ++i)
        texts[i] = std::move(keyed[std::size_t(i)].second);
}
