#include "import/item_update.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/cad_model.h"
#include "import/item_lookup.h"

namespace titleblock {

namespace pranmor {

namespace {

// `text` with each line break (CR LF, LF or a CR alone) as `line_break`.
std::string WithLineBreaks(const std::string& text, std::string_view line_break) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0) ++at;
    if (text[at] == '\r' || text[at] == '\n')
      result += line_break;
    else
      result += text[at];
  }
  return result;
}

// The text to write into an item whose member `member` should hold `value`:
// nothing when it holds it already. A read cannot fail the record: when it
// fails, its failure is cleared and the value is written as it stands.
std::optional<std::string> TextToWrite(ErrorState& errors, const Object& item, MemberId member,
                                       const std::string& value) {
  if (errors.failed()) return value;  // something is pending already: write, as without the comparison
  std::string current;
  if (!errors.call([&] { current = GetText(item, member); })) {
    errors.clear();
    return value;
  }
  if (SameText(value, current)) return std::nullopt;
  return InLineBreaksOf(value, current);
}

void PutText(ErrorState& errors, const Object& item, MemberId member, const std::string& text) {
  errors.call([&] {
    Value argument{text};
    item->Put(member, argument, PassBy::Reference);
  });
}

}  // namespace

bool SameText(const std::string& a, const std::string& b) {
  return a == b || WithLineBreaks(a, "\n") == WithLineBreaks(b, "\n");
}

std::string InLineBreaksOf(const std::string& value, const std::string& current) {
  if (current.find_first_of("\r\n") == std::string::npos) return value;
  for (const std::string_view form : {"\r\n", "\n", "\r"})
    if (WithLineBreaks(current, form) == current) return WithLineBreaks(value, form);
  return value;
}

bool UpdateSingleText(ErrorState& errors, const Object& item, const std::string& value) {
  const auto text = TextToWrite(errors, item, members::kSingleText, value);
  if (!text) return true;
  const Object typed = TakenAs(errors, item, roles::kSingleTextItem);
  if (!typed) return false;
  PutText(errors, typed, members::kSingleText, *text);
  return true;
}

bool UpdateTripleText(ErrorState& errors, const Object& item, const std::array<std::string, 3>& parts) {
  constexpr std::array<MemberId, 3> kParts{members::kTripleText1, members::kTripleText2, members::kTripleText3};
  std::array<std::optional<std::string>, 3> texts;
  for (std::size_t part = 0; part < kParts.size(); ++part)
    texts[part] = TextToWrite(errors, item, kParts[part], parts[part]);
  if (std::ranges::none_of(texts, [](const auto& text) { return text.has_value(); })) return true;
  const Object typed = TakenAs(errors, item, roles::kTripleTextItem);
  if (!typed) return false;
  for (std::size_t part = 0; part < kParts.size(); ++part)
    if (texts[part]) PutText(errors, typed, kParts[part], *texts[part]);
  return true;
}

std::optional<TextBoxUpdate> UpdateChangedTextBox(ErrorState& errors, const Object& text_box,
                                                  const std::string& value) {
  const auto text = TextToWrite(errors, text_box, members::kTextBoxText, value);
  if (!text) return TextBoxUpdate{};
  const Object typed = TakenAs(errors, text_box, roles::kTextBoxItem);
  if (!typed) return std::nullopt;
  return UpdateTextBox(errors, typed, *text);
}

}  // namespace pranmor

}  // namespace titleblock
