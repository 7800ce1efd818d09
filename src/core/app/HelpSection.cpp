/*
 * Flattens a help section into plain text by visiting its blocks in order and collecting their
 * lines.
 */
#include "core/app/HelpSection.h"

namespace {
// Merges one lambda per block kind into a single visitor for std::visit; a kind added to Block
// without a lambda fails to compile.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
// Clang before 17 does not deduce an aggregate's arguments without it.
template <class... F> Overloaded(F...) -> Overloaded<F...>;
} // namespace

QString HelpSection::plainText() const
{
    QStringList lines{title};
    for (const Block& block : blocks) {
        std::visit(Overloaded{
                       [&](const Text& b) { lines << b.text; },
                       [&](const Heading& b) { lines << b.text; },
                       [&](const Bullets& b) { lines << b.items; },
                       [&](const Shortcuts& b) {
                           for (const Shortcut& row : b.rows)
                               lines << row.keys + QLatin1Char(' ') + row.action;
                       },
                   },
                   block);
    }
    // Newlines go only between lines, so a section without blocks gives just its title.
    return lines.join(QLatin1Char('\n'));
}
