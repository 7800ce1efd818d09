/*
 * Tells whether the installed fonts can draw a character, using the coverage fontconfig reports.
 * The sets are built once, on a background thread or at the first query, and then only read. Most
 * characters are looked up in the union of all faces, those of the listed scripts only in faces
 * whose layout names the script. There is no lock, so one thread must make all calls on an object.
 */
#include "ui/render/InstalledFaces.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <fontconfig/fontconfig.h>
#include <iterator>

namespace {

// Scripts Qt draws only from a face whose OpenType layout names them, with the layout's tags.
struct ShapedScript {
    QChar::Script script;
    // Separated by spaces; "nko " splits into "nko" and an empty piece, which the loop skips.
    const char* tags;
};
constexpr ShapedScript kShapedScripts[] = {
    {QChar::Script_Syriac, "syrc"},          {QChar::Script_Thaana, "thaa"},
    {QChar::Script_Devanagari, "deva dev2"}, {QChar::Script_Bengali, "beng bng2"},
    {QChar::Script_Gurmukhi, "guru gur2"},   {QChar::Script_Gujarati, "gujr gjr2"},
    {QChar::Script_Oriya, "orya ory2"},      {QChar::Script_Tamil, "taml tml2"},
    {QChar::Script_Telugu, "telu tel2"},     {QChar::Script_Kannada, "knda knd2"},
    {QChar::Script_Malayalam, "mlym mlm2"},  {QChar::Script_Sinhala, "sinh"},
    {QChar::Script_Khmer, "khmr"},           {QChar::Script_Nko, "nko "},
};

} // namespace

struct InstalledFaces::Sets {
    FcCharSet* all = nullptr;
    // Runs parallel to kShapedScripts: the set at k belongs to the script at k.
    FcCharSet* shaped[std::size(kShapedScripts)] = {};

    Sets()
    {
        // The same configuration Qt matches fonts in.
        all = FcCharSetCreate();
        for (FcCharSet*& set : shaped)
            set = FcCharSetCreate();
        FcPattern* any = FcPatternCreate();
        // The empty pattern matches every face; only these two properties are fetched.
        FcObjectSet* wanted = FcObjectSetBuild(FC_CHARSET, FC_CAPABILITY, nullptr);
        if (FcFontSet* faces = FcFontList(nullptr, any, wanted)) {
            for (int i = 0; i < faces->nfont; ++i) {
                FcCharSet* has = nullptr;
                // The set still belongs to the face list, so it is merged into sets of our own
                // before the list is destroyed.
                if (FcPatternGetCharSet(faces->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch)
                    continue;
                FcCharSetMerge(all, has, nullptr);
                FcChar8* capability = nullptr;
                if (FcPatternGetString(faces->fonts[i], FC_CAPABILITY, 0, &capability) != FcResultMatch)
                    continue;
                const QByteArray layouts(reinterpret_cast<const char*>(capability));
                // A face naming both tags of a script is merged twice, which changes nothing in a
                // union.
                for (size_t k = 0; k < std::size(kShapedScripts); ++k)
                    for (const QByteArray& tag : QByteArray(kShapedScripts[k].tags).split(' '))
                        if (!tag.isEmpty() && layouts.contains("otlayout:" + tag))
                            FcCharSetMerge(shaped[k], has, nullptr);
            }
            FcFontSetDestroy(faces);
        }
        FcObjectSetDestroy(wanted);
        FcPatternDestroy(any);
    }
    ~Sets()
    {
        FcCharSetDestroy(all);
        for (FcCharSet* set : shaped)
            FcCharSetDestroy(set);
    }
    Sets(const Sets&) = delete;
    Sets& operator=(const Sets&) = delete;

    bool has(char32_t cp) const
    {
        if (cp > 0x10ffff)
            return false;
        const QChar::Script script = QChar::script(cp);
        // For a listed script its own set decides, even if a face without the layout has the
        // character.
        for (size_t k = 0; k < std::size(kShapedScripts); ++k)
            if (kShapedScripts[k].script == script)
                return FcCharSetHasChar(shaped[k], FcChar32(cp));
        return FcCharSetHasChar(all, FcChar32(cp));
    }
};

InstalledFaces::InstalledFaces() = default;
InstalledFaces::~InstalledFaces() = default; // waits for a read still under way

// Does nothing once a read is running or finished.
void InstalledFaces::readInBackground()
{
    if (m_sets || m_reading.valid())
        return;
    ++m_reads;
    m_reading = std::async(std::launch::async, [] { return std::unique_ptr<const Sets>(new Sets); });
}

bool InstalledFaces::has(char32_t cp)
{
    if (!m_sets) {
        if (m_reading.valid()) {
            // Blocks until the background read ends. It also empties the future, so from here on
            // m_sets marks the work as done.
            m_sets = m_reading.get();
        } else {
            ++m_reads;
            // Nobody started a read, so it happens here and the caller waits.
            m_sets = std::make_unique<const Sets>();
        }
    }
    return m_sets->has(cp);
}
