// Writes the benchmark loads to files for the end-to-end run, where a terminal `cat`s them:
//   gen_loads DIR [NAME=MiB ...]      (default: ascii=32 sgr=16 unicode=16 scroll_region=8 cursor_motion=8)
// Each file is DIR/NAME.txt.
#include "BenchLoads.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One file to write: the name both picks the generator and becomes the file's base name.
struct Spec {
    std::string name;
    double mib;
};

// The text loads finish the line or move they are on, so they can run slightly past `bytes`; only
// "binary" has exactly that length. An empty result is how main recognises an unknown name.
std::string make(const std::string& name, size_t bytes)
{
    if (name == "ascii")
        return benchloads::plainAscii(bytes);
    if (name == "sgr")
        return benchloads::denseSgr(bytes);
    if (name == "unicode")
        return benchloads::unicodeWide(bytes);
    if (name == "scroll_region")
        return benchloads::scrollRegion(bytes);
    if (name == "cursor_motion")
        return benchloads::cursorMotion(bytes);
    if (name == "binary")
        return benchloads::randomBytes(bytes);
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_loads DIR [NAME=MiB ...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<Spec> specs;
    // All arguments are parsed before any load is built, so one without "=" ends the run with no
    // file written.
    for (int i = 2; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq) {
            std::fprintf(stderr, "gen_loads: expected NAME=MiB, got %s\n", argv[i]);
            return 2;
        }
        // The size may be fractional: "ascii=0.5" becomes {"ascii", 0.5}, later 524288 bytes.
        specs.push_back({std::string(argv[i], size_t(eq - argv[i])), std::atof(eq + 1)});
    }
    // A single NAME=MiB replaces the whole default set; "binary" is written only on request.
    if (specs.empty())
        specs = {{"ascii", 32}, {"sgr", 16}, {"unicode", 16}, {"scroll_region", 8}, {"cursor_motion", 8}};

    for (const Spec& spec : specs) {
        const std::string bytes = make(spec.name, size_t(spec.mib * 1024 * 1024));
        if (bytes.empty()) {
            std::fprintf(stderr, "gen_loads: unknown load %s\n", spec.name.c_str());
            return 2;
        }
        const std::string path = dir + "/" + spec.name + ".txt";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // fclose is part of the check because buffered bytes may reach the disk, and fail, only
        // then.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "gen_loads: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
