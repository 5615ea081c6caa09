#include "import/item_lookup.h"

#include "common/cad_model.h"

namespace titleblock {

namespace pranmor {

namespace {

template <class Statement>
Object ItemOrNothing(ErrorState& errors, Statement&& statement) {
  Object item;
  errors.call([&] { item = statement(); });
  if (errors.failed() || !item) {
    errors.clear();
    return {};
  }
  return item;
}

}  // namespace

Object LookUpItem(ErrorState& errors, const Object& items, const std::string& id) {
  return ItemOrNothing(errors, [&] {
    Value argument{id};
    return items->Call(names::kItem, argument, PassBy::Reference).ToObject();
  });
}

Object TakenAs(ErrorState& errors, const Object& item, const Role& role) {
  return ItemOrNothing(errors, [&] { return AsRole(item, role); });
}

}  // namespace pranmor

}  // namespace titleblock
