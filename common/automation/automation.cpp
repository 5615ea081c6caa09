#include "common/automation/automation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/base/error_state.h"

namespace titleblock {

Dispatch& Object::operator*() const {
  if (!target_) Fail(errors::kNoObject, "object variable not set");
  return *target_;
}

namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

double ParseNumber(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  double number = 0;
  auto [end, status] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  if (rest.empty() || status != std::errc{} || end != rest.data() + rest.size())
    Fail(errors::kTypeMismatch, "text is not a number");
  return number;
}

std::int32_t RoundToInt32(double real) {
  if (std::isnan(real)) Fail(errors::kOverflow, "not a number");
  const double rounded = std::nearbyint(real);  // the default rounding mode: halves to even
  if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
    Fail(errors::kOverflow, "value out of range");
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

std::int32_t Value::ToInt32() const {
  return std::visit(Overloaded{
                        [](std::monostate) -> std::int32_t { return 0; },
                        [](bool v) -> std::int32_t { return v ? -1 : 0; },
                        [](std::int16_t v) -> std::int32_t { return v; },
                        [](std::int32_t v) -> std::int32_t { return v; },
                        [](double v) -> std::int32_t { return RoundToInt32(v); },
                        [](const std::string& v) -> std::int32_t { return RoundToInt32(ParseNumber(v)); },
                        [](const Object&) -> std::int32_t { Fail(errors::kTypeMismatch, "object is not a number"); },
                    },
                    v_);
}

std::int16_t Value::ToInt16() const {
  const std::int32_t wide = ToInt32();
  if (wide < std::numeric_limits<std::int16_t>::min() || wide > std::numeric_limits<std::int16_t>::max())
    Fail(errors::kOverflow, "value out of 16-bit range");
  return static_cast<std::int16_t>(wide);
}

double Value::ToDouble() const {
  return std::visit(Overloaded{
                        [](std::monostate) { return 0.0; },
                        [](bool v) { return v ? -1.0 : 0.0; },
                        [](std::int16_t v) { return static_cast<double>(v); },
                        [](std::int32_t v) { return static_cast<double>(v); },
                        [](double v) { return v; },
                        [](const std::string& v) { return ParseNumber(v); },
                        [](const Object&) -> double { Fail(errors::kTypeMismatch, "object is not a number"); },
                    },
                    v_);
}

bool Value::ToBool() const {
  if (const auto* text = std::get_if<std::string>(&v_)) {
    if (*text == "True") return true;
    if (*text == "False") return false;
  }
  return ToDouble() != 0.0;
}

std::string Value::ToText() const {
  return std::visit(Overloaded{
                        [](std::monostate) { return std::string{}; },
                        [](bool v) { return std::string{v ? "True" : "False"}; },
                        [](std::int16_t v) { return std::to_string(v); },
                        [](std::int32_t v) { return std::to_string(v); },
                        [](double v) {
                          char buffer[32];
                          auto [end, status] = std::to_chars(buffer, buffer + sizeof buffer, v);
                          return std::string(buffer, end);
                        },
                        [](const std::string& v) { return v; },
                        [](const Object&) -> std::string { Fail(errors::kTypeMismatch, "object is not a text"); },
                    },
                    v_);
}

Object Value::ToObject() const {
  if (empty()) return Object{};
  if (const auto* object = std::get_if<Object>(&v_)) return *object;
  Fail(errors::kTypeMismatch, "value is not an object");
}

bool operator==(const Value& a, const Value& b) {
  if (a.v_.index() != b.v_.index()) return false;
  if (const auto* object = std::get_if<Object>(&a.v_)) return object->shared() == std::get<Object>(b.v_).shared();
  return std::visit(
      [&](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        if constexpr (std::is_same_v<T, Object>) {
          return false;
        } else {
          return left == std::get<T>(b.v_);
        }
      },
      a.v_);
}

std::string Describe(const Value& value) {
  return std::visit(Overloaded{
                        [](std::monostate) { return std::string{"empty"}; },
                        [](bool v) { return std::string{v ? "bool:true" : "bool:false"}; },
                        [](std::int16_t v) { return "i2:" + std::to_string(v); },
                        [](std::int32_t v) { return "i4:" + std::to_string(v); },
                        [&](double) { return "r8:" + value.ToText(); },
                        [](const std::string& v) { return "text:" + v; },
                        [](const Object& v) { return std::string{v ? "object" : "nothing"}; },
                    },
                    value.storage());
}

Failure AutomationFailure(std::int32_t result, std::string description) {
  const auto among = [&](const auto& numbers) { return std::ranges::find(numbers, result) != std::end(numbers); };
  const FailureKind kind = among(hresults::kServerGone) ? FailureKind::ConnectionLost
                           : among(hresults::kNoAnswer) ? FailureKind::NoAnswer
                                                        : FailureKind::Ordinary;
  return Failure{result, std::move(description), kind};
}

bool Enumeration::Next(Object& element) {
  if (!source_) Fail(errors::kNoObject, "no enumeration");
  Value next;
  if (!source_->Next(next)) return false;
  Object object = next.ToObject();
  element = role_ ? AsRole(object, *role_) : object;
  return true;
}

const Value& Reads::At(std::size_t index) const {
  if (index < values.size()) return values[index];
  if (failure) throw *failure;
  Fail(errors::kInvalidCall, "a member that was not read");
}

Reads Dispatch::GetEach(std::span<const MemberId> members) {
  Reads reads;
  for (const MemberId member : members) {
    try {
      reads.values.push_back(Get(member));
    } catch (const Failure& failure) {
      reads.failure = failure;
      break;
    }
  }
  return reads;
}

Reads ReadEach(const Object& object, std::span<const MemberId> members) {
  try {
    return object->GetEach(members);
  } catch (const Failure& failure) {
    return Reads{.values = {}, .failure = failure};
  }
}

Object AsRole(const Object& object, const Role& role) {
  Object typed = object->As(role);
  if (!typed) Fail(errors::kTypeMismatch, std::string{"not a "} + std::string{role.name});
  return typed;
}

Object GetObject(const Object& object, MemberId member) { return object->Get(member).ToObject(); }

std::string GetText(const Object& object, MemberId member) { return object->Get(member).ToText(); }

Enumeration Enumerate(const Object& collection, const Role* element_role) {
  return Enumeration{collection->Enumerate(), element_role};
}

}  // namespace titleblock
