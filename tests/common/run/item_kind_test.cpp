#include "common/run/item_kind.h"

#include <gtest/gtest.h>

namespace titleblock {

namespace {

// The file's type codes and the kinds of item are one list: each code has
// its kind, and no other number has one.
TEST(ItemKind, EachTypeCodeOfTheRecordsHasItsKindAndNoOtherNumber) {
  for (const std::int32_t type : {TypeTextBox, TypeSingleText, TypeTripleText}) {
    ASSERT_NE(ItemKindOf(type), nullptr) << type;
    EXPECT_EQ(ItemKindOf(type)->type, type);
    EXPECT_TRUE(IsItemType(type));
  }
  for (const std::int32_t other : {0, 1, TypeTextBox + 1, -TypeSingleText}) {
    EXPECT_EQ(ItemKindOf(other), nullptr) << other;
    EXPECT_FALSE(IsItemType(other)) << other;
  }
  EXPECT_EQ(ItemKindOf(TypeTextBox)->collection, members::kTextBoxes);
  EXPECT_EQ(ItemKindOf(TypeSingleText)->role, &roles::kSingleTextItem);
  EXPECT_EQ(ItemKindOf(TypeTripleText)->id(), members::kTextItemId);
  EXPECT_EQ(ItemKindOf(TypeTripleText)->texts().size(), 3U);
}

}  // namespace

}  // namespace titleblock
