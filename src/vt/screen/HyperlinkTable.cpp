/*
 * Gives each distinct link a small id through a linear-probing hash table over the stored keys. A
 * caller tries find() first and calls add() on a miss, which stores the key find() left behind
 * without checking for duplicates.
 */
#include "vt/screen/HyperlinkTable.h"

#include <functional>

namespace vt {

uint16_t HyperlinkTable::find(std::string_view params, std::string_view uri)
{
    m_key.assign(params).append(1, '\0').append(uri);
    m_keyHash = std::hash<std::string_view>{}(m_key);
    const size_t mask = m_table.size() - 1;
    // An empty table is caught before it is indexed; otherwise the free slots end the probe.
    for (size_t i = m_keyHash & mask; !m_table.empty() && m_table[i].id != 0; i = (i + 1) & mask) {
        const Slot& slot = m_table[i];
        if (slot.hash == uint32_t(m_keyHash) && m_links[slot.id - 1u] == m_key)
            return slot.id;
    }
    return 0;
}

uint16_t HyperlinkTable::add()
{
    if (m_links.size() >= kMaxLinks)
        return 0;
    m_links.push_back(m_key);
    m_hashes.push_back(m_keyHash);
    const auto id = uint16_t(m_links.size());
    // The 33rd link outgrows 64 slots and moves the table to 128.
    if (m_links.size() * 2 > m_table.size())
        reindex(); // grows the table, this link included
    else
        index(id);
    return id;
}

void HyperlinkTable::index(uint16_t id)
{
    const size_t hash = m_hashes[id - 1u];
    const size_t mask = m_table.size() - 1;
    size_t i = hash & mask;
    while (m_table[i].id != 0)
        i = (i + 1) & mask;
    m_table[i] = Slot{uint32_t(hash), id};
}

// Builds the lookup table afresh for the ids in m_links, at least twice their number in size.
void HyperlinkTable::reindex()
{
    // Sizes stay powers of two, as the probe masks need.
    size_t size = 64;
    while (size < m_links.size() * 2)
        size *= 2;
    m_table.assign(size, Slot{});
    for (size_t id = 1; id <= m_links.size(); ++id)
        index(uint16_t(id));
}

void HyperlinkTable::compact(std::vector<uint16_t>& remap)
{
    size_t next = 0;
    for (size_t id = 1; id < remap.size() && id <= m_links.size(); ++id) {
        if (remap[id]) {
            remap[id] = uint16_t(++next);
            // next never passes id, so no unvisited key is overwritten: {0, 1, 0, 1} becomes {0,
            // 1, 0, 2}.
            if (next != id) {
                m_links[next - 1] = std::move(m_links[id - 1]);
                m_hashes[next - 1] = m_hashes[id - 1];
            }
        }
    }
    m_links.resize(next);
    m_hashes.resize(next);
    reindex();
}

} // namespace vt
