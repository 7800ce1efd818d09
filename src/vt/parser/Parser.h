#pragma once
// The DEC ANSI (VT500-series) escape-sequence state machine with UTF-8 decoding.
// Bytes go in through feed(); decoded events go to a ParserHandler. All accumulators are bounded.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vt {

// CSI parameters. A value joined to the previous one with ':' is a sub-parameter of it
// (SGR 38:2::r:g:b, 4:3). Omitted values read as the caller's default.
struct CsiParams {
    static constexpr int kMax = 32;
    static constexpr int32_t kOmitted = -1;
    std::array<int32_t, kMax> values{}; // kOmitted or 0..65535
    std::array<bool, kMax> isSub{};     // values[i] was preceded by ':'
    int count = 0;

    // value i, or def when absent or omitted; zero also reads as def when zeroIsDefault
    int get(int i, int def, bool zeroIsDefault = false) const
    {
        if (i >= count || values[i] == kOmitted)
            return def;
        if (zeroIsDefault && values[i] == 0)
            return def;
        return values[i];
    }
};

// Intermediate bytes (0x20..0x2F) of an ESC or CSI sequence, at most two; more make the sequence ignored.
struct Intermediates {
    std::array<char, 2> bytes{};
    int count = 0;
    bool has(char c) const { return (count > 0 && bytes[0] == c) || (count > 1 && bytes[1] == c); }
    bool empty() const { return count == 0; }
};

// What ended an OSC string. xterm answers a query with the terminator it was asked with, and programs
// that wait for BEL read no further than it.
enum class StringEnd : uint8_t { st, bel };

class ParserHandler {
public:
    virtual ~ParserHandler() = default;
    // A run of printable code points, decoded from UTF-8 (bad sequences become U+FFFD).
    virtual void print(std::u32string_view run) = 0;
    // A run of printable ASCII, only bytes 0x20..0x7E, passed straight from the input for text with
    // nothing else in it: no decoding, no copy. The default hands it to print().
    virtual void printAscii(std::string_view run);
    // A C0 control (0x00..0x1F except ESC, CAN, SUB which the parser handles) or DEL is not passed.
    virtual void execute(uint8_t control) = 0;
    virtual void escDispatch(const Intermediates& im, uint8_t final) = 0;
    // prefix is the private marker byte ('?', '>', '<', '=') or 0.
    virtual void csiDispatch(char prefix, const CsiParams& params, const Intermediates& im, uint8_t final) = 0;
    // The whole OSC string between "ESC ]" and BEL or ST, e.g. "133;A" or "0;title", and which of the two
    // ended it.
    virtual void oscDispatch(std::string_view payload, StringEnd end) = 0;
    // A device control string without parameters that asks for an answer (DECRQSS "$q", XTGETTCAP
    // "+q"): its intermediate and final byte and the data up to ST. Other DCS strings are consumed unseen.
    virtual void dcsDispatch(const Intermediates& im, uint8_t final, std::string_view data);
};

class Parser {
public:
    static constexpr size_t kMaxStringBytes = 1u << 20; // OSC/DCS strings past this are dropped whole

    explicit Parser(ParserHandler& handler);
    void feed(std::string_view bytes);
    void reset();
    // Off: every byte of a sequence goes through the state machine and all text through print(). The
    // events are the same either way; tests hold the fast paths to that.
    void setFastPaths(bool on) { m_fast = on; }

private:
    // The states of the public VT500-series diagram.
    enum class State : uint8_t {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiEntry,
        CsiParam,
        CsiIntermediate,
        CsiIgnore,
        OscString,
        DcsEntry,
        DcsParam,
        DcsIntermediate,
        DcsPassthrough,
        DcsIgnore,
        SosPmApcString,
    };

    // Decoded text waits here until a control, a sequence or the end of feed(); one print() per chunk.
    static constexpr size_t kTextChunk = 4096;

    size_t ground(const uint8_t* p, size_t i, size_t n);
    size_t groundText(const uint8_t* p, size_t i, size_t n);
    size_t control(const uint8_t* p, size_t i, size_t n);
    size_t csiParams(const uint8_t* p, size_t i, size_t n);
    size_t finishCsi(const uint8_t* p, size_t i, size_t n);
    bool csiParamsBlock(const uint8_t*& q);
    size_t oscString(const uint8_t* p, size_t i, size_t n);
    bool step(uint8_t b); // false: the byte was not consumed and must be seen again in the new state
    void groundControl(uint8_t b);
    void utf8Byte(uint8_t b);
    size_t decodeText(const uint8_t* p, size_t i, size_t n);
    void appendAscii(const uint8_t* p, size_t n);
    void utf8Abandon();
    void flushText();

    void enterEscape(bool afterString);
    void enterCsi();
    void collect(uint8_t b);
    void param(uint8_t b);
    void csiDispatch(uint8_t final);
    void escDispatch(uint8_t final);
    void oscEnd(bool dispatch, StringEnd end = StringEnd::st);
    void dcsStart(uint8_t final);
    void oscPut(const uint8_t* p, size_t n);

    ParserHandler& m_handler;
    State m_state = State::Ground;
    bool m_fast = true;
    bool m_afterString = false; // the ESC just ended a string, so a following '\\' completes ST

    // UTF-8 decoder: the code point so far, bytes still expected and the range the next one must fall in
    // (narrower than 80..BF after E0, ED, F0 and F4, which is what rejects overlongs and surrogates).
    uint32_t m_utf8Cp = 0;
    uint8_t m_utf8Need = 0;
    uint8_t m_utf8Lo = 0x80;
    uint8_t m_utf8Hi = 0xBF;

    std::unique_ptr<char32_t[]> m_text;
    size_t m_textLen = 0;

    // ESC / CSI accumulators. m_paramIndex keeps counting past kMax so extra parameters are dropped.
    CsiParams m_params;
    int m_paramIndex = -1; // -1: no parameter byte seen yet
    char m_prefix = 0;
    Intermediates m_im;
    bool m_imOverflow = false;

    std::string m_osc;
    bool m_oscOverflow = false;

    // A query's DCS data; the queries are short, so a longer string is not one and is dropped whole.
    static constexpr size_t kMaxQueryBytes = 4096;
    std::string m_dcs;
    bool m_dcsParams = false;  // the header had parameters
    bool m_dcsCapture = false; // the string is a query being collected
    uint8_t m_dcsFinal = 0;
};

} // namespace vt
