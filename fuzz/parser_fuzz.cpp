// Feeds arbitrary bytes to the parser and checks what it hands out. The first byte chooses where the
// rest is cut into two reads; the events must not depend on the cut.
#include "vt/parser/Parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

// Keeps a compact log of events so two runs can be compared; adjacent prints are merged because the
// cut may land inside a run.
class Checker : public vt::ParserHandler {
public:
    std::u32string log;

    void print(std::u32string_view run) override
    {
        require(!run.empty());
        for (char32_t c : run) {
            require(c <= 0x10FFFF);
            require(c < 0xD800 || c > 0xDFFF);
            require(c >= 0x20 && c != 0x7F); // controls never reach print()
        }
        if (!m_inPrint)
            log += U'P';
        m_inPrint = true;
        log.append(run);
    }

    void execute(uint8_t control) override
    {
        require(control < 0x20 && control != 0x1B && control != 0x18 && control != 0x1A);
        event(U'X');
        log += control;
    }

    void escDispatch(const vt::Intermediates& im, uint8_t final) override
    {
        checkIntermediates(im);
        require(final >= 0x30 && final < 0x7F);
        event(U'E');
        log.append(im.bytes.begin(), im.bytes.begin() + im.count);
        log += final;
    }

    void csiDispatch(char prefix, const vt::CsiParams& params, const vt::Intermediates& im, uint8_t final) override
    {
        checkIntermediates(im);
        require(prefix == 0 || prefix == '?' || prefix == '>' || prefix == '<' || prefix == '=');
        require(params.count >= 0 && params.count <= vt::CsiParams::kMax);
        require(final >= 0x40 && final < 0x7F);
        event(U'C');
        log += static_cast<char32_t>(prefix);
        for (int i = 0; i < params.count; ++i) {
            const int32_t v = params.values[static_cast<size_t>(i)];
            require(v == vt::CsiParams::kOmitted || (v >= 0 && v <= 65535));
            log += static_cast<char32_t>(v + 1);
            log += params.isSub[static_cast<size_t>(i)] ? U':' : U';';
        }
        log.append(im.bytes.begin(), im.bytes.begin() + im.count);
        log += final;
    }

    void oscDispatch(std::string_view payload, vt::StringEnd end) override
    {
        require(payload.size() <= vt::Parser::kMaxStringBytes);
        for (unsigned char c : payload)
            require(c >= 0x20 && c != 0x7F);
        event(end == vt::StringEnd::bel ? U'B' : U'O'); // the answer's terminator must not depend on the cut
        log.append(payload.begin(), payload.end());
    }

private:
    void event(char32_t tag)
    {
        m_inPrint = false;
        log += tag;
    }

    static void checkIntermediates(const vt::Intermediates& im)
    {
        require(im.count >= 0 && im.count <= 2);
        for (int i = 0; i < im.count; ++i) {
            const char c = im.bytes[static_cast<size_t>(i)];
            require(c >= 0x20 && c < 0x30);
        }
    }

    bool m_inPrint = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t cut = input.empty() ? 0 : (static_cast<size_t>(data[0]) * input.size()) / 255;

    Checker whole;
    vt::Parser a(whole);
    a.feed(input);

    Checker split;
    vt::Parser b(split);
    b.feed(input.substr(0, cut));
    b.feed(input.substr(cut));
    require(whole.log == split.log);

    // After a reset the parser must behave as new.
    b.reset();
    Checker fresh;
    vt::Parser c(fresh);
    split.log.clear();
    b.feed("\x1B[1mok");
    c.feed("\x1B[1mok");
    require(split.log == fresh.log);
    return 0;
}
