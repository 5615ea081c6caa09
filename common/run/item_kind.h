// The kinds of item whose texts the title-block file holds: for each, the
// type code of its records and how the drawing holds its items. The one
// table from type code to item kind.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/automation/automation.h"
#include "common/automation/cad_model.h"
#include "common/titleblock/record.h"

namespace titleblock {

// What is read of an item of each kind: its ID, then the members of its
// value (a triple text's three, in their order).
inline constexpr MemberId kTextBoxReads[] = {members::kTextBoxId, members::kTextBoxText};
inline constexpr MemberId kSingleTextReads[] = {members::kTextItemId, members::kSingleText};
inline constexpr MemberId kTripleTextReads[] = {members::kTextItemId, members::kTripleText1, members::kTripleText2,
                                                members::kTripleText3};

struct ItemKind {
  std::int32_t type;                // of its records
  MemberId collection;              // the sheet's member that holds the items of the kind
  const Role* role;                 // that each item plays
  std::span<const MemberId> reads;  // the item's ID, then the members of its value

  constexpr MemberId id() const { return reads.front(); }
  constexpr std::span<const MemberId> texts() const { return reads.subspan(1); }
};

inline constexpr ItemKind kTextBoxKind{TypeTextBox, members::kTextBoxes, &roles::kTextBoxItem, kTextBoxReads};
inline constexpr ItemKind kSingleTextKind{TypeSingleText, members::kSingleTexts, &roles::kSingleTextItem,
                                          kSingleTextReads};
inline constexpr ItemKind kTripleTextKind{TypeTripleText, members::kTripleTexts, &roles::kTripleTextItem,
                                          kTripleTextReads};

// In the order in which the export writes them, sheet by sheet.
inline constexpr std::array<const ItemKind*, 3> kItemKinds{&kTextBoxKind, &kSingleTextKind, &kTripleTextKind};

// The kind of the records of `type`; nullptr for a type code of none.
constexpr const ItemKind* ItemKindOf(std::int32_t type) {
  for (const ItemKind* kind : kItemKinds)
    if (kind->type == type) return kind;
  return nullptr;
}

}  // namespace titleblock
