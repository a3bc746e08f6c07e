#include "engine/app/font_check.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace vesk::app {
namespace {

// Glyphs may reach this many em beyond their origin, and a line may be from half an em
// to this many em high: real fonts stay well inside, and the interface's glyph pictures
// stay a few hundred pixels at most.
constexpr std::int64_t kMostEms = 2;
constexpr std::int64_t kTallestLine = 4;

struct Table {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The file's bytes read big-endian, as the format stores them; callers check the bounds.
std::uint32_t U16(std::string_view bytes, std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) << 8 | std::uint8_t(bytes[at + 1]);
}
std::int32_t S16(std::string_view bytes, std::size_t at) { return std::int16_t(std::uint16_t(U16(bytes, at))); }
std::uint32_t U32(std::string_view bytes, std::size_t at) { return U16(bytes, at) << 16 | U16(bytes, at + 2); }

// The tables the reader looks up, each of them within the file and at least `least` long.
class Tables {
public:
    bool Read(std::string_view bytes, std::string& why) {
        if (bytes.size() < 12) return Fail(why, "it isn't a TrueType font");
        const std::string_view tag = bytes.substr(0, 4);
        if (tag == "ttcf") return Fail(why, "it is a collection of fonts");
        if (tag == "OTTO") return Fail(why, "it has no TrueType outlines");
        if (tag != std::string_view("\0\1\0\0", 4) && tag != "true") return Fail(why, "it isn't a TrueType font");
        const std::size_t count = U16(bytes, 4);
        if (count == 0 || 12 + 16 * count > bytes.size()) return Fail(why, "its table of tables is damaged");
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = 12 + 16 * i;
            const Table table{U32(bytes, record + 8), U32(bytes, record + 12)};
            if (table.offset > bytes.size() || table.length > bytes.size() - table.offset) {
                return Fail(why, "its " + std::string(bytes.substr(record, 4)) + " table lies outside the file");
            }
            tables_[std::string(bytes.substr(record, 4))] = table;
        }
        return true;
    }
    // The table, when the file has it and it is at least `least` bytes long.
    bool Find(const char* tag, std::size_t least, Table& table, std::string& why) const {
        const auto found = tables_.find(tag);
        if (found == tables_.end()) return Fail(why, std::string("it has no ") + tag + " table");
        if (found->second.length < least) return Fail(why, std::string("its ") + tag + " table is cut short");
        table = found->second;
        return true;
    }

private:
    static bool Fail(std::string& why, std::string text) {
        why = std::move(text);
        return false;
    }
    std::map<std::string, Table> tables_;
};

// The numbers of the font's header tables the reader scales and measures with.
struct Shape {
    std::int64_t unitsPerEm = 0;
    std::uint32_t glyphs = 0;
    bool longLocations = false;
    Table loca, glyf;
};

bool CheckHeaders(std::string_view bytes, const Tables& tables, Shape& shape, std::string& why) {
    Table head, maxp, hhea, hmtx;
    if (!tables.Find("head", 54, head, why) || !tables.Find("maxp", 6, maxp, why) ||
        !tables.Find("hhea", 36, hhea, why) || !tables.Find("hmtx", 0, hmtx, why) ||
        !tables.Find("loca", 0, shape.loca, why) || !tables.Find("glyf", 0, shape.glyf, why)) {
        return false;
    }
    shape.unitsPerEm = U16(bytes, head.offset + 18);
    const std::uint32_t locationFormat = U16(bytes, head.offset + 50);
    shape.glyphs = U16(bytes, maxp.offset + 4);
    if (shape.unitsPerEm < 16 || shape.unitsPerEm > 16384 || locationFormat > 1 || shape.glyphs == 0) {
        why = "its header is damaged";
        return false;
    }
    shape.longLocations = locationFormat == 1;
    const std::int64_t line = std::int64_t(S16(bytes, hhea.offset + 4)) - S16(bytes, hhea.offset + 6);
    if (2 * line < shape.unitsPerEm || line > kTallestLine * shape.unitsPerEm) {
        why = "its line height is out of all proportion";
        return false;
    }
    const std::uint32_t widths = U16(bytes, hhea.offset + 34);
    if (widths == 0 || widths > shape.glyphs || hmtx.length < 4 * std::size_t(widths) + 2 * std::size_t(shape.glyphs - widths)) {
        why = "its glyph widths are damaged";
        return false;
    }
    return true;
}

// Where glyph n's bytes begin within the glyph table, as the location table says.
std::size_t Location(std::string_view bytes, const Shape& shape, std::uint32_t n) {
    return shape.longLocations ? U32(bytes, shape.loca.offset + 4 * std::size_t(n))
                               : 2 * std::size_t(U16(bytes, shape.loca.offset + 2 * std::size_t(n)));
}

// Every glyph's bytes lie in order within the glyph table.
bool CheckLocations(std::string_view bytes, const Shape& shape, std::string& why) {
    const std::size_t entry = shape.longLocations ? 4 : 2;
    if (shape.loca.length < entry * (std::size_t(shape.glyphs) + 1)) {
        why = "its glyph locations are cut short";
        return false;
    }
    std::size_t previous = 0;
    for (std::uint32_t n = 0; n <= shape.glyphs; ++n) {
        const std::size_t at = Location(bytes, shape, n);
        if (at < previous || at > shape.glyf.length) {
            why = "its glyph locations are damaged";
            return false;
        }
        previous = at;
    }
    return true;
}

// The character maps the reader may choose: Unicode ones, as it picks them.
bool IsUnicodeMap(std::uint32_t platform, std::uint32_t encoding) {
    return platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
}

std::size_t UnicodeMaps(std::string_view bytes, const Tables& tables, std::string& why) {
    Table cmap;
    if (!tables.Find("cmap", 4, cmap, why)) return 0;
    const std::size_t count = U16(bytes, cmap.offset + 2);
    if (4 + 8 * count > cmap.length) {
        why = "its character map is cut short";
        return 0;
    }
    std::size_t unicode = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = cmap.offset + 4 + 8 * i;
        if (!IsUnicodeMap(U16(bytes, record), U16(bytes, record + 2))) continue;
        if (U32(bytes, record + 4) >= cmap.length) {
            why = "its character map is damaged";
            return 0;
        }
        ++unicode;
    }
    if (unicode == 0) why = "it has no Unicode character map";
    return unicode;
}

bool Within(std::int64_t value, std::int64_t reach) { return value >= -reach && value <= reach; }

// The box a glyph's header claims, which the reader sizes the glyph's picture by.
bool BoxIsSane(std::string_view bytes, const Shape& shape, std::uint32_t glyph) {
    const Table at{shape.glyf.offset + Location(bytes, shape, glyph),
                   Location(bytes, shape, glyph + 1) - Location(bytes, shape, glyph)};
    if (at.length == 0) return true;  // an empty glyph, such as the space
    if (at.length < 10) return false;
    const std::int64_t reach = kMostEms * shape.unitsPerEm;
    const std::int32_t x0 = S16(bytes, at.offset + 2), y0 = S16(bytes, at.offset + 4);
    const std::int32_t x1 = S16(bytes, at.offset + 6), y1 = S16(bytes, at.offset + 8);
    return x0 <= x1 && y0 <= y1 && Within(x0, reach) && Within(x1, reach) && Within(y0, reach) && Within(y1, reach);
}

struct FreeTypeDone {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// FreeType reads every Unicode character map the file has and loads every glyph the
// ranges need, within the proportions above.
bool CheckWithFreeType(std::string_view bytes, const Shape& shape, std::size_t unicodeMaps, const ImWchar* ranges,
                       std::string& why) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        why = "the font library didn't start";
        return false;
    }
    std::unique_ptr<FT_LibraryRec_, FreeTypeDone> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Memory_Face(rawLibrary, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0,
                           &rawFace) != 0) {
        why = "it can't be read as a font";
        return false;
    }
    std::unique_ptr<FT_FaceRec_, FreeTypeDone> face(rawFace);
    std::vector<FT_CharMap> maps;
    for (FT_Int i = 0; i < rawFace->num_charmaps; ++i) {
        FT_CharMap map = rawFace->charmaps[i];
        if (IsUnicodeMap(map->platform_id, map->encoding_id)) maps.push_back(map);
    }
    // FreeType leaves out a character map it finds damaged; the other reader would use it.
    if (maps.size() != unicodeMaps) {
        why = "its character map is damaged";
        return false;
    }
    std::set<FT_UInt> glyphs;
    for (FT_CharMap map : maps) {
        if (FT_Set_Charmap(rawFace, map) != 0) {
            why = "its character map is damaged";
            return false;
        }
        for (const ImWchar* range = ranges; range[0] != 0 && range[1] != 0; range += 2) {
            for (FT_ULong code = range[0]; code <= range[1]; ++code) {
                if (const FT_UInt glyph = FT_Get_Char_Index(rawFace, code)) glyphs.insert(glyph);
            }
        }
    }
    const std::int64_t reach = kMostEms * shape.unitsPerEm;
    for (const FT_UInt glyph : glyphs) {
        bool sane = glyph < shape.glyphs && BoxIsSane(bytes, shape, glyph) &&
                    FT_Load_Glyph(rawFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
        if (sane && rawFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_BBox box;
            FT_Outline_Get_CBox(&rawFace->glyph->outline, &box);
            sane = Within(box.xMin, reach) && Within(box.xMax, reach) && Within(box.yMin, reach) && Within(box.yMax, reach);
        }
        if (!sane) {
            why = "its glyph " + std::to_string(glyph) + " is damaged";
            return false;
        }
    }
    return true;
}

}  // namespace

bool CheckFont(std::string_view bytes, const ImWchar* ranges, std::string& why) {
    Tables tables;
    Shape shape;
    if (!tables.Read(bytes, why) || !CheckHeaders(bytes, tables, shape, why) || !CheckLocations(bytes, shape, why)) {
        return false;
    }
    const std::size_t unicodeMaps = UnicodeMaps(bytes, tables, why);
    return unicodeMaps > 0 && CheckWithFreeType(bytes, shape, unicodeMaps, ranges, why);
}

}  // namespace vesk::app
