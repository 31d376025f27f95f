#include "screens/edit_field.h"

#include <algorithm>

#include "platform/sjis.h"

namespace nem {

namespace {
constexpr uint32_t kBackspaceKey = 14;

// Start offsets of the Shift-JIS characters of `s`; a lead byte at the very end counts alone.
size_t LastCharStart(std::string_view s) {
  size_t i = 0, last = 0;
  while (i < s.size()) {
    last = i;
    i += IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
  }
  return last;
}
}  // namespace

CEditField::CEditField(platform::Platform& platform, size_t max_bytes)
    : platform_(platform), max_bytes_(max_bytes) {}

CEditField::~CEditField() {
  if (visible_) platform_.display().StopTextInput();
}

void CEditField::Create(int32_t x, int32_t y, int32_t width, int32_t height) {
  area_ = {x, y, x + width, y + height};
  visible_ = false;
  text_.clear();
  composition_.clear();
}

void CEditField::Show(bool shown) {
  if (shown == visible_) return;
  visible_ = shown;
  if (shown) {
    platform_.display().StartTextInput(area_);
  } else {
    text_.clear();
    composition_.clear();
    composition_cursor_ = 0;
    platform_.display().StopTextInput();
  }
}

void CEditField::SetText(std::string_view sjis) {
  text_.clear();
  size_t i = 0;
  while (i < sjis.size()) {
    const bool lead = IsSjisLead(static_cast<unsigned char>(sjis[i]));
    // A lead byte cut off from its trail is no character: kept, it would pair with the first
    // byte of whatever is typed next.
    if (lead && i + 1 >= sjis.size()) break;
    const size_t n = lead ? 2 : 1;
    if (text_.size() + n > max_bytes_) break;
    text_.append(sjis.substr(i, n));
    i += n;
  }
}

void CEditField::Insert(std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    // A byte that starts no character is skipped alone.
    const size_t n = std::max<size_t>(Utf8SequenceLength(utf8, i), 1);
    const std::string_view one = utf8.substr(i, n);
    i += n;
    if (one.size() == 1 && (static_cast<unsigned char>(one[0]) < 0x20 || one[0] == 0x7F)) continue;
    std::string sjis;
    if (!Utf8ToSjisStrict(one, sjis) || sjis.empty() || sjis.size() > 2) continue;
    if (text_.size() + sjis.size() > max_bytes_) break;  // full: the rest is refused
    text_ += sjis;
  }
}

void CEditField::Backspace() {
  if (!text_.empty()) text_.erase(LastCharStart(text_));
}

intptr_t CEditField::OnMessage(const platform::Message& message) {
  if (!visible_) return 0;
  switch (message.type) {
    case platform::MsgType::kTextInput:
      Insert(message.text);
      composition_.clear();
      composition_cursor_ = 0;
      return 1;
    case platform::MsgType::kTextEditing:
      composition_ = message.text;
      composition_cursor_ = message.value;
      return 1;
    case platform::MsgType::kKeyDown:
      if (message.code == kBackspaceKey && composition_.empty()) {
        Backspace();
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace nem
