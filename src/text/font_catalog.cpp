/*
 * Finds font files by face name and lists the installed families, through fontconfig. Find turns
 * the Shift-JIS name into UTF-8, asks FindFamily for that family and then for its aliases, and
 * stores the answer in found_. Families makes its own query and merges the faces of each family
 * into one record. The queries share the configuration loaded by the constructor and come back
 * empty when it could not be loaded.
 */
#include "text/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/sjis.h"
#include "text/font_names.h"

namespace nem {
namespace {

// The header holds the configuration as void* and so needs no fontconfig include; the cast back is
// kept in this one place.
FcConfig* Config(void* p) {
  return static_cast<FcConfig*>(p);
}

// These deleters free the fontconfig objects on every return path. Strings and language sets read
// from a pattern belong to that pattern, so they have to be copied before the font set goes.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* p) const { FcObjectSetDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* p) const { FcFontSetDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using ObjectSet = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

const char* Str(const FcChar8* s) {
  return reinterpret_cast<const char*>(s);
}

// The family names of a pattern with their languages (a language may be missing).
std::vector<std::pair<std::string, std::string>> FamilyNames(FcPattern* p) {
  std::vector<std::pair<std::string, std::string>> names;
  FcChar8* family = nullptr;
  // Family names and their languages are parallel lists, so the same index i pairs them. A query
  // that didn't ask for FC_FAMILYLANG yields empty languages.
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    FcChar8* lang = nullptr;
    const bool has_lang = FcPatternGetString(p, FC_FAMILYLANG, i, &lang) == FcResultMatch;
    names.emplace_back(Str(family), has_lang ? Str(lang) : "");
  }
  return names;
}

// The name shown for a family: its Japanese name, else its first.
std::string ShownName(FcPattern* p) {
  const auto names = FamilyNames(p);
  if (names.empty()) return {};
  for (const auto& [name, lang] : names) {
    if (lang == "ja") return name;
  }
  return names.front().first;
}

bool SameAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Folds only A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters
           // must match exactly.
           auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return low(x) == low(y);
         });
}

}  // namespace

FontCatalog::FontCatalog() : config_(FcInitLoadConfigAndFonts()) {}

FontCatalog::~FontCatalog() {
  if (config_) FcConfigDestroy(Config(config_));
}

std::optional<FontFile> FontCatalog::FindFamily(std::string_view family_utf8) const {
  if (!config_ || family_utf8.empty()) return std::nullopt;
  Pattern pattern(FcPatternCreate());
  // fontconfig needs a terminated string, which a string_view does not promise.
  const std::string family(family_utf8);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Restricts the search to outline faces, so a family with only bitmap faces is not found.
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  ObjectSet objects(FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr));
  FontSet set(FcFontList(Config(config_), pattern.get(), objects.get()));
  if (!set) return std::nullopt;
  // The upright regular face of the family; among equals the first file name (so the choice does
  // not depend on the order fontconfig lists them in).
  std::optional<FontFile> best;
  int best_score = 0;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    bool named = false;
    // A face counts only if one of its own names equals the whole requested name, whichever
    // language that name is in.
    for (const auto& [name, lang] : FamilyNames(p)) named = named || SameAsciiCase(name, family_utf8);
    FcChar8* file = nullptr;
    if (!named || FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
    // A face that doesn't state its weight or slant is scored as regular and upright.
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    // Lower is better. Upright regular scores 0, upright bold (200 against 80) scores 120 and
    // slanted regular 1000, so an upright face of any standard weight beats a slanted one.
    const int score = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
    FontFile candidate{Str(file), index};
    if (!best || score < best_score || (score == best_score && candidate.path < best->path)) {
      best = candidate;
      best_score = score;
    }
  }
  return best;
}

std::optional<FontFile> FontCatalog::Find(std::string_view face_sjis) const {
  const std::string key(face_sjis);
  // A stored empty answer is returned as well, so a face known to be absent is not searched for
  // again.
  if (auto it = found_.find(key); it != found_.end()) return it->second;
  const std::string face = SjisToUtf8(face_sjis);
  std::optional<FontFile> file = FindFamily(face);
  for (std::string_view family : FaceAliases(face)) {
    // Tested before each alias, so the face's own family wins and the aliases are tried in order
    // until one is found.
    if (file) break;
    file = FindFamily(family);
  }
  // The key is the original Shift-JIS name, not the alias that matched. This writes to found_
  // inside a const method, so calls from several threads would need a lock.
  found_.emplace(key, file);
  return file;
}

bool FontCatalog::HasFamily(std::string_view family_utf8) const {
  // Skips aliases and stored answers: true means the family itself is installed with an outline
  // face.
  return FindFamily(family_utf8).has_value();
}

std::vector<InstalledFace> FontCatalog::Families() const {
  std::vector<InstalledFace> out;
  if (!config_) return out;
  // An empty pattern matches every font, bitmap ones included; the outline flag tells them apart
  // later.
  Pattern pattern(FcPatternCreate());
  ObjectSet objects(FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_LANG, FC_OUTLINE, FC_SPACING, nullptr));
  FontSet set(FcFontList(Config(config_), pattern.get(), objects.get()));
  if (!set) return out;
  // One record per family; a family counts as Japanese, outline or fixed pitch when any of its
  // faces does.
  std::map<std::string, InstalledFace> families;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    const std::string name = ShownName(p);
    if (name.empty()) continue;
    // Creates the record with all flags false or returns the existing one. The flags are only ever
    // set to true below, so the order of the faces doesn't matter.
    InstalledFace& face = families[name];
    face.family = name;
    FcLangSet* langs = nullptr;
    // FcLangEqual is 0, so the result must be compared with it and not used as a truth value.
    // Partial language matches don't count.
    if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual) {
      face.japanese = true;
    }
    FcBool outline = FcFalse;
    if (FcPatternGetBool(p, FC_OUTLINE, 0, &outline) == FcResultMatch && outline) face.outline = true;
    // A face without a spacing value is taken as proportional.
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetInteger(p, FC_SPACING, 0, &spacing) == FcResultMatch &&
        (spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL)) {
      face.fixed_pitch = true;
    }
  }
  // The map is ordered by name, which gives the sorted result; the records can be moved out
  // because the map is dropped right after.
  for (auto& [name, face] : families) out.push_back(std::move(face));
  return out;
}

}  // namespace nem
