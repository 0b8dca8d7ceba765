// The font engine behind CreateFontA: one fontconfig look-up for a Traditional Chinese
// font, FreeType faces sized to the client's fixed cells, 1-bit glyphs rendered once and
// kept, and the Big5 decoding of one character through iconv's CP950.
#include "platform/gdi/gdi_object.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <string>
#include <unordered_map>

struct GdiFace {
    FT_Face ft = nullptr; // null once the engine was torn down at exit
    std::unordered_map<uint32_t, GdiGlyph> glyphs;
    std::unordered_map<uint32_t, bool> missing; // code points without a glyph
};

namespace {

// The faces this machine offers for Traditional Chinese, best first. Without any of them
// fontconfig still picks whatever font covers zh-tw.
const char* const kPreferredFamilies[] = {"AR PL UMing TW", "AR PL UKai TW",
                                          "Noto Sans Mono CJK TC"};
constexpr size_t kGlyphCacheMax = 4096; // a face forgets its glyphs beyond this many

// Samples that decide where the baseline sits in the cell: every printable ASCII
// character and a few tall and wide Chinese characters and punctuation marks.
const uint32_t kCjkSamples[] = {0x4E2D, 0x570B, 0x9AD4, 0x9F8D, 0x7684,
                                0xFF0C, 0x300C, 0x300D, 0x3002};

struct Engine {
    bool lookedUp = false;
    std::string file; // empty: no font found
    int faceIndex = 0;
    FT_Library ft = nullptr;
    iconv_t big5 = reinterpret_cast<iconv_t>(-1);
    int fonts = 0; // fonts created and not yet freed
    std::vector<GdiFace*> faces;
    bool gone = false; // torn down at exit: later calls touch no library

    void Release() {
        for (GdiFace* f : faces) {
            if (f->ft) FT_Done_Face(f->ft);
            f->ft = nullptr;
        }
        faces.clear();
        if (ft) FT_Done_FreeType(ft);
        ft = nullptr;
        if (big5 != reinterpret_cast<iconv_t>(-1)) iconv_close(big5);
        big5 = reinterpret_cast<iconv_t>(-1);
        lookedUp = false;
        file.clear();
    }
    ~Engine() {
        Release();
        gone = true;
    }
};
Engine gEngine;

// Asks fontconfig once for the font the client's faceless fonts map to. Only a font that
// fully covers Traditional Chinese is taken; the configuration is dropped right after.
void EngineLookUp() {
    gEngine.lookedUp = true;
    FcConfig* cfg = FcInitLoadConfigAndFonts();
    if (!cfg) return;
    FcPattern* pat = FcPatternCreate();
    for (const char* family : kPreferredFamilies)
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("zh-tw"));
    FcConfigSubstitute(cfg, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(cfg, pat, &result);
    if (match) {
        FcLangSet* langs = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-tw")) == FcLangEqual &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            gEngine.file = reinterpret_cast<const char*>(file);
            gEngine.faceIndex = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    FcConfigDestroy(cfg);
}

// Copies a rendered glyph slot as 0/1 pixels; grey embedded bitmaps are cut at half.
bool CopySlot(FT_GlyphSlot slot, GdiGlyph* g) {
    const FT_Bitmap& b = slot->bitmap;
    if (b.width > 0 && b.pixel_mode != FT_PIXEL_MODE_MONO && b.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    g->width = static_cast<int>(b.width);
    g->rows = static_cast<int>(b.rows);
    g->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g->on.assign(static_cast<size_t>(g->width) * static_cast<size_t>(g->rows), 0);
    int pitch = b.pitch < 0 ? -b.pitch : b.pitch;
    for (int r = 0; r < g->rows; ++r) {
        const unsigned char* src =
            b.buffer +
            static_cast<size_t>(b.pitch < 0 ? g->rows - 1 - r : r) * static_cast<size_t>(pitch);
        uint8_t* dst = g->on.data() + static_cast<size_t>(r) * static_cast<size_t>(g->width);
        for (int c = 0; c < g->width; ++c) {
            if (b.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[c] = (src[c >> 3] >> (7 - (c & 7))) & 1;
            else
                dst[c] = src[c] >= 128;
        }
    }
    return true;
}

bool RenderGlyph(FT_Face face, uint32_t codePoint, GdiGlyph* g) {
    FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0) return false; // no .notdef boxes: a missing glyph stays empty
    // A bitmap strike of this size is taken as it is; outlines are rendered 1-bit.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO)) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO))
        return false;
    return CopySlot(face->glyph, g);
}

// Sizes the face so that a double-byte character (two cells) fills its em square; a face
// made of bitmap strikes only takes the tallest strike that fits the cell.
bool FaceSize(FT_Face face, int width, int height) {
    int ppem = std::max(1, std::min(height, 2 * width));
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) == 0) return true;
    int best = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        int h = face->available_sizes[i].height;
        if (h <= height && (best < 0 || h > face->available_sizes[best].height)) best = i;
    }
    if (best < 0 && face->num_fixed_sizes > 0) best = 0;
    return best >= 0 && FT_Select_Size(face, best) == 0;
}

// The baseline: as low as the deepest descender among the samples allows, but never so low
// that the tallest Chinese sample loses its top rows (then descenders are cut instead).
// The samples stay in the glyph cache.
int ChooseBaseline(GdiObject* font) {
    int height = font->height;
    int below = 0, cjkAbove = 0;
    bool any = false;
    auto measure = [&](uint32_t cp, bool cjk) {
        const GdiGlyph* g = GdiFontGlyph(font, cp);
        if (!g || g->rows == 0) return;
        any = true;
        below = std::max(below, g->rows - g->top);
        if (cjk) cjkAbove = std::max(cjkAbove, g->top);
    };
    for (uint32_t cp = 0x21; cp < 0x7F; ++cp)
        measure(cp, false);
    for (uint32_t cp : kCjkSamples)
        measure(cp, true);
    int baseline;
    if (any) {
        baseline = std::max(height - below, std::min(cjkAbove, height));
    } else {
        baseline = static_cast<int>((font->face->ft->size->metrics.ascender + 32) >> 6);
    }
    return std::clamp(baseline, 1, height);
}

} // namespace

void GdiFontOpen(GdiObject* font) {
    ++gEngine.fonts;
    font->face = nullptr;
    font->baseline = font->height;
    if (gEngine.gone) return;
    if (!gEngine.lookedUp) EngineLookUp();
    if (gEngine.file.empty()) return;
    if (!gEngine.ft && FT_Init_FreeType(&gEngine.ft)) {
        gEngine.ft = nullptr;
        return;
    }
    FT_Face ft = nullptr;
    if (FT_New_Face(gEngine.ft, gEngine.file.c_str(), gEngine.faceIndex, &ft)) return;
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
    if (!FaceSize(ft, font->width, font->height)) {
        FT_Done_Face(ft);
        return;
    }
    auto* face = new GdiFace;
    face->ft = ft;
    gEngine.faces.push_back(face);
    font->face = face;
    font->baseline = ChooseBaseline(font);
}

void GdiFontClose(GdiObject* font) {
    if (GdiFace* face = font->face) {
        if (face->ft) FT_Done_Face(face->ft);
        auto& faces = gEngine.faces;
        faces.erase(std::remove(faces.begin(), faces.end(), face), faces.end());
        delete face;
        font->face = nullptr;
    }
    if (--gEngine.fonts == 0 && !gEngine.gone) gEngine.Release();
}

const GdiGlyph* GdiFontGlyph(GdiObject* font, uint32_t codePoint) {
    GdiFace* face = font->face;
    if (!face || !face->ft) return nullptr;
    auto it = face->glyphs.find(codePoint);
    if (it != face->glyphs.end()) return &it->second;
    if (face->missing.count(codePoint)) return nullptr;
    if (face->glyphs.size() + face->missing.size() >= kGlyphCacheMax) {
        face->glyphs.clear();
        face->missing.clear();
    }
    GdiGlyph g;
    if (!RenderGlyph(face->ft, codePoint, &g)) {
        face->missing[codePoint] = true;
        return nullptr;
    }
    return &face->glyphs.emplace(codePoint, std::move(g)).first->second;
}

uint32_t GdiBig5Decode(const uint8_t* bytes, int len) {
    if (len == 1) return bytes[0] < 0x80 ? bytes[0] : 0;
    if (len != 2 || gEngine.gone) return 0;
    if (gEngine.big5 == reinterpret_cast<iconv_t>(-1)) {
        gEngine.big5 = iconv_open("UTF-32LE", "CP950");
        if (gEngine.big5 == reinterpret_cast<iconv_t>(-1)) return 0;
    }
    char in[2] = {static_cast<char>(bytes[0]), static_cast<char>(bytes[1])};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 2, outLeft = sizeof out;
    size_t r = iconv(gEngine.big5, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv(gEngine.big5, nullptr, nullptr, nullptr, nullptr); // no state carries over
    if (r == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4) return 0;
    return static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 |
           static_cast<uint32_t>(out[2]) << 16 | static_cast<uint32_t>(out[3]) << 24;
}

const char* GdiTestFontFile(HFONT font, int* faceIndex) {
    GdiObject* f = GdiFromHandle(font, GdiKind::Font);
    if (!f || !f->face || !f->face->ft) return nullptr;
    if (faceIndex) *faceIndex = gEngine.faceIndex;
    return gEngine.file.c_str();
}

bool GdiTestGlyphReference(HFONT font, uint32_t codePoint, GdiGlyph* out) {
    GdiObject* f = GdiFromHandle(font, GdiKind::Font);
    if (!f || !f->face || !f->face->ft || !out) return false;
    FT_Face ft = f->face->ft;
    if (FT_Get_Char_Index(ft, codePoint) == 0) return false;
    if (FT_Load_Char(ft, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return false;
    const FT_Bitmap& b = ft->glyph->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_MONO || b.pitch < 0) return false;
    out->left = ft->glyph->bitmap_left;
    out->top = ft->glyph->bitmap_top;
    out->width = static_cast<int>(b.width);
    out->rows = static_cast<int>(b.rows);
    out->advance = static_cast<int>(ft->glyph->advance.x >> 6);
    out->on.clear();
    for (unsigned r = 0; r < b.rows; ++r)
        for (unsigned c = 0; c < b.width; ++c)
            out->on.push_back((b.buffer[r * b.pitch + c / 8] >> (7 - c % 8)) & 1);
    return true;
}
