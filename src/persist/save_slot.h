// The save-slot file: one saved game as a sequence of little-endian words. `SaveSnapshot` holds
// everything the file holds, in the file's own terms (names, words, strings); the engine fills it
// from its tables when saving and puts it back when loading. Encoding and decoding are pure: the
// file layout is fixed (saves written by earlier versions of the program load), decoding checks
// every count, length and tag against the bytes and refuses a damaged file whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/result.h"
#include "script/var_table.h"

namespace nem {

// Slots 0 ... 99 are the save screen's, slot 100 the quick save.
inline constexpr int kQuickSaveSlot = 100;
inline constexpr int kSlotCount = 101;
// The size the file was always built in. Larger saves are written whole (the buffer grows), so
// the layout stays the same; readers read the whole file whatever its size.
inline constexpr size_t kSlotBufferSize = 65536;
// Longest texts of the fixed fields: the memo and the 32-byte name fields, without their zero.
inline constexpr size_t kMemoFieldLength = 63;
inline constexpr size_t kNameFieldLength = 31;
inline constexpr size_t kMaxChoices = 15;
inline constexpr size_t kMaxChoiceText = 255;

// The file names of a slot inside the save folder: slots 0 ... 98 are "file01" ... "file99",
// slot 99 is "file00", slot 100 (quick) "file101"; the thumbnail has "c" after the number.
struct SlotFileNames {
  std::string data;       // "file01.dat"
  std::string thumbnail;  // "file01c.dat"
};
// nullopt for a number outside 0 ... 100.
std::optional<SlotFileNames> SlotFiles(int slot);

// A sound channel remembered by name: play mode (2 loop, 1 once, 0 none) and the file.
struct SavedSound {
  int32_t mode = 0;
  std::string name;
};

// One entry of the interpreter's call stack. The kind decides which fields the file holds:
// "jsb" the section label and the return line; "gsb" the script, the label, the return line and
// the position label; "wh" the loop's line; every other kind ("top", block records) its name.
struct SavedCall {
  std::string kind;
  std::string script;    // gsb
  std::string label;     // jsb, gsb
  int32_t line = 0;      // jsb, gsb, wh
  std::string position;  // gsb
};

struct SavedChoice {
  int32_t x = 0, y = 0, width = 0, height = 0;
  std::string text;  // at most 255 bytes
};

// A picture of a window, remembered by name and place (relative to the window).
struct SavedWindowPicture {
  std::string name;
  int32_t x = 0, y = 0;
};

struct SavedPagePrompt {
  std::string name;
  int32_t x = 0, y = 0;
  int32_t last_frame = 0;      // frame count - 1
  int32_t follows_cursor = 0;  // -1 placed at the text cursor, 0 at its own x, y
};

struct SavedPausePrompt {
  std::string name;
  int32_t x = 0, y = 0;
  int32_t last_frame = 0;  // frame count - 1
};

struct SavedWindowButton {
  std::string picture;
  std::string command;
  int32_t x = 0, y = 0;
  std::string label;  // label picture, empty when none
  int32_t label_x = 0, label_y = 0;
};

struct SavedWindow {
  std::array<uint8_t, 4> flags{};
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t tint_percent = 0;
  int32_t area_x = 0, area_y = 0, area_width = 0, area_height = 0;
  uint8_t tint_red = 0, tint_green = 0, tint_blue = 0;
  int32_t opacity = 0;  // the opacity setting copied into the window (a load takes the current one)
  int32_t left_margin = 0, top_margin = 0;
  int32_t line_spacing = 0, character_spacing = 0;
  int32_t lines_per_window = 0, characters_per_line = 0;
  // Present only while the picture is loaded.
  std::optional<SavedWindowPicture> frame;
  std::optional<SavedPagePrompt> page_prompt;
  std::optional<SavedPausePrompt> pause_prompt;
  std::vector<SavedWindowButton> buttons;
};

// The sixteen words of a sprite. Without a picture (empty name) the file holds zero for the
// name, x, y, strip and frame whatever these fields say.
struct SavedSprite {
  std::string name;
  int32_t x = 0, y = 0;
  int32_t strip = 0, frame = 0;
  int32_t layer = 0, blend = 0, anchor = 0;
  int32_t pattern = 0;  // unsigned 16-bit in the record
};

// The screen-wide looks and two script settings.
struct SavedLooks {
  int32_t raster_state = 0, raster_type = 0;
  int32_t fill_colour = 0;
  int32_t readal = 1;
  int32_t cancel_result = -1;  // of `rbtn`
  int32_t weather_state = 0, weather_kind = 0;
  int32_t overlay_state = 0;
  std::string overlay_name;
  int32_t overlay_dx = 0, overlay_dy = 0;
};

// A button of the `btn` command; an empty picture name is a free entry of the table.
struct SavedScriptButton {
  std::string picture;
  int32_t x = 0, y = 0;
  std::string caption;
  int32_t caption_x = 0, caption_y = 0;
};

struct SavedGauge {
  uint8_t red = 0, green = 0, blue = 0;
  int8_t tint = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t shown = 0;
  int32_t direction = 0, maximum = 0, value = 0;
};

struct SaveSnapshot {
  // ---- header ---------------------------------------------------------------------------------
  std::string memo;     // at most 63 bytes are kept
  std::string comment;  // the save screen's text, at most 31 bytes
  std::string voice;    // voice of the newest backlog page, empty when none
  // The script position: script, section label, position label (31 bytes each at most).
  std::string script_name, section_label, position_label;
  int32_t line_number = 0;
  int32_t read_offset = 0;  // bytes from the page start; the loader bounds it by the page it builds
  std::string text_log;
  std::string page_text;  // from the log start to its end

  SavedSound music;
  int32_t music_state = 0;
  SavedSound voice_or_effect;
  SavedSound ambient;
  int32_t filter_mode = 0;
  int32_t current_window = -1;  // -1 none, else an index into `windows`
  int32_t play_mode = 0;
  int32_t wait_state = 0;
  int32_t start_flag = 0;
  int32_t text_continues = 0;

  // ---- sections -------------------------------------------------------------------------------
  std::vector<SavedCall> call_stack;  // outermost first
  // The script variables and the named constants: records of type '%', '!', '$' and '*'
  // (containers, whose elements are named "que", "stack" or "pool" after their kind). The file
  // gives no element count: the reader takes the entries after a container as its elements
  // while they carry one of those names (all the same one) and a value type, so a container
  // saved empty reads back empty. A plain variable named exactly "que", "stack" or "pool" right
  // after a container of that kind (or after an empty one) cannot be told from an element.
  VarTable variables;
  VarTable constants;
  std::vector<SavedChoice> choices;
  std::vector<SavedWindow> windows;
  std::vector<SavedSprite> sprites;
  SavedLooks looks;
  std::vector<SavedScriptButton> buttons;
  std::vector<SavedGauge> gauges;
};

// The slot file's bytes. Texts longer than their fixed field are cut at a character boundary;
// records of other types than the four above are left out.
std::vector<uint8_t> EncodeSlot(const SaveSnapshot& snapshot);

// True when the bytes begin with the in-use word (the loader's "no data saved" test).
bool SlotInUse(std::span<const uint8_t> bytes);

// The snapshot of a slot file; a file that is not in use, truncated, damaged or foreign is
// refused with a message saying what is wrong and where.
Result<SaveSnapshot> DecodeSlot(std::span<const uint8_t> bytes);

// Writes the slot file and, when `thumbnail` is not empty, the thumbnail file (raw 32-bit
// pixels) into `save_folder`, each crash-safe: a crash or a full disk leaves the old file whole.
// False when the slot number is outside 0 ... 100 or a write failed.
bool WriteSlot(platform::Files& files, std::string_view save_folder, int slot, const SaveSnapshot& snapshot,
               std::span<const uint32_t> thumbnail = {});

// Reads and decodes the slot file; a missing file is refused like a damaged one (the loader
// tells the two apart with `Exists` when it needs to).
Result<SaveSnapshot> ReadSlot(platform::Files& files, std::string_view save_folder, int slot);

}  // namespace nem
