/*
 * Shows one line at a time from a bag: both tick and useLines change it through advance, which
 * builds the bag on first need and restarts the count.
 */
#include "core/ambient/CipherDrop.h"

CipherDrop::CipherDrop(QRandomGenerator* random)
    : line(CipherDropLines::all().value(0)), m_random(random), m_lines(CipherDropLines::all())
{
}

void CipherDrop::useLines(const QStringList& lines)
{
    m_lines = lines;
    bag = CipherDropLines::Bag(lines);
    advance();
}

void CipherDrop::advance()
{
    if (!bag)
        bag = CipherDropLines::Bag(m_lines);
    line = bag->next(*m_random);
    elapsed = 0;
}

void CipherDrop::copied()
{
    flash = copiedFlash;
    flashLeft = flashTicks;
}

void CipherDrop::tick(double interval)
{
    // Testing flashLeft first keeps an idle flash from counting below zero.
    if (flashLeft > 0 && --flashLeft == 0)
        flash.clear();
    elapsed += tickInterval;
    if (elapsed >= interval)
        advance();
}
