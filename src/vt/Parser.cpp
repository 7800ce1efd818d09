/*
 * Turns a terminal's byte stream into calls on a ParserHandler: runs of UTF-32 text, single
 * controls, and ESC, CSI and OSC sequences; DCS, SOS, PM and APC strings are swallowed. By
 * m_state, feed() chooses between two bulk loops, ground() for text and oscString() for OSC
 * bodies, and step(), which takes one byte in the other states. Progress is kept in members, so a
 * sequence or a UTF-8 character may be split between feed() calls at any byte. Pending text is
 * flushed before another kind of handler call is made, which keeps the calls in stream order.
 */
#include "vt/Parser.h"

#include <algorithm>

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

// Bytes 0x80 to 0x9F do not count as controls: in this stream they can only be parts of UTF-8
// characters.
constexpr bool isControl(uint8_t b) { return b < 0x20 || b == kDel; }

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
        // The mask has one bit per byte, lowest first, so the trailing zeros give the offset of
        // the first hit: if the first is at p[i + 5], bit 5 is the lowest one set.
        if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < n; ++i) {
        if (isControl(p[i])) return i;
    }
    return n;
}

} // namespace

// The handler is kept by reference and must outlive the parser. The text buffer is allocated once,
// at a fixed size.
Parser::Parser(ParserHandler& handler)
    : m_handler(handler)
    , m_text(std::make_unique<char32_t[]>(kTextChunk))
{
}

// Drops pending text, half a UTF-8 character and any open sequence without telling the handler.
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
        default:
            // A false return means the byte was not consumed. The state is Ground by then, so the
            // next round gives the same byte to ground() and the loop still advances.
            if (step(p[i])) ++i;
            break;
        }
    }
    // Text is shown as it arrives; only an unfinished UTF-8 sequence waits for the next read.
    flushText();
}

// ---- ground: text ----

size_t Parser::ground(const uint8_t* p, size_t i, size_t n)
{
    while (i < n) {
        // A pending UTF-8 character must see the next byte first; a block of ASCII copied now
        // would land ahead of the U+FFFD that replaces the broken character.
        if (m_utf8Need == 0) {
#if defined(__SSE2__)
            // Plain ASCII, 16 bytes at a time, widened straight into the text buffer.
            const __m128i c1f = _mm_set1_epi8(0x1F);
            const __m128i del = _mm_set1_epi8(0x7F);
            const __m128i zero = _mm_setzero_si128();
            while (i + 16 <= n) {
                if (kTextChunk - m_textLen < 16) flushText();
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, c1f), v);
                const __m128i special = _mm_or_si128(low, _mm_cmpeq_epi8(v, del));
                // movemask collects the top bit of each byte, so OR-ing in v itself also catches
                // bytes from 0x80 up.
                if (_mm_movemask_epi8(_mm_or_si128(special, v)) != 0) break; // control or non-ASCII
                // Interleaving with zeros twice widens each byte to 32 bits, 0x41 to 0x00000041,
                // so 16 bytes fill four stores of four code points.
                const __m128i lo16 = _mm_unpacklo_epi8(v, zero);
                const __m128i hi16 = _mm_unpackhi_epi8(v, zero);
                auto* out = reinterpret_cast<__m128i*>(m_text.get() + m_textLen);
                _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(lo16, zero));
                _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lo16, zero));
                _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(hi16, zero));
                _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(hi16, zero));
                m_textLen += 16;
                i += 16;
            }
#endif
        }
        // Byte by byte up to the next block boundary (or the end), then try the block loop again.
        const size_t stop = std::min(n, i + 16);
        for (; i < stop; ++i) {
            const uint8_t b = p[i];
            if (isControl(b)) {
                groundControl(b);
                ++i;
                if (m_state != State::Ground) return i;
                break;
            }
            // One byte can yield two code points: after E2 82, the byte 41 gives U+FFFD for the
            // cut character and then 'A'.
            if (kTextChunk - m_textLen < 2) flushText();
            if (b < 0x80 && m_utf8Need == 0)
                m_text[m_textLen++] = b;
            else
                utf8Byte(b);
        }
    }
    return i;
}

void Parser::groundControl(uint8_t b)
{
    // A control in the middle of a character breaks it, so its U+FFFD joins the text before the
    // control is acted on.
    if (m_utf8Need != 0) utf8Abandon();
    if (b == kDel) return; // ignored, and it does not split the text run
    flushText();
    if (b == kEsc)
        enterEscape(false);
    else if (b != kCan && b != kSub)
        m_handler.execute(b);
}

// m_utf8Lo and m_utf8Hi bound the next continuation byte only; a few lead bytes narrow them, and
// they widen again after one byte. E2 82 AC runs so: the lead leaves 2 with two bytes to come, 82
// makes it 0x82, AC makes it 0x20AC, which is stored.
void Parser::utf8Byte(uint8_t b)
{
    if (m_utf8Need != 0) {
        if (b >= m_utf8Lo && b <= m_utf8Hi) {
            m_utf8Cp = (m_utf8Cp << 6) | (b & 0x3Fu);
            m_utf8Lo = 0x80;
            m_utf8Hi = 0xBF;
            if (--m_utf8Need == 0) m_text[m_textLen++] = m_utf8Cp;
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
        if (b == 0xE0) m_utf8Lo = 0xA0; // overlong
        if (b == 0xED) m_utf8Hi = 0x9F; // surrogates
    } else if (b < 0xF5) {
        m_utf8Need = 3;
        m_utf8Cp = b & 0x07u;
        if (b == 0xF0) m_utf8Lo = 0x90; // overlong
        if (b == 0xF4) m_utf8Hi = 0x8F; // past U+10FFFF
    } else {
        m_text[m_textLen++] = kReplacement;
    }
}

void Parser::utf8Abandon()
{
    m_utf8Need = 0;
    m_utf8Lo = 0x80;
    m_utf8Hi = 0xBF;
    // groundControl() calls this without making room, so a full buffer has to be emptied here.
    if (m_textLen == kTextChunk) flushText();
    m_text[m_textLen++] = kReplacement;
}

void Parser::flushText()
{
    if (m_textLen == 0) return;
    const size_t len = m_textLen;
    m_textLen = 0;
    // The view points into m_text, which later text overwrites, so it is good only during the
    // call.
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
        // OscString is absent because feed() sends that state to oscString(), which calls
        // enterEscape(true) itself.
        const bool inString = m_state == State::DcsPassthrough || m_state == State::DcsIgnore
                              || m_state == State::SosPmApcString;
        enterEscape(inString);
        return true;
    }

    switch (m_state) {
    case State::Ground:
    case State::OscString:
        break; // handled in bulk by feed()

    case State::Escape:
    case State::EscapeIntermediate:
        // A C0 control inside a sequence is executed at once and the sequence goes on after it.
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
            // After an intermediate, any byte from 0x30 up is the final: ESC ( B is dispatched
            // with '(' and 'B', and a '[' here would not open a CSI.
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
        } else if (b == 'X' || b == '^' || b == '_') {
            m_state = State::SosPmApcString;
        } else {
            escDispatch(b);
        }
        // Only a backslash that directly completes the ESC can end a string. Controls and DEL
        // leave the state at Escape, so the flag outlasts them.
        if (m_state != State::Escape) m_afterString = false;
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
                // Digits, ':' and ';' end at 0x3B; the markers from '<' to '?' are taken only as
                // the first byte. ESC [ ? 25 h gives prefix '?', value 25 and final 'h'.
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
        // The broken sequence is swallowed up to its final byte, so that its remains are not
        // printed as text.
        if (b < 0x20)
            m_handler.execute(b);
        else if (b >= 0x40 && b < kDel)
            m_state = State::Ground;
        break;

    case State::DcsEntry:
    case State::DcsParam:
    case State::DcsIntermediate:
        // The header is parsed only to find where the data starts; DCS is not acted on.
        if (b < 0x20 || b == kDel) {
            // ignored
        } else if (b >= 0x80) {
            m_state = State::DcsIgnore;
        } else if (b < 0x30) {
            m_state = State::DcsIntermediate;
        } else if (b < 0x40) {
            if (m_state == State::DcsIntermediate || b == ':')
                m_state = State::DcsIgnore;
            else if (b <= ';' || m_state == State::DcsEntry)
                m_state = State::DcsParam;
            else
                m_state = State::DcsIgnore;
        } else {
            m_state = State::DcsPassthrough;
        }
        break;

    case State::DcsPassthrough:
    case State::DcsIgnore:
    case State::SosPmApcString:
        break; // consumed until ST (or CAN/SUB), never stored
    }
    return true;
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
    // The old values may stay: param() sets each slot as it reaches it, and the count tells how
    // many are valid.
    m_params.count = 0;
    m_paramIndex = -1;
    m_prefix = 0;
    m_im = Intermediates{};
    m_imOverflow = false;
}

void Parser::collect(uint8_t b)
{
    if (m_im.count < static_cast<int>(m_im.bytes.size()))
        m_im.bytes[static_cast<size_t>(m_im.count++)] = static_cast<char>(b);
    else
        m_imOverflow = true;
}

// Builds the list byte by byte: "1;;5" gives 1, omitted, 5, and "4:3" gives 4 and 3 with the 3
// marked as a sub-parameter. Parameters past kMax are dropped, but the sequence is still
// dispatched.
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
    if (m_paramIndex >= CsiParams::kMax) return;
    int32_t& v = m_params.values[static_cast<size_t>(m_paramIndex)];
    const int32_t digit = b - '0';
    // Clamping at every digit keeps the product small: at most 65535 * 10 + 9, far within int32_t.
    v = v == CsiParams::kOmitted ? digit : std::min(v * 10 + digit, kMaxParamValue);
}

void Parser::csiDispatch(uint8_t final)
{
    m_state = State::Ground;
    // With more intermediates than fit, the sequence is dropped, since the stored ones could pass
    // for a different one.
    if (m_imOverflow) return;
    m_params.count = m_paramIndex < 0 ? 0 : std::min(m_paramIndex + 1, CsiParams::kMax);
    m_handler.csiDispatch(m_prefix, m_params, m_im, final);
}

void Parser::escDispatch(uint8_t final)
{
    m_state = State::Ground;
    if (m_imOverflow) return;
    m_handler.escDispatch(m_im, final);
}

// ---- OSC ----

size_t Parser::oscString(const uint8_t* p, size_t i, size_t n)
{
    const size_t end = i + findControl(p + i, n - i);
    oscPut(p + i, end - i);
    // No control yet: the string stays open, and the next feed() appends to it.
    if (end == n) return n;
    const uint8_t b = p[end];
    if (b == kBel) {
        oscEnd(true);
        m_state = State::Ground;
    } else if (b == kEsc) {
        // ESC alone ends the string, whatever follows; a backslash after it is then taken as the
        // rest of ST and not dispatched.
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
    if (m_oscOverflow || n == 0) return;
    if (m_osc.size() + n > kMaxStringBytes) {
        // Dropped whole: a cut-off title or path would be worse than none.
        m_oscOverflow = true;
        std::string().swap(m_osc);
        return;
    }
    m_osc.append(reinterpret_cast<const char*>(p), n);
}

void Parser::oscEnd(bool dispatch)
{
    // A cancelled or oversized string never reaches the handler; clearing the flag lets the next
    // one start afresh.
    if (dispatch && !m_oscOverflow) m_handler.oscDispatch(m_osc);
    m_oscOverflow = false;
    // Keep a small buffer for the next string; give back what one large string took.
    if (m_osc.capacity() > 4096)
        std::string().swap(m_osc);
    else
        m_osc.clear();
}

} // namespace vt
