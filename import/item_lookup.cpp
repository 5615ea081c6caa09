#include "import/item_lookup.h"

#include "common/cad_model.h"

namespace titleblock {

namespace pranmor {

Object LookUpItem(ErrorState& errors, const Object& items, const std::string& id, const Role& role) {
  Object item;
  errors.step([&] {
    Value argument{id};
    item = AsRole(items->Call(names::kItem, argument, PassBy::Reference).ToObject(), role);
  });
  if (errors.failed() || !item) {
    errors.clear();
    return {};
  }
  return item;
}

}  // namespace pranmor

}  // namespace titleblock
