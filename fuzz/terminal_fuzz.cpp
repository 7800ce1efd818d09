// Feeds arbitrary bytes to a whole terminal. The first three bytes choose where the rest is cut into
// two writes and the size the terminal is resized to between them.
#include "vt/screen/Terminal.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
    const size_t cut = input.empty() ? 0 : (static_cast<size_t>(data[0]) * input.size()) / 255;
    // Includes degenerate sizes (0 and 1) that a misbehaving view could ask for.
    const int columns = data[1] % 200;
    const int rows = data[2] % 70;

    vt::Terminal term(80, 24, 200);
    vt::TerminalEvents events; // every event taken and dropped, so their paths run too
    term.setEvents(&events);

    term.write(input.substr(0, cut));
    (void)term.screenText();
    term.resize(columns, rows);
    term.write(input.substr(cut));
    (void)term.screenText();
    (void)term.bufferText();
    (void)term.cursor();
    term.resize(80, 24);
    (void)term.screenText();
    return 0;
}
