#pragma once
// The OSC 8 links a terminal has seen, by 16-bit id (cells keep the id in their side table). A link's
// key is its params, a NUL and its uri. Ids are found from keys by open addressing in a table at most
// half full, so a lookup touches one slot and, on a hit, one key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

class HyperlinkTable {
public:
    static constexpr size_t kMaxLinks = 0xffff; // ids are 16 bits

    // The id of the link; 0 when it is not known. Remembers the key for add().
    uint16_t find(std::string_view params, std::string_view uri);
    // Adds the link find() last looked for and gives its id; 0 when every id is in use.
    uint16_t add();

    size_t size() const { return m_links.size(); }
    // The key of a known id (1…size()).
    const std::string& key(uint16_t id) const { return m_links[id - 1u]; }

    // Keeps the ids whose entry in `remap` (indexed by id) is non-zero, renumbered densely in their old
    // order so lower ids stay the older links; each kept entry becomes the new id.
    void compact(std::vector<uint16_t>& remap);

private:
    struct Slot {
        uint32_t hash = 0; // the low bits of the key's hash
        uint16_t id = 0;   // 0 = empty
    };
    void index(uint16_t id);
    void reindex();

    std::vector<std::string> m_links; // m_links[id - 1] is the key of id
    std::vector<size_t> m_hashes;     // and m_hashes[id - 1] its hash
    std::vector<Slot> m_table;
    std::string m_key; // reused for lookups, so a link seen before costs no allocation
    size_t m_keyHash = 0;
};

} // namespace vt
