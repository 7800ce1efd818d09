#include "vt/parser/Parser.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vt {

namespace {

constexpr uint8_t kBel = 0x07;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kDel = 0x7F;
constexpr char32_t kReplacement = 0xFFFD;
constexpr int32_t kMaxParamValue = 65535;

constexpr bool isControl(uint8_t b)
{
    return b < 0x20 || b == kDel;
}

// Index of the first C0 control or DEL in p[0, n), or n.
size_t findControl(const uint8_t* p, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i c1f = _mm_set1_epi8(0x1F);
    const __m128i del = _mm_set1_epi8(0x7F);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // min(v, 0x1F) == v exactly when v <= 0x1F (unsigned)
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, c1f), v);
        const int mask = _mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(v, del)));
        if (mask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < n; ++i) {
        if (isControl(p[i]))
            return i;
    }
    return n;
}

// Index of the first byte in p[0, n) that is not printable ASCII (a C0 control, DEL or >= 0x80), or n.
size_t findNonAscii(const uint8_t* p, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i c1f = _mm_set1_epi8(0x1F);
    const __m128i del = _mm_set1_epi8(0x7F);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, c1f), v);
        // the sign bit of v itself marks bytes >= 0x80
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, _mm_cmpeq_epi8(v, del)), v));
        if (mask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < n; ++i) {
        if (p[i] < 0x20 || p[i] >= 0x7F)
            return i;
    }
    return n;
}

// The value of len (1..8) ASCII digits at s; reads 8 bytes. The digits are moved to the top of a
// 64-bit word (zeros in front) and combined pairwise: 8 digits in three multiplications.
inline uint32_t parseDigits(const uint8_t* s, int len)
{
    uint64_t w;
    std::memcpy(&w, s, sizeof w);
    w -= 0x3030303030303030u;
    w <<= 8 * (8 - len);
    w = w * 10 + (w >> 8);
    w = (((w & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
         (((w >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
        32;
    return uint32_t(w);
}

// The same for len (1..4) digits; reads 4 bytes.
inline uint32_t parseDigits4(const uint8_t* s, int len)
{
    uint32_t w;
    std::memcpy(&w, s, sizeof w);
    w -= 0x30303030u;
    w <<= 8 * (4 - len);
    w = w * 10 + (w >> 8);
    return (w & 0xFF) * 100 + ((w >> 16) & 0xFF);
}

} // namespace

Parser::Parser(ParserHandler& handler) : m_handler(handler), m_text(std::make_unique<char32_t[]>(kTextChunk)) {}

void Parser::reset()
{
    m_state = State::Ground;
    m_afterString = false;
    m_utf8Need = 0;
    m_utf8Cp = 0;
    m_utf8Lo = 0x80;
    m_utf8Hi = 0xBF;
    m_textLen = 0;
    m_params = CsiParams{};
    m_paramIndex = -1;
    m_prefix = 0;
    m_im = Intermediates{};
    m_imOverflow = false;
    std::string().swap(m_osc);
    m_oscOverflow = false;
}

void ParserHandler::dcsDispatch(const Intermediates&, uint8_t, std::string_view) {}

void ParserHandler::printAscii(std::string_view run)
{
    const std::u32string wide(run.begin(), run.end());
    print(wide);
}

void Parser::feed(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        switch (m_state) {
        case State::Ground:
            i = ground(p, i, n);
            break;
        case State::OscString:
            i = oscString(p, i, n);
            break;
        case State::CsiEntry:
        case State::CsiParam:
            if (m_fast) {
                i = csiParams(p, i, n);
                break;
            }
            [[fallthrough]];
        default:
            if (step(p[i]))
                ++i;
            break;
        }
    }
    // Text is shown as it arrives; only an unfinished UTF-8 sequence waits for the next read.
    flushText();
}

#if defined(__SSE2__)
// The whole parameter list of a fresh sequence (nothing read yet) when it ends within the 32 bytes
// at q, from vector compares: where the digits, the separators and the first other byte are, then
// each number converted whole, so no branch depends on how long a number is. Needs 40 readable
// bytes at q (numbers are loaded 8 bytes at a time); at most 31 separators fit, so the count stays
// within kMax. Returns false, with nothing read, when the list goes on past the block or has a
// number of more than 8 digits; else q is left at the byte after the list.
[[gnu::always_inline]] inline bool Parser::csiParamsBlock(const uint8_t*& q)
{
    // Bit i of each mask says what q[i] is.
    auto masks = [](const uint8_t* at, uint32_t& digits, uint32_t& colons, uint32_t& seps) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
        digits = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)));
        colons = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(':'))));
        seps = colons | uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(';'))));
    };
    uint32_t digits, colons, seps;
    masks(q, digits, colons, seps);
    uint32_t other = ~(digits | seps);
    if ((other & 0xFFFFu) == 0) { // most lists end within 16 bytes
        uint32_t digitsHi, colonsHi, sepsHi;
        masks(q + 16, digitsHi, colonsHi, sepsHi);
        digits |= digitsHi << 16;
        colons |= colonsHi << 16;
        seps |= sepsHi << 16;
        other = ~(digits | seps);
        if (other == 0)
            return false;
    }
    const int stop = __builtin_ctz(other);
    if (stop == 0)
        return true;                          // no parameters at all
    const uint32_t inside = (1u << stop) - 1; // stop <= 31
    // Bit i of fourPlus: digits at i..i+3; likewise five and nine. A run that starts inside ends there.
    uint32_t fourPlus = digits & (digits >> 1);
    fourPlus &= fourPlus >> 2;
    const uint32_t five = fourPlus & (digits >> 4) & inside;
    if ((fourPlus & (fourPlus >> 4) & (digits >> 8) & inside) != 0)
        return false;

    int32_t* const first = m_params.values.data();
    int32_t* value = first;
    uint32_t left = seps & inside;
    int pos = 0;
    auto read = [&](auto parse) {
        while (left != 0) {
            const int sep = __builtin_ctz(left);
            *value++ = sep == pos ? CsiParams::kOmitted : parse(q + pos, sep - pos);
            pos = sep + 1;
            left &= left - 1;
        }
        *value = stop == pos ? CsiParams::kOmitted : parse(q + pos, stop - pos);
    };
    if (five == 0) // numbers of at most four digits (nearly all): no clamp needed
        read([](const uint8_t* s, int len) { return int32_t(parseDigits4(s, len)); });
    else
        read([](const uint8_t* s, int len) { return std::min(int32_t(parseDigits(s, len)), kMaxParamValue); });
    m_params.isSub.fill(false);
    if ((colons & inside) != 0) {
        bool* sub = m_params.isSub.data() + 1;
        for (uint32_t s = seps & inside; s != 0; s &= s - 1)
            *sub++ = (colons >> __builtin_ctz(s)) & 1u;
    }
    m_paramIndex = int(value - first);
    m_state = State::CsiParam;
    q += stop;
    return true;
}
#endif

// The byte after the parameters: the final byte dispatches, anything else is step()'s.
inline size_t Parser::finishCsi(const uint8_t* p, size_t i, size_t n)
{
    if (i == n)
        return n;
    const uint8_t b = p[i];
    if (b >= 0x40 && b < kDel)
        csiDispatch(b);
    else
        step(b);
    return i + 1;
}

// ---- ground: text ----

size_t Parser::ground(const uint8_t* p, size_t i, size_t n)
{
    while (i < n && m_state == State::Ground) {
        if (m_fast && m_textLen == 0 && m_utf8Need == 0) {
            // Nothing is pending, so a run of plain ASCII goes to the handler as it stands in the input.
            const size_t end = i + findNonAscii(p + i, n - i);
            if (end == n || p[end] < 0x20) {
                if (end > i)
                    m_handler.printAscii(std::string_view(reinterpret_cast<const char*>(p + i), end - i));
                if (end == n)
                    return n;
                if (p[end] == kEsc && end + 1 < n && p[end + 1] == '[') {
                    // What control() does for "ESC [", less what is already known: no text pending.
                    m_afterString = false;
                    enterCsi();
                    i = end + 2;
#if defined(__SSE2__)
                    // csiParams()'s first step, here to save a call per sequence
                    const uint8_t* q = p + i;
                    if (n - i >= 40 && csiParamsBlock(q)) {
                        i = finishCsi(p, size_t(q - p), n);
                        continue;
                    }
#endif
                    i = csiParams(p, i, n);
                } else {
                    i = control(p, end, n);
                }
                continue;
            }
            // UTF-8 or DEL follows: the ASCII so far joins the decoded text, so a mixed run stays one print().
            appendAscii(p + i, end - i);
            i = end;
        }
        i = groundText(p, i, n);
    }
    return i;
}

// Decodes text into m_text up to the next control, handles that control and returns after it.
size_t Parser::groundText(const uint8_t* p, size_t i, size_t n)
{
    while (i < n) {
        if (m_fast && m_utf8Need == 0) {
            if (m_textLen == kTextChunk)
                flushText();
            const size_t j = decodeText(p, i, n);
            if (j != i) {
                i = j;
                continue;
            }
        }
        const uint8_t b = p[i];
        if (isControl(b))
            return control(p, i, n);
        if (b < 0x80 && m_utf8Need == 0) {
            const size_t end = i + findNonAscii(p + i, n - i);
            appendAscii(p + i, end - i);
            i = end;
            continue;
        }
        if (kTextChunk - m_textLen < 2)
            flushText();
        utf8Byte(b);
        ++i;
    }
    return i;
}

// Printable ASCII and whole, valid UTF-8 sequences (with nothing pending) decoded in one tight loop.
// Stops at a control, at the buffer's end, and at anything invalid or cut off by the end of the
// input, which utf8Byte() then takes a byte at a time: what this accepts, it must decode as that
// would. Returns where it stopped.
size_t Parser::decodeText(const uint8_t* p, size_t i, size_t n)
{
    char32_t* out = m_text.get() + m_textLen;
    char32_t* const outEnd = m_text.get() + kTextChunk;
    while (i < n && out != outEnd) {
        const uint32_t b0 = p[i];
        if (b0 < 0x80) {
            if (b0 < 0x20 || b0 == kDel)
                break;
            *out++ = b0;
            ++i;
            continue;
        }
        if (n - i < 4)
            break; // the last few bytes of a read go byte by byte
        // The sequence's bytes as one little-endian word: lead in the low byte.
        uint32_t w;
        std::memcpy(&w, p + i, sizeof w);
        if (b0 < 0xE0) {
            if (b0 < 0xC2 || (w & 0xC000u) != 0x8000u)
                break;
            *out++ = ((b0 & 0x1F) << 6) | ((w >> 8) & 0x3F);
            i += 2;
        } else if (b0 < 0xF0) {
            if ((w & 0xC0C000u) != 0x808000u)
                break;
            const char32_t cp = ((b0 & 0x0F) << 12) | (((w >> 8) & 0x3F) << 6) | ((w >> 16) & 0x3F);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                break; // overlong, surrogate
            *out++ = cp;
            i += 3;
        } else {
            if (b0 >= 0xF5 || (w & 0xC0C0C000u) != 0x80808000u)
                break;
            const char32_t cp =
                ((b0 & 0x07) << 18) | (((w >> 8) & 0x3F) << 12) | (((w >> 16) & 0x3F) << 6) | ((w >> 24) & 0x3F);
            if (cp < 0x10000 || cp > 0x10FFFF)
                break; // overlong, past the last code point
            *out++ = cp;
            i += 4;
        }
    }
    m_textLen = size_t(out - m_text.get());
    return i;
}

// A C0 control or DEL at p[i] in the ground state; returns the index after what it consumed.
size_t Parser::control(const uint8_t* p, size_t i, size_t n)
{
    const uint8_t b = p[i++];
    groundControl(b);
    // "ESC [" starts most sequences: go into CSI at once, as step('[') in the escape state would.
    if (b == kEsc && m_fast && i < n && p[i] == '[') {
        enterCsi();
        return csiParams(p, i + 1, n);
    }
    return i;
}

// Appends printable ASCII to the decoded text, flushing whenever the buffer fills.
void Parser::appendAscii(const uint8_t* p, size_t n)
{
    while (n > 0) {
        if (m_textLen == kTextChunk)
            flushText();
        const size_t k = std::min(n, kTextChunk - m_textLen);
        std::copy(p, p + k, m_text.get() + m_textLen);
        m_textLen += k;
        p += k;
        n -= k;
    }
}

void Parser::groundControl(uint8_t b)
{
    if (m_utf8Need != 0)
        utf8Abandon();
    if (b == kDel)
        return; // ignored, and it does not split the text run
    flushText();
    if (b == kEsc)
        enterEscape(false);
    else if (b != kCan && b != kSub)
        m_handler.execute(b);
}

void Parser::utf8Byte(uint8_t b)
{
    if (m_utf8Need != 0) {
        if (b >= m_utf8Lo && b <= m_utf8Hi) {
            m_utf8Cp = (m_utf8Cp << 6) | (b & 0x3Fu);
            m_utf8Lo = 0x80;
            m_utf8Hi = 0xBF;
            if (--m_utf8Need == 0)
                m_text[m_textLen++] = m_utf8Cp;
            return;
        }
        // The maximal valid prefix ends here: one U+FFFD for it, and b starts over.
        utf8Abandon();
    }
    if (b < 0x80) {
        m_text[m_textLen++] = b;
    } else if (b < 0xC2) { // a lone continuation byte or an overlong two-byte lead
        m_text[m_textLen++] = kReplacement;
    } else if (b < 0xE0) {
        m_utf8Need = 1;
        m_utf8Cp = b & 0x1Fu;
    } else if (b < 0xF0) {
        m_utf8Need = 2;
        m_utf8Cp = b & 0x0Fu;
        if (b == 0xE0)
            m_utf8Lo = 0xA0; // overlong
        if (b == 0xED)
            m_utf8Hi = 0x9F; // surrogates
    } else if (b < 0xF5) {
        m_utf8Need = 3;
        m_utf8Cp = b & 0x07u;
        if (b == 0xF0)
            m_utf8Lo = 0x90; // overlong
        if (b == 0xF4)
            m_utf8Hi = 0x8F; // past U+10FFFF
    } else {
        m_text[m_textLen++] = kReplacement;
    }
}

void Parser::utf8Abandon()
{
    m_utf8Need = 0;
    m_utf8Lo = 0x80;
    m_utf8Hi = 0xBF;
    if (m_textLen == kTextChunk)
        flushText();
    m_text[m_textLen++] = kReplacement;
}

void Parser::flushText()
{
    if (m_textLen == 0)
        return;
    const size_t len = m_textLen;
    m_textLen = 0;
    m_handler.print(std::u32string_view(m_text.get(), len));
}

// ---- sequences ----

bool Parser::step(uint8_t b)
{
    // Transitions from anywhere in the diagram.
    if (b == kCan || b == kSub) {
        m_state = State::Ground;
        return true;
    }
    if (b == kEsc) {
        const bool inString =
            m_state == State::DcsPassthrough || m_state == State::DcsIgnore || m_state == State::SosPmApcString;
        if (m_state == State::DcsPassthrough && m_dcsCapture)
            m_handler.dcsDispatch(m_im, m_dcsFinal, m_dcs);
        m_dcsCapture = false;
        enterEscape(inString);
        return true;
    }

    switch (m_state) {
    case State::Ground:
    case State::OscString:
        break; // handled in bulk by feed()

    case State::Escape:
    case State::EscapeIntermediate:
        if (b < 0x20) {
            m_handler.execute(b);
        } else if (b == kDel) {
            // ignored
        } else if (b >= 0x80) {
            // Not part of any sequence: drop the sequence and let the byte start UTF-8 text.
            m_state = State::Ground;
            m_afterString = false;
            return false;
        } else if (b < 0x30) {
            collect(b);
            m_state = State::EscapeIntermediate;
        } else if (m_state == State::EscapeIntermediate) {
            escDispatch(b);
        } else if (b == '\\' && m_afterString) {
            m_state = State::Ground; // the string terminator ST; the string was already handled
        } else if (b == '[') {
            enterCsi();
        } else if (b == ']') {
            m_osc.clear();
            m_oscOverflow = false;
            m_state = State::OscString;
        } else if (b == 'P') {
            m_state = State::DcsEntry;
            m_im = Intermediates{};
            m_imOverflow = false;
            m_dcsParams = false;
        } else if (b == 'X' || b == '^' || b == '_') {
            m_state = State::SosPmApcString;
        } else {
            escDispatch(b);
        }
        if (m_state != State::Escape)
            m_afterString = false;
        break;

    case State::CsiEntry:
    case State::CsiParam:
    case State::CsiIntermediate:
        if (b < 0x20) {
            m_handler.execute(b);
        } else if (b == kDel) {
            // ignored
        } else if (b >= 0x80) {
            m_state = State::CsiIgnore;
        } else if (b < 0x30) {
            collect(b);
            m_state = m_imOverflow ? State::CsiIgnore : State::CsiIntermediate;
        } else if (b < 0x40) {
            if (m_state == State::CsiIntermediate) {
                m_state = State::CsiIgnore; // parameters after intermediates
            } else if (b <= ';') {
                param(b);
                m_state = State::CsiParam;
            } else if (m_state == State::CsiEntry) {
                m_prefix = static_cast<char>(b);
                m_state = State::CsiParam;
            } else {
                m_state = State::CsiIgnore; // a private marker after the first byte
            }
        } else {
            csiDispatch(b);
        }
        break;

    case State::CsiIgnore:
        if (b < 0x20)
            m_handler.execute(b);
        else if (b >= 0x40 && b < kDel)
            m_state = State::Ground;
        break;

    case State::DcsEntry:
    case State::DcsParam:
    case State::DcsIntermediate:
        // The header is parsed to find where the data starts and whether the string is a query.
        if (b < 0x20 || b == kDel) {
            // ignored
        } else if (b >= 0x80) {
            m_state = State::DcsIgnore;
        } else if (b < 0x30) {
            collect(b);
            m_state = State::DcsIntermediate;
        } else if (b < 0x40) {
            m_dcsParams = true;
            if (m_state == State::DcsIntermediate || b == ':')
                m_state = State::DcsIgnore;
            else if (b <= ';' || m_state == State::DcsEntry)
                m_state = State::DcsParam;
            else
                m_state = State::DcsIgnore;
        } else {
            dcsStart(b);
        }
        break;

    case State::DcsPassthrough:
        if (m_dcsCapture && b >= 0x20 && b < kDel) {
            if (m_dcs.size() < kMaxQueryBytes)
                m_dcs += char(b);
            else
                m_dcsCapture = false;
        }
        break;
    case State::DcsIgnore:
    case State::SosPmApcString:
        break; // consumed until ST (or CAN/SUB), never stored
    }
    return true;
}

void Parser::dcsStart(uint8_t final)
{
    m_state = State::DcsPassthrough;
    m_dcsFinal = final;
    m_dcs.clear();
    m_dcsCapture = !m_dcsParams && !m_imOverflow && m_im.count == 1 && (m_im.has('$') || m_im.has('+')) && final == 'q';
}

void Parser::enterEscape(bool afterString)
{
    m_state = State::Escape;
    m_afterString = afterString;
    m_im = Intermediates{};
    m_imOverflow = false;
}

void Parser::enterCsi()
{
    m_state = State::CsiEntry;
    m_params.count = 0;
    m_paramIndex = -1;
    m_prefix = 0;
    m_im = Intermediates{};
    m_imOverflow = false;
}

// The parameters of a CSI sequence without the per-byte state machine. Nearly every sequence is an
// optional private marker, digits, ';' and ':', then a final byte: this takes those and must leave
// exactly the state step() and param() would. Anything else, and the end of the input, hands over
// to step() mid-sequence, which is why the two must agree.
size_t Parser::csiParams(const uint8_t* p, size_t i, size_t n)
{
    if (m_state == State::CsiEntry && i < n && p[i] >= '<' && p[i] <= '?') {
        m_prefix = static_cast<char>(p[i]);
        m_state = State::CsiParam;
        ++i;
    }
#if defined(__SSE2__)
    if (m_paramIndex < 0 && n - i >= 40) {
        const uint8_t* q = p + i;
        if (csiParamsBlock(q))
            return finishCsi(p, size_t(q - p), n);
    }
#endif
    constexpr int kMax = CsiParams::kMax;
    int idx = m_paramIndex;
    if (idx < 0) {
        if (i == n || uint8_t(p[i] - '0') > ';' - '0')
            return finishCsi(p, i, n); // not a digit, ':' or ';'
        idx = 0;
        m_params.values[0] = CsiParams::kOmitted;
        m_params.isSub[0] = false;
    }
    m_state = State::CsiParam;
    const uint8_t* q = p + i;
    const uint8_t* const end = p + n;
    // The parameter being read lives in a register until its separator; it has a value when it had
    // a digit before this read or has one in it (else it reads as kOmitted).
    int32_t cur = 0;
    bool had = false;
    if (idx < kMax && m_params.values[static_cast<size_t>(idx)] != CsiParams::kOmitted) {
        cur = m_params.values[static_cast<size_t>(idx)];
        had = true;
    }
    for (;;) {
        const uint8_t* const digits = q;
        for (; q != end; ++q) {
            const uint32_t digit = uint32_t(*q) - '0';
            if (digit > 9)
                break;
            cur = std::min(cur * 10 + int32_t(digit), kMaxParamValue);
        }
        const bool has = had || q != digits;
        if (q == end || (*q != ';' && *q != ':')) {
            if (idx < kMax)
                m_params.values[static_cast<size_t>(idx)] = has ? cur : CsiParams::kOmitted;
            break;
        }
        if (idx < kMax)
            m_params.values[static_cast<size_t>(idx)] = has ? cur : CsiParams::kOmitted;
        cur = 0;
        had = false;
        if (++idx < kMax)
            m_params.isSub[static_cast<size_t>(idx)] = *q == ':';
        else
            idx = kMax; // stays put once past the end
        ++q;
    }
    m_paramIndex = idx;
    return finishCsi(p, size_t(q - p), n);
}

void Parser::collect(uint8_t b)
{
    if (m_im.count < static_cast<int>(m_im.bytes.size()))
        m_im.bytes[static_cast<size_t>(m_im.count++)] = static_cast<char>(b);
    else
        m_imOverflow = true;
}

void Parser::param(uint8_t b)
{
    if (m_paramIndex < 0) {
        m_paramIndex = 0;
        m_params.values[0] = CsiParams::kOmitted;
        m_params.isSub[0] = false;
    }
    if (b == ';' || b == ':') {
        ++m_paramIndex;
        if (m_paramIndex < CsiParams::kMax) {
            m_params.values[static_cast<size_t>(m_paramIndex)] = CsiParams::kOmitted;
            m_params.isSub[static_cast<size_t>(m_paramIndex)] = b == ':';
        }
        m_paramIndex = std::min(m_paramIndex, CsiParams::kMax); // stays put once past the end
        return;
    }
    if (m_paramIndex >= CsiParams::kMax)
        return;
    int32_t& v = m_params.values[static_cast<size_t>(m_paramIndex)];
    const int32_t digit = b - '0';
    v = v == CsiParams::kOmitted ? digit : std::min(v * 10 + digit, kMaxParamValue);
}

void Parser::csiDispatch(uint8_t final)
{
    m_state = State::Ground;
    if (m_imOverflow)
        return;
    m_params.count = m_paramIndex < 0 ? 0 : std::min(m_paramIndex + 1, CsiParams::kMax);
    m_handler.csiDispatch(m_prefix, m_params, m_im, final);
}

void Parser::escDispatch(uint8_t final)
{
    m_state = State::Ground;
    if (m_imOverflow)
        return;
    m_handler.escDispatch(m_im, final);
}

// ---- OSC ----

size_t Parser::oscString(const uint8_t* p, size_t i, size_t n)
{
    const size_t end = i + findControl(p + i, n - i);
    oscPut(p + i, end - i);
    if (end == n)
        return n;
    const uint8_t b = p[end];
    if (b == kBel) {
        oscEnd(true, StringEnd::bel);
        m_state = State::Ground;
    } else if (b == kEsc) {
        oscEnd(true);
        enterEscape(true);
    } else if (b == kCan || b == kSub) {
        oscEnd(false);
        m_state = State::Ground;
    }
    // other C0 controls and DEL are ignored inside the string
    return end + 1;
}

void Parser::oscPut(const uint8_t* p, size_t n)
{
    if (m_oscOverflow || n == 0)
        return;
    if (m_osc.size() + n > kMaxStringBytes) {
        // Dropped whole: a cut-off title or path would be worse than none.
        m_oscOverflow = true;
        std::string().swap(m_osc);
        return;
    }
    m_osc.append(reinterpret_cast<const char*>(p), n);
}

void Parser::oscEnd(bool dispatch, StringEnd end)
{
    if (dispatch && !m_oscOverflow)
        m_handler.oscDispatch(m_osc, end);
    m_oscOverflow = false;
    // Keep a small buffer for the next string; give back what one large string took.
    if (m_osc.capacity() > 4096)
        std::string().swap(m_osc);
    else
        m_osc.clear();
}

} // namespace vt
