// The CAD application as the programs see it: values that cross the
// automation boundary, and objects reached by member number, by the two
// collection names "Item" and "Count", by enumeration and by role.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/base/error_state.h"

namespace titleblock {

class Dispatch;

// A reference to an automation object; empty stands for "Nothing". Every
// operation on an empty handle fails with errors::kNoObject.
class Object {
 public:
  Object() = default;
  explicit Object(std::shared_ptr<Dispatch> target) : target_(std::move(target)) {}

  explicit operator bool() const { return target_ != nullptr; }
  Dispatch& operator*() const;
  Dispatch* operator->() const { return &**this; }
  const std::shared_ptr<Dispatch>& shared() const { return target_; }

 private:
  std::shared_ptr<Dispatch> target_;
};

// One automation value: empty, truth value, 16- or 32-bit integer, 64-bit
// real, text (UTF-8) or object.
class Value {
 public:
  using Storage = std::variant<std::monostate, bool, std::int16_t, std::int32_t, double, std::string, Object>;

  Value() = default;
  Value(bool v) : v_(v) {}
  Value(std::int16_t v) : v_(v) {}
  Value(std::int32_t v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char*) = delete;  // say std::string: a literal must not become a truth value
  Value(Object v) : v_(std::move(v)) {}

  const Storage& storage() const { return v_; }
  bool empty() const { return std::holds_alternative<std::monostate>(v_); }

  // Conversions as the automation runtime makes them. Each throws a Failure:
  // errors::kTypeMismatch when the kind cannot convert, errors::kOverflow when
  // the value does not fit. Reals round to the nearest integer, halves to even.
  std::int32_t ToInt32() const;
  std::int16_t ToInt16() const;
  double ToDouble() const;
  bool ToBool() const;
  std::string ToText() const;
  Object ToObject() const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  Storage v_;
};

std::string Describe(const Value& value);  // for logs and test messages

enum class PassBy { Value, Reference };

using MemberId = std::int32_t;

// A role of the object model with the interface identifier its objects must
// answer to.
struct Role {
  std::string_view name;
  std::string_view iid;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
};

// An enumeration in progress: Next fills `element` and gives true, or gives
// false at the end; a move that fails throws.
class ElementSource {
 public:
  virtual ~ElementSource() = default;
  virtual bool Next(Value& element) = 0;
};

// Members of one object read one after another, each as Get reads it: the
// values of those read up to the first that failed, and its failure. The
// reads after a failure are not made.
struct Reads {
  std::vector<Value> values;
  std::optional<Failure> failure;
  // The value of the read at `index`; throws the failure that ended the reads
  // before it.
  const Value& At(std::size_t index) const;
};

// The operations an automation object offers; the COM backend and the
// in-memory drawing implement them. Failures are thrown as Failure.
class Dispatch {
 public:
  virtual ~Dispatch() = default;
  virtual Value Get(MemberId member) = 0;
  // One Get after another; the COM backend makes them in one hand-off to the
  // thread that makes its calls.
  virtual Reads GetEach(std::span<const MemberId> members);
  virtual Value Get(MemberId member, Value& argument, PassBy pass) = 0;
  virtual void Put(MemberId member, Value& value, PassBy pass) = 0;
  // A member reached by name: "Count" without argument, "Item" with one.
  virtual Value Call(std::string_view name) = 0;
  virtual Value Call(std::string_view name, Value& argument, PassBy pass) = 0;
  virtual std::unique_ptr<ElementSource> Enumerate() = 0;
  // The same object taken as `role`'s interface; fails when it is not one.
  virtual Object As(const Role& role) = 0;
};

// The enumerator the error state's for_each drives: each element is taken as
// `role` (or left untyped), as part of the move.
class Enumeration {
 public:
  using Element = Object;

  Enumeration() = default;
  Enumeration(std::unique_ptr<ElementSource> source, const Role* role) : source_(std::move(source)), role_(role) {}
  bool Next(Object& element);

 private:
  std::unique_ptr<ElementSource> source_;
  const Role* role_ = nullptr;
};

// What a failed automation call throws: the HRESULTs by which COM says that
// the CAD application has ended or cannot be reached any more are a lost
// connection, those of a call it still turned away when the busy wait ran
// out are no answer, every other number is an ordinary failure.
Failure AutomationFailure(std::int32_t result, std::string description);

// Small helpers the runs are written in.
Object AsRole(const Object& object, const Role& role);
Object GetObject(const Object& object, MemberId member);
std::string GetText(const Object& object, MemberId member);
// GetEach of `object`; a failure before the first read is that read's.
Reads ReadEach(const Object& object, std::span<const MemberId> members);
Enumeration Enumerate(const Object& collection, const Role* element_role);

}  // namespace titleblock
