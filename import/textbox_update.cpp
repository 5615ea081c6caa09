#include "import/textbox_update.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "common/automation/cad_model.h"

namespace titleblock {

namespace pranmor {

namespace {

enum class Holder { Format, TextBox };
enum class Kind { Real, Text, Int16, Bool };

struct KeptValue {
  Holder object;
  MemberId member;
  Kind held_as;
  PassBy written_by;
};

// In the order they are read.
constexpr std::array<KeptValue, 14> kKeptValues{{
    {Holder::Format, members::kFormat1, Kind::Real, PassBy::Value},
    {Holder::Format, members::kFormat8, Kind::Text, PassBy::Reference},
    {Holder::Format, members::kFormat19, Kind::Real, PassBy::Reference},
    {Holder::Format, members::kFormat2, Kind::Real, PassBy::Reference},
    {Holder::Format, members::kFormat12, Kind::Int16, PassBy::Value},
    {Holder::Format, members::kFormat16, Kind::Real, PassBy::Reference},
    {Holder::Format, members::kFormat15, Kind::Real, PassBy::Reference},
    {Holder::Format, members::kFormat5, Kind::Bool, PassBy::Reference},
    {Holder::Format, members::kFormat17, Kind::Real, PassBy::Reference},
    {Holder::TextBox, members::kTextBox20, Kind::Real, PassBy::Reference},
    {Holder::TextBox, members::kTextBox13, Kind::Real, PassBy::Reference},
    {Holder::TextBox, members::kTextBox14, Kind::Real, PassBy::Reference},
    {Holder::TextBox, members::kTextBox23, Kind::Int16, PassBy::Value},
    {Holder::TextBox, members::kTextBox30, Kind::Int16, PassBy::Value},
}};

struct KeptMember {
  Holder object;
  MemberId member;
};

// Member 19 goes back first, although it is read third; the others keep the read order.
constexpr std::array<KeptMember, kKeptValues.size()> kWriteBackOrder{{
    {Holder::Format, members::kFormat19},
    {Holder::Format, members::kFormat1},
    {Holder::Format, members::kFormat8},
    {Holder::Format, members::kFormat2},
    {Holder::Format, members::kFormat12},
    {Holder::Format, members::kFormat16},
    {Holder::Format, members::kFormat15},
    {Holder::Format, members::kFormat5},
    {Holder::Format, members::kFormat17},
    {Holder::TextBox, members::kTextBox20},
    {Holder::TextBox, members::kTextBox13},
    {Holder::TextBox, members::kTextBox14},
    {Holder::TextBox, members::kTextBox23},
    {Holder::TextBox, members::kTextBox30},
}};

// One text box's values, in the order of kKeptValues; a value whose read
// failed stays absent and is not written back.
using SavedTextBoxValues = std::array<std::optional<Value>, kKeptValues.size()>;

std::size_t PlaceOf(const KeptMember& kept) {
  const auto* const found = std::ranges::find_if(
      kKeptValues, [&](const KeptValue& value) { return value.object == kept.object && value.member == kept.member; });
  return static_cast<std::size_t>(found - kKeptValues.begin());
}

Value Held(const Value& read, Kind kind) {
  switch (kind) {
    case Kind::Real:
      return read.ToDouble();
    case Kind::Text:
      return read.ToText();
    case Kind::Int16:
      return read.ToInt16();
    case Kind::Bool:
      return read.ToBool();
  }
  Fail(errors::kTypeMismatch, "unknown kind");
}

void WriteBack(const Object& holder, const KeptValue& kept, Value& saved) {
  if (kept.held_as == Kind::Int16) {
    Value widened{static_cast<std::int32_t>(saved.ToInt16())};
    holder->Put(kept.member, widened, kept.written_by);
  } else {
    holder->Put(kept.member, saved, kept.written_by);
  }
}

std::string NameOf(const KeptValue& kept) {
  return (kept.object == Holder::Format ? "Format " : "Textfeld ") + std::to_string(kept.member);
}

}  // namespace

TextBoxUpdate UpdateTextBox(ErrorState& errors, const Object& text_box, const std::string& value) {
  TextBoxUpdate update;
  Object format;
  errors.call([&] { format = AsRole(GetObject(text_box, members::kTextBoxFormat), roles::kTextBoxFormat); });
  const auto holder = [&](Holder object) -> const Object& { return object == Holder::Format ? format : text_box; };

  SavedTextBoxValues saved;
  for (std::size_t place = 0; place < kKeptValues.size(); ++place) {
    const KeptValue& kept = kKeptValues[place];
    errors.call([&] { saved[place] = Held(holder(kept.object)->Get(kept.member), kept.held_as); });
  }
  // Not made when the application gave no answer to a read above: the text
  // write resets the values that could then not be put back.
  Value text{value};
  update.text_written = errors.call([&] { text_box->Put(members::kTextBoxText, text, PassBy::Reference); });

  std::array<bool, kKeptValues.size()> kept_back{};
  for (const KeptMember& member : kWriteBackOrder) {
    const std::size_t place = PlaceOf(member);
    if (!saved[place]) continue;
    const KeptValue& kept = kKeptValues[place];
    kept_back[place] = errors.call([&] { WriteBack(holder(kept.object), kept, *saved[place]); });
  }
  for (std::size_t place = 0; place < kKeptValues.size(); ++place)
    if (!kept_back[place]) update.not_kept.push_back(NameOf(kKeptValues[place]));
  return update;
}

}  // namespace pranmor

}  // namespace titleblock
