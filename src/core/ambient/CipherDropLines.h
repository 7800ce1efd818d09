#pragma once
// The cipher drop's built-in pack of 56 security maxims and the bag that deals them.
#include "core/ambient/ShuffleBag.h"

#include <QStringList>

namespace CipherDropLines {

// The pack in its fixed order (resources/ambient/CipherDropLines.txt); the first is the opening line.
const QStringList& all();

// A bag over the given lines, or over the pack when there are none.
class Bag : public ShuffleBag {
public:
    explicit Bag(QStringList pool = {}) : ShuffleBag(std::move(pool), all()) {}
};

} // namespace CipherDropLines
