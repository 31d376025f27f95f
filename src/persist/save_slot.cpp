/*
 * Turns a snapshot of a running game into the bytes of a save slot and back, and stores them with
 * a thumbnail in the save folder. EncodeSlot and DecodeSlot walk the same sections in the same
 * order, so a change to one needs the matching change in the other. Sections begin with a tag and
 * mostly carry no count; the reader goes on until it sees the next section's tag. SlotWriter cuts
 * texts to what the reader accepts. SlotReader remembers its first failure, which lets DecodeSlot
 * read long runs of fields and report the error at the end.
 */
#include "persist/save_slot.h"

#include <bit>
#include <cstdio>
#include <limits>

#include "persist/file_store.h"
#include "persist/words.h"
#include "platform/sjis.h"

namespace nem {

namespace {

// Bytes a name takes in the file, whatever its length. SlotWriter::Name cuts the text to
// kNameFieldLength before it fills the field.
constexpr size_t kNameField = 32;
constexpr size_t kMemoField = 64;
constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

// The element names of the three container kinds. An element entry in the file is recognised
// by one of these names (and, after the first, by the first one's name), so a container saved
// without elements is followed at once by the next variable and still reads back empty.
bool IsElementName(std::string_view name) {
  return name == "que" || name == "stack" || name == "pool";
}

// The types whose record is a name, a type and one value. The container type '*' is not among
// them, since elements follow it instead of a value.
bool IsValueType(int32_t type) {
  return type == '%' || type == '!' || type == '$';
}

// The text as the file can hold it: up to its first zero byte (a zero would end it early and
// move everything after it), cut to `max` bytes without splitting a two-byte character.
std::string_view Fit(std::string_view text, size_t max = kNoLimit) {
  if (const size_t zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
  if (text.size() <= max) return text;
  size_t end = 0;
  while (end < text.size()) {
    // A lead byte at the very end of the text has no partner and counts as one byte.
    const size_t width = IsSjisLead(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
    // With max 5 and three two-byte characters, end goes 0, 2, 4; the next step would reach 6, so
    // four bytes are kept.
    if (end + width > max) break;
    end += width;
  }
  return text.substr(0, end);
}

// The first argument becomes the highest byte: 1, 2, 3, 4 give 0x01020304. ByteOf takes them out
// again with the shifts 24, 16, 8 and 0.
int32_t PackBytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return static_cast<int32_t>(uint32_t{a} << 24 | uint32_t{b} << 16 | uint32_t{c} << 8 | uint32_t{d});
}

uint8_t ByteOf(int32_t word, int shift) {
  // The shift is done unsigned, and the cast keeps the lowest byte: for 0x01020304 and shift 16
  // the shifted value is 0x0102 and the result 2.
  return static_cast<uint8_t>(static_cast<uint32_t>(word) >> shift);
}

// Puts the slot's texts through Fit on their way into a WordWriter, so that a zero byte or an
// overlong name cannot shift the fields behind it.
class SlotWriter {
 public:
  SlotWriter() { out_.Reserve(kSlotBufferSize); }
  void Word(int32_t value) { out_.Word(value); }
  void Name(std::string_view text) { out_.Field(Fit(text, kNameFieldLength), kNameField); }
  void String(std::string_view text) { out_.String(Fit(text)); }
  template <size_t N>
  void Tag(const char (&tag)[N]) {
    out_.Tag(tag);
  }
  void Sound(const SavedSound& sound) {
    Word(sound.mode);
    Name(sound.name);
  }
  void Values(const VarTable& table);
  void Window(const SavedWindow& w);
  std::vector<uint8_t> Finish() { return std::move(out_.bytes()); }
  // For fields of another width than a name, such as the memo. Texts written this way need their
  // own call of Fit.
  WordWriter& raw() { return out_; }

 private:
  void Value(const VarRecord& record);
  WordWriter out_;
};

void SlotWriter::Value(const VarRecord& record) {
  // Cut to the same limit that SlotReader::Values passes when it reads the name.
  String(Fit(record.name, kMaxRecordName));
  Word(static_cast<unsigned char>(record.type));
  if (record.type == '%') {
    Word(record.i);
  } else if (record.type == '!') {
    Word(static_cast<int32_t>(std::bit_cast<uint32_t>(record.f)));
  } else if (record.type == '$') {
    String(record.s);
  }
}

// Writes the records one after another with neither a count nor an end mark; the caller's next tag
// ends the list. A container's elements follow it directly as ordinary entries, and the reader
// tells them from the next variable by their names.
void SlotWriter::Values(const VarTable& table) {
  for (const VarRecord& record : table) {
    if (IsValueType(record.type)) {
      Value(record);
    } else if (record.type == '*') {
      String(Fit(record.name, kMaxRecordName));
      Word('*');
      // The name and type are already written, so a container without a table reads back as an
      // empty one.
      if (!record.table) continue;
      for (const VarRecord& element : *record.table) {
        // Containers go one level deep: a container inside a container is not written.
        if (IsValueType(element.type)) Value(element);
      }
    }
  }
}

// Writes 18 fixed words, then up to four optional blocks in the order FRM, FP, PP, BTN. The reader
// asks for each tag once and in this order, so a block written out of turn would not be
// recognised.
void SlotWriter::Window(const SavedWindow& w) {
  Word(PackBytes(w.flags[0], w.flags[1], w.flags[2], w.flags[3]));
  for (int32_t v :
       {w.x, w.y, w.width, w.height, w.tint_percent, w.area_x, w.area_y, w.area_width, w.area_height})
    Word(v);
  Word(PackBytes(w.tint_red, w.tint_green, w.tint_blue, 0));
  for (int32_t v : {w.opacity, w.left_margin, w.top_margin, w.line_spacing, w.character_spacing,
                    w.lines_per_window, w.characters_per_line})
    Word(v);
  if (w.frame) {
    Tag("FRM");
    Name(w.frame->name);
    Word(w.frame->x);
    Word(w.frame->y);
  }
  if (w.page_prompt) {
    Tag("FP");
    Name(w.page_prompt->name);
    for (int32_t v :
         {w.page_prompt->x, w.page_prompt->y, w.page_prompt->last_frame, w.page_prompt->follows_cursor})
      Word(v);
  }
  if (w.pause_prompt) {
    Tag("PP");
    Name(w.pause_prompt->name);
    for (int32_t v : {w.pause_prompt->x, w.pause_prompt->y, w.pause_prompt->last_frame}) Word(v);
  }
  // A button always has a picture; one without a name could not be told from the next block.
  bool tagged = false;
  for (const SavedWindowButton& b : w.buttons) {
    // Tested after the cut, because a name that starts with a zero byte would also be written as
    // an empty field.
    if (Fit(b.picture, kNameFieldLength).empty()) continue;
    // The tag waits for the first button that is really written. The reader takes at least one
    // button after BTN, so a tag with nothing behind it would make it read the following data as a
    // button.
    if (!tagged) Tag("BTN");
    tagged = true;
    Name(b.picture);
    Name(b.command);
    Word(b.x);
    Word(b.y);
    Name(b.label);
    Word(b.label_x);
    Word(b.label_y);
  }
}

// Reads the file front to back; the first failure keeps its message and every later read fails.
class SlotReader {
 public:
  explicit SlotReader(std::span<const uint8_t> bytes) : in_(bytes) {}

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Returns false so that a caller can fail and return in one step. Later messages are dropped,
  // since they would merely follow from the first.
  bool Fail(std::string message) {
    if (error_.empty()) {
      error_ = "the save file is damaged: " + message + " (at byte " + std::to_string(in_.position()) + ")";
    }
    return false;
  }

  // Gives 0 after a failure, so callers may read several words in a row unchecked. A loop or range
  // check that depends on the value has to ask failed() as well.
  int32_t Word(const char* what) {
    if (failed()) return 0;
    auto value = in_.Word();
    if (!value) {
      Fail(std::string("it ends inside ") + what);
      return 0;
    }
    return *value;
  }
  std::string Name(const char* what, size_t width = kNameField) {
    if (failed()) return {};
    // Measured before the read, to tell a field cut off by the end of the file from one whose text
    // has no end.
    const bool room = in_.remaining() >= width;
    auto text = in_.Field(width);
    if (!text) {
      Fail(room ? std::string("a name of ") + what + " does not end within its field"
                : std::string("it ends inside ") + what);
      return {};
    }
    return std::move(*text);
  }
  std::string String(const char* what, size_t max = kNoLimit) {
    if (failed()) return {};
    auto text = in_.String(max);
    if (!text) {
      Fail(std::string("a text of ") + what + " is too long or not ended");
      return {};
    }
    return std::move(*text);
  }
  template <size_t N>
  bool Tag(const char (&tag)[N]) {
    if (failed()) return false;
    if (in_.AtTag(tag)) {
      // A tag takes one whole word, the two-letter ones such as FP and GG too.
      in_.Skip(4);
      return true;
    }
    return Fail(std::string("the section \"") + tag + "\" is missing where it belongs");
  }
  template <size_t N>
  bool AtTag(const char (&tag)[N]) const {
    return !failed() && in_.AtTag(tag);
  }
  bool AtEnd() const { return in_.remaining() == 0; }
  size_t remaining() const { return in_.remaining(); }
  // The first byte of what follows is not zero (a name field that holds a name).
  bool AtName() const { return !failed() && in_.remaining() > 0 && in_.rest()[0] != 0; }

  void Sound(SavedSound& sound, const char* what) {
    sound.mode = Word(what);
    sound.name = Name(what);
  }
  // Stops in front of end_tag and leaves it for the caller to consume. The array type admits
  // three-letter tags and no others.
  void Values(VarTable& table, const char* what, const char (&end_tag)[4]);
  void Window(SavedWindow& w);

 private:
  bool Value(VarRecord& record, int32_t type, const char* what);
  WordReader in_;
  std::string error_;
};

bool SlotReader::Value(VarRecord& record, int32_t type, const char* what) {
  if (type == '$') {
    record.s = String(what);
  } else {
    const int32_t word = Word(what);
    if (type == '%') {
      record.i = word;
    } else {
      record.f = std::bit_cast<float>(static_cast<uint32_t>(word));
    }
  }
  return !failed();
}

void SlotReader::Values(VarTable& table, const char* what, const char (&end_tag)[4]) {
  while (!failed() && !in_.AtTag(end_tag)) {
    // Without this test a cut file would be reported as a bad text instead of a section that never
    // ended.
    if (in_.remaining() == 0) {
      Fail(std::string("it ends inside ") + what);
      return;
    }
    std::string name = String(what, kMaxRecordName);
    const int32_t type = Word(what);
    if (failed()) return;
    if (!IsValueType(type) && type != '*') {
      Fail(std::string("a record of ") + what + " has an unknown type");
      return;
    }
    // The reference stays in use while elements are read; they are added to the record's own table
    // and not to `table`, so it is not disturbed. This relies on Add giving a '*' record a table.
    VarRecord& record = table.Add(static_cast<char>(type), name);
    if (type != '*') {
      if (!Value(record, type, what)) return;
      continue;
    }
    // The elements follow: entries named after the container's kind, all with the same name.
    std::string element_name;
    for (;;) {
      // Looks ahead on a copy, so an entry that turns out not to be an element is still unread for
      // the outer loop.
      WordReader ahead = in_;
      auto next_name = ahead.String(kMaxRecordName);
      if (!next_name || !IsElementName(*next_name)) break;
      // After elements named "que", an entry named "stack" ends the container and is read as the
      // next variable.
      if (!element_name.empty() && *next_name != element_name) break;
      auto next_type = ahead.Word();
      // A '*' entry with an element's name is no element; it starts a container of its own.
      if (!next_type || !IsValueType(*next_type)) break;
      // Moves the real reader past the name and type. It must come before Value, which reads from
      // in_.
      in_ = ahead;
      element_name = *next_name;
      if (!Value(record.table->Add(static_cast<char>(*next_type), element_name), *next_type, what)) return;
    }
  }
}

void SlotReader::Window(SavedWindow& w) {
  const int32_t flags = Word("a window");
  // Entry 0 comes from shift 24 and entry 3 from shift 0, the order in which PackBytes took them.
  for (int i = 0; i < 4; ++i) w.flags[static_cast<size_t>(i)] = ByteOf(flags, 24 - 8 * i);
  for (int32_t* v : {&w.x, &w.y, &w.width, &w.height, &w.tint_percent, &w.area_x, &w.area_y, &w.area_width,
                     &w.area_height})
    *v = Word("a window");
  const int32_t tint = Word("a window");
  w.tint_red = ByteOf(tint, 24);
  w.tint_green = ByteOf(tint, 16);
  w.tint_blue = ByteOf(tint, 8);
  for (int32_t* v : {&w.opacity, &w.left_margin, &w.top_margin, &w.line_spacing, &w.character_spacing,
                     &w.lines_per_window, &w.characters_per_line})
    *v = Word("a window");
  // AtTag only looks and Tag consumes. A block that is not there leaves its optional empty and is
  // no error, while calling Tag alone would fail the whole file.
  if (AtTag("FRM")) {
    Tag("FRM");
    SavedWindowPicture& p = w.frame.emplace();
    p.name = Name("a window frame");
    p.x = Word("a window frame");
    p.y = Word("a window frame");
  }
  if (AtTag("FP")) {
    Tag("FP");
    SavedPagePrompt& p = w.page_prompt.emplace();
    p.name = Name("a page prompt");
    for (int32_t* v : {&p.x, &p.y, &p.last_frame, &p.follows_cursor}) *v = Word("a page prompt");
  }
  if (AtTag("PP")) {
    Tag("PP");
    SavedPausePrompt& p = w.pause_prompt.emplace();
    p.name = Name("a pause prompt");
    for (int32_t* v : {&p.x, &p.y, &p.last_frame}) *v = Word("a pause prompt");
  }
  // The tag SPR also begins with a nonzero byte, so the loop below tests for it besides AtName;
  // otherwise the sprite section after the last window would be taken for one more button.
  if (AtTag("BTN")) {
    Tag("BTN");
    // Buttons follow while a picture name follows: the next window begins with its flag word
    // and the sprites with their tag.
    do {
      SavedWindowButton& b = w.buttons.emplace_back();
      b.picture = Name("a window button");
      b.command = Name("a window button");
      b.x = Word("a window button");
      b.y = Word("a window button");
      b.label = Name("a window button");
      b.label_x = Word("a window button");
      b.label_y = Word("a window button");
    } while (AtName() && !AtTag("SPR"));
    if (!failed() && w.buttons.empty()) Fail("a window's button list is empty");
  }
}

}  // namespace

std::optional<SlotFileNames> SlotFiles(int slot) {
  if (slot < 0 || slot > kQuickSaveSlot) return std::nullopt;
  // Slot 4 gives file05.dat and file05c.dat. Slot 99 is numbered 0, as 100 would need a third
  // digit.
  const int number = slot == 99 ? 0 : slot + 1;
  char data[16], thumbnail[16];
  std::snprintf(data, sizeof data, "file%02d.dat", number);
  std::snprintf(thumbnail, sizeof thumbnail, "file%02dc.dat", number);
  return SlotFileNames{data, thumbnail};
}

// Writes the sections in the fixed order that DecodeSlot expects. Values the decoder would refuse
// for their length or number are cut here, so a long text or list does not make the slot
// unreadable.
std::vector<uint8_t> EncodeSlot(const SaveSnapshot& s) {
  SlotWriter out;
  // The 1 marks the slot as used and is what SlotInUse looks for. Three zero words fill up the
  // header, and the decoder passes over them.
  out.Word(1);
  for (int i = 0; i < 3; ++i) out.Word(0);
  out.raw().Field(Fit(s.memo, kMemoFieldLength), kMemoField);
  for (const std::string* name : {&s.comment, &s.voice, &s.script_name, &s.section_label, &s.position_label})
    out.Name(*name);
  out.Word(s.line_number);
  out.Word(s.read_offset);
  out.String(s.text_log);
  out.String(s.page_text);

  // The music state stands between mode and name, so Sound cannot be used for the music.
  out.Word(s.music.mode);
  out.Word(s.music_state);
  out.Name(s.music.name);
  out.Sound(s.voice_or_effect);
  out.Sound(s.ambient);
  for (int32_t v :
       {s.filter_mode, s.current_window, s.play_mode, s.wait_state, s.start_flag, s.text_continues})
    out.Word(v);

  out.Tag("STK");
  // The kind decides which fields follow. A kind not listed here is written as its name alone, and
  // the decoder reads no fields for it either; a new kind with fields needs a branch on both
  // sides.
  for (const SavedCall& call : s.call_stack) {
    out.String(Fit(call.kind, kMaxRecordName));
    if (call.kind == "jsb") {
      out.String(call.label);
      out.Word(call.line);
    } else if (call.kind == "gsb") {
      out.String(call.script);
      out.String(call.label);
      out.Word(call.line);
      out.String(call.position);
    } else if (call.kind == "wh") {
      out.Word(call.line);
    }
  }

  out.Tag("VAR");
  out.Values(s.variables);
  out.Tag("DEF");
  out.Values(s.constants);

  out.Tag("SEL");
  // The count is written after the cut, so it matches the entries that follow and stays within the
  // decoder's limit.
  const size_t choices = std::min(s.choices.size(), kMaxChoices);
  out.Word(static_cast<int32_t>(choices));
  for (size_t i = 0; i < choices; ++i) {
    const SavedChoice& c = s.choices[i];
    for (int32_t v : {c.x, c.y, c.width, c.height}) out.Word(v);
    out.String(Fit(c.text, kMaxChoiceText));
  }

  out.Tag("WND");
  for (const SavedWindow& w : s.windows) out.Window(w);

  out.Tag("SPR");
  for (const SavedSprite& sp : s.sprites) {
    // A sprite without a name still gets its entry, which keeps the later sprites at their places
    // in the list. Position, strip and frame become 0, while layer, blend, anchor and pattern are
    // kept.
    const bool shown = !Fit(sp.name, kNameFieldLength).empty();
    out.Name(shown ? sp.name : std::string());
    for (int32_t v : {sp.x, sp.y, sp.strip, sp.frame}) out.Word(shown ? v : 0);
    for (int32_t v : {sp.layer, sp.blend, sp.anchor, sp.pattern}) out.Word(v);
  }

  out.Tag("BUF");
  const SavedLooks& l = s.looks;
  for (int32_t v : {l.raster_state, l.raster_type, l.fill_colour, l.readal, l.cancel_result, l.weather_state,
                    l.weather_kind, l.overlay_state})
    out.Word(v);
  out.Name(l.overlay_name);
  out.Word(l.overlay_dx);
  out.Word(l.overlay_dy);
  // The same tag as for a window's buttons, but those stand between WND and SPR, so the place in
  // the file tells the two apart.
  out.Tag("BTN");
  for (const SavedScriptButton& b : s.buttons) {
    out.Name(b.picture);
    out.Word(b.x);
    out.Word(b.y);
    out.String(Fit(b.caption, kMaxChoiceText));
    out.Word(b.caption_x);
    out.Word(b.caption_y);
  }

  // Nothing is written under ANM, yet the tag is needed: the decoder reads script buttons until it
  // finds it.
  out.Tag("ANM");
  out.Tag("GG");
  for (const SavedGauge& g : s.gauges) {
    // The tint may be negative and is stored as its low byte: -1 becomes 255, and the decoder's
    // cast to int8_t makes it -1 again.
    out.Word(PackBytes(g.red, g.green, g.blue, static_cast<uint8_t>(g.tint)));
    // With the colour word this makes ten words, 40 bytes a gauge. No tag follows the gauges; they
    // run to the end of the file.
    for (int32_t v : {g.x, g.y, g.width, g.height, g.shown, 0, g.direction, g.maximum, g.value}) out.Word(v);
  }
  return out.Finish();
}

bool SlotInUse(std::span<const uint8_t> bytes) {
  WordReader in(bytes);
  auto first = in.Word();
  // Input too short for one word counts as unused, an empty file included.
  return first && *first == 1;
}

// Reads the sections in EncodeSlot's order. The fields are taken without a check after each,
// because a failed reader gives zeros and empty texts; the loops test failed() so that they end.
// The snapshot is handed out just when the whole file was read without failure.
Result<SaveSnapshot> DecodeSlot(std::span<const uint8_t> bytes) {
  if (!SlotInUse(bytes)) return Fail("the save file holds no saved game");
  if (bytes.size() % 4 != 0) return Fail("the save file is damaged: its size is not a whole number of words");
  SaveSnapshot s;
  SlotReader in(bytes);
  for (int i = 0; i < 4; ++i) in.Word("the header");
  s.memo = in.Name("the memo", kMemoField);
  s.comment = in.Name("the comment");
  s.voice = in.Name("the voice");
  s.script_name = in.Name("the script position");
  s.section_label = in.Name("the script position");
  s.position_label = in.Name("the script position");
  s.line_number = in.Word("the header");
  s.read_offset = in.Word("the header");
  if (!in.failed() && s.read_offset < 0) in.Fail("the read position is negative");
  s.text_log = in.String("the text log");
  s.page_text = in.String("the page text");

  s.music.mode = in.Word("the sound state");
  s.music_state = in.Word("the sound state");
  s.music.name = in.Name("the music");
  in.Sound(s.voice_or_effect, "the voice or effect");
  in.Sound(s.ambient, "the ambient sound");
  for (int32_t* v :
       {&s.filter_mode, &s.current_window, &s.play_mode, &s.wait_state, &s.start_flag, &s.text_continues})
    *v = in.Word("the play state");

  in.Tag("STK");
  // The stack has no count, so VAR ends it. The loop also has to stop at the end of the bytes,
  // where no tag can follow.
  while (!in.failed() && !in.AtTag("VAR")) {
    if (in.AtEnd()) {
      in.Fail("it ends inside the call stack");
      break;
    }
    SavedCall& call = s.call_stack.emplace_back();
    call.kind = in.String("the call stack", kMaxRecordName);
    if (call.kind == "jsb") {
      call.label = in.String("the call stack");
      call.line = in.Word("the call stack");
    } else if (call.kind == "gsb") {
      call.script = in.String("the call stack");
      call.label = in.String("the call stack");
      call.line = in.Word("the call stack");
      call.position = in.String("the call stack");
    } else if (call.kind == "wh") {
      call.line = in.Word("the call stack");
    }
  }

  in.Tag("VAR");
  // Values leaves DEF unread, and the Tag call after it consumes the word.
  in.Values(s.variables, "the variables", "DEF");
  in.Tag("DEF");
  in.Values(s.constants, "the named constants", "SEL");

  in.Tag("SEL");
  const int32_t choices = in.Word("the choices");
  // Checked before the loop, so a damaged count cannot make it add a huge number of entries.
  if (!in.failed() && (choices < 0 || static_cast<size_t>(choices) > kMaxChoices))
    in.Fail("the choice count " + std::to_string(choices) + " is out of range");
  for (int32_t i = 0; i < choices && !in.failed(); ++i) {
    SavedChoice& c = s.choices.emplace_back();
    for (int32_t* v : {&c.x, &c.y, &c.width, &c.height}) *v = in.Word("the choices");
    c.text = in.String("a choice", kMaxChoiceText);
  }

  in.Tag("WND");
  while (!in.failed() && !in.AtTag("SPR")) {
    if (in.AtEnd()) {
      in.Fail("it ends inside the windows");
      break;
    }
    in.Window(s.windows.emplace_back());
  }
  // This has to wait until the windows are read, since the index comes earlier in the file than
  // the table. With two windows, -1, 0 and 1 are accepted.
  if (!in.failed() && (s.current_window < -1 || s.current_window >= static_cast<int32_t>(s.windows.size())))
    in.Fail("the current window " + std::to_string(s.current_window) + " is not in the window table");

  in.Tag("SPR");
  while (!in.failed() && !in.AtTag("BUF")) {
    if (in.AtEnd()) {
      in.Fail("it ends inside the sprites");
      break;
    }
    SavedSprite& sp = s.sprites.emplace_back();
    sp.name = in.Name("a sprite");
    for (int32_t* v : {&sp.x, &sp.y, &sp.strip, &sp.frame, &sp.layer, &sp.blend, &sp.anchor, &sp.pattern})
      *v = in.Word("a sprite");
  }

  in.Tag("BUF");
  SavedLooks& l = s.looks;
  for (int32_t* v : {&l.raster_state, &l.raster_type, &l.fill_colour, &l.readal, &l.cancel_result,
                     &l.weather_state, &l.weather_kind, &l.overlay_state})
    *v = in.Word("the screen looks");
  l.overlay_name = in.Name("the overlay picture");
  l.overlay_dx = in.Word("the screen looks");
  l.overlay_dy = in.Word("the screen looks");
  in.Tag("BTN");
  while (!in.failed() && !in.AtTag("ANM")) {
    if (in.AtEnd()) {
      in.Fail("it ends inside the script buttons");
      break;
    }
    SavedScriptButton& b = s.buttons.emplace_back();
    b.picture = in.Name("a script button");
    b.x = in.Word("a script button");
    b.y = in.Word("a script button");
    b.caption = in.String("a script button", kMaxChoiceText);
    b.caption_x = in.Word("a script button");
    b.caption_y = in.Word("a script button");
  }

  in.Tag("ANM");
  in.Tag("GG");
  // Tested once before the loop: 80 bytes are two gauges and 0 bytes none, while 60 bytes are
  // refused.
  if (!in.failed() && in.remaining() % 40 != 0) in.Fail("the gauges do not fill whole records of ten words");
  while (!in.failed() && !in.AtEnd()) {
    SavedGauge& g = s.gauges.emplace_back();
    const int32_t colour = in.Word("a gauge");
    g.red = ByteOf(colour, 24);
    g.green = ByteOf(colour, 16);
    g.blue = ByteOf(colour, 8);
    g.tint = static_cast<int8_t>(ByteOf(colour, 0));
    for (int32_t* v : {&g.x, &g.y, &g.width, &g.height, &g.shown}) *v = in.Word("a gauge");
    in.Word("a gauge");  // always 0
    for (int32_t* v : {&g.direction, &g.maximum, &g.value}) *v = in.Word("a gauge");
  }
  // The one place where a failure of the reader becomes the result; whatever was filled into the
  // snapshot is dropped.
  if (in.failed()) return Fail(in.error());
  return s;
}

namespace {

std::string InFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // An empty folder gets no separator, which leaves the name relative instead of pointing at the
  // root.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  return path;
}

}  // namespace

bool WriteSlot(platform::Files& files, std::string_view save_folder, int slot, const SaveSnapshot& snapshot,
               std::span<const uint32_t> thumbnail) {
  const std::optional<SlotFileNames> names = SlotFiles(slot);
  if (!names) return false;
  // The game data goes first, so when it cannot be written the thumbnail file is not touched.
  if (!WriteFileSafely(files, InFolder(save_folder, names->data), EncodeSlot(snapshot))) return false;
  // No thumbnail counts as success, and a thumbnail file from an earlier save stays as it is.
  if (thumbnail.empty()) return true;
  std::vector<uint8_t> pixels(thumbnail.size() * 4);
  for (size_t i = 0; i < thumbnail.size(); ++i) {
    // The lowest byte goes first, whatever the machine's byte order: 0x11223344 is written as 44
    // 33 22 11.
    for (int b = 0; b < 4; ++b)
      pixels[i * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(thumbnail[i] >> (8 * b));
  }
  return WriteFileSafely(files, InFolder(save_folder, names->thumbnail), pixels);
}

Result<SaveSnapshot> ReadSlot(platform::Files& files, std::string_view save_folder, int slot) {
  const std::optional<SlotFileNames> names = SlotFiles(slot);
  if (!names) return Fail("there is no save slot " + std::to_string(slot));
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(files, InFolder(save_folder, names->data));
  // A missing file and an unreadable one give the same message. An existing file without a saved
  // game is refused later, by DecodeSlot.
  if (!bytes) return Fail("the save file " + names->data + " cannot be read");
  return DecodeSlot(*bytes);
}

}  // namespace nem
