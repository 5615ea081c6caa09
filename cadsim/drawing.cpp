#include "cadsim/drawing.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>

#include "common/automation/cad_model.h"
#include "common/base/error_state.h"

namespace titleblock {

namespace cadsim {

Members InitialFormat() {
  return {{members::kFormat1, 0.35},
          {members::kFormat8, std::string{"Arial"}},
          {members::kFormat19, 1.0},
          {members::kFormat2, 0.0},
          {members::kFormat12, std::int32_t{1}},
          {members::kFormat16, 2.5},
          {members::kFormat15, 0.8},
          {members::kFormat5, false},
          {members::kFormat17, 0.1}};
}

Members InitialOwn() {
  return {{members::kTextBox20, 0.12},
          {members::kTextBox13, 0.05},
          {members::kTextBox14, 0.02},
          {members::kTextBox23, std::int32_t{3}},
          {members::kTextBox30, std::int32_t{0}}};
}

Members DefaultFormat() {
  return {{members::kFormat1, -1.5},
          {members::kFormat8, std::string{"default"}},
          {members::kFormat19, -2.5},
          {members::kFormat2, -3.5},
          {members::kFormat12, std::int32_t{-7}},
          {members::kFormat16, -4.5},
          {members::kFormat15, -5.5},
          {members::kFormat5, true},
          {members::kFormat17, -6.5}};
}

Members DefaultOwn() {
  return {{members::kTextBox20, -7.5},
          {members::kTextBox13, -8.5},
          {members::kTextBox14, -9.5},
          {members::kTextBox23, std::int32_t{-11}},
          {members::kTextBox30, std::int32_t{-13}}};
}

std::string Call::Text() const {
  std::string text = object + " " + call;
  if (!argument.empty()) text += " " + argument;
  if (pass) text += *pass == PassBy::Reference ? " byref" : " byval";
  return text;
}

namespace {

bool Matches(const Fault& fault, const Call& call) {
  return (fault.object == "*" || fault.object == call.object) && fault.call == call.call &&
         (fault.argument.empty() || fault.argument == call.argument);
}

bool SameName(std::string_view a, std::string_view b) {  // as GetIDsOfNames: case-insensitive
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string ArgumentText(const Value& argument) {
  try {
    return argument.ToText();
  } catch (const Failure&) {
    Fail(hresults::kTypeMismatch, "a text is expected");
  }
}

[[noreturn]] void NoSuchMember(MemberId member) {
  Fail(hresults::kMemberNotFound, "no member " + std::to_string(member));
}

enum class Kind { TextBox, SingleText, TripleText };

// Every object logs each call under its name before doing anything, so that
// a fault can stop the call there.
class CadObject : public Dispatch, public std::enable_shared_from_this<CadObject> {
 public:
  CadObject(Application& application, std::string name, const Role* role)
      : application_(application), name_(std::move(name)), role_(role) {}

  Value Get(MemberId member) final {
    Enter("get " + std::to_string(member));
    return Read(member);
  }
  Value Get(MemberId member, Value& argument, PassBy pass) final {
    Enter("get " + std::to_string(member), &argument, pass);
    return ReadWith(member, argument);
  }
  void Put(MemberId member, Value& value, PassBy pass) final {
    Enter("put " + std::to_string(member), &value, pass);
    Write(member, value);
  }
  Value Call(std::string_view name) final {
    Enter("call " + std::string{name});
    return Invoke(name);
  }
  Value Call(std::string_view name, Value& argument, PassBy pass) final {
    Enter("call " + std::string{name}, &argument, pass);
    return InvokeWith(name, argument);
  }
  std::unique_ptr<ElementSource> Enumerate() final {
    Enter("enumerate");
    return Elements();
  }
  Object As(const Role& role) final {
    Enter("as " + std::string{role.name});
    if (role_ && role_->iid == role.iid) return Object{shared_from_this()};
    return Object{};
  }

  void Enter(std::string call, const Value* argument = nullptr, std::optional<PassBy> pass = std::nullopt) {
    application_.Enter(cadsim::Call{name_, std::move(call), argument ? Describe(*argument) : std::string{}, pass});
  }

 protected:
  virtual Value Read(MemberId member) { NoSuchMember(member); }
  virtual Value ReadWith(MemberId member, Value& /*argument*/) {
    Fail(hresults::kBadParamCount, "member " + std::to_string(member) + " takes no argument");
  }
  virtual void Write(MemberId member, Value& /*value*/) { NoSuchMember(member); }
  virtual Value Invoke(std::string_view name) { Fail(hresults::kUnknownName, "unknown name " + std::string{name}); }
  virtual Value InvokeWith(std::string_view name, Value& /*argument*/) {
    Fail(hresults::kUnknownName, "unknown name " + std::string{name});
  }
  virtual std::unique_ptr<ElementSource> Elements() { Fail(hresults::kMemberNotFound, "not a collection"); }

  Drawing& drawing() { return application_.drawing(); }
  Sheet& SheetAt(std::size_t sheet) {
    if (sheet >= drawing().sheets.size()) Fail(hresults::kDispException, "the sheet is gone");
    return drawing().sheets[sheet];
  }

  Application& application_;
  const std::string name_;

 private:
  const Role* role_;
};

template <class T>
T& ItemAt(std::vector<T>& items, std::size_t index) {
  if (index >= items.size()) Fail(hresults::kDispException, "the item is gone");
  return items[index];
}

class FormatObject : public CadObject {
 public:
  FormatObject(Application& application, const std::string& path, std::size_t sheet, std::size_t box)
      : CadObject(application, "format:" + path, &roles::kTextBoxFormat), sheet_(sheet), box_(box) {}

 protected:
  Value Read(MemberId member) override {
    Members& format = Format();
    auto found = format.find(member);
    if (found == format.end()) NoSuchMember(member);
    return found->second;
  }
  void Write(MemberId member, Value& value) override {
    Members& format = Format();
    if (!InitialFormat().contains(member)) NoSuchMember(member);
    format[member] = value;
  }

 private:
  Members& Format() {
    TextBox& box = ItemAt(SheetAt(sheet_).text_boxes, box_);
    if (!box.has_format) Fail(hresults::kDispException, "the text box has no format");
    return box.format;
  }
  std::size_t sheet_, box_;
};

class TextBoxObject : public CadObject {
 public:
  TextBoxObject(Application& application, const std::string& path, std::size_t sheet, std::size_t box)
      : CadObject(application, "textbox:" + path, &roles::kTextBoxItem), path_(path), sheet_(sheet), box_(box) {}

 protected:
  Value Read(MemberId member) override {
    TextBox& box = Box();
    switch (member) {
      case members::kTextBoxId:
        return box.id;
      case members::kTextBoxText:
        return box.text;
      case members::kTextBoxFormat:
        if (!box.has_format) Fail(hresults::kDispException, "the text box has no format");
        return Object{std::make_shared<FormatObject>(application_, path_, sheet_, box_)};
    }
    auto found = box.own.find(member);
    if (found == box.own.end()) NoSuchMember(member);
    return found->second;
  }
  void Write(MemberId member, Value& value) override {
    TextBox& box = Box();
    if (member == members::kTextBoxText) {
      box.text = ArgumentText(value);
      box.format = DefaultFormat();
      box.own = DefaultOwn();
      return;
    }
    if (!InitialOwn().contains(member)) NoSuchMember(member);
    box.own[member] = value;
  }

 private:
  TextBox& Box() { return ItemAt(SheetAt(sheet_).text_boxes, box_); }
  std::string path_;
  std::size_t sheet_, box_;
};

class SingleTextObject : public CadObject {
 public:
  SingleTextObject(Application& application, const std::string& path, std::size_t sheet, std::size_t item)
      : CadObject(application, "singletext:" + path, &roles::kSingleTextItem), sheet_(sheet), item_(item) {}

 protected:
  Value Read(MemberId member) override {
    SingleText& item = Item();
    if (member == members::kTextItemId) return item.id;
    if (member == members::kSingleText) return item.text;
    NoSuchMember(member);
  }
  void Write(MemberId member, Value& value) override {
    if (member != members::kSingleText) NoSuchMember(member);
    Item().text = ArgumentText(value);
  }

 private:
  SingleText& Item() { return ItemAt(SheetAt(sheet_).single_texts, item_); }
  std::size_t sheet_, item_;
};

class TripleTextObject : public CadObject {
 public:
  TripleTextObject(Application& application, const std::string& path, std::size_t sheet, std::size_t item)
      : CadObject(application, "tripletext:" + path, &roles::kTripleTextItem), sheet_(sheet), item_(item) {}

 protected:
  Value Read(MemberId member) override {
    TripleText& item = Item();
    if (member == members::kTextItemId) return item.id;
    return item.texts[TextIndex(member)];
  }
  void Write(MemberId member, Value& value) override {
    const std::size_t index = TextIndex(member);
    Item().texts[index] = ArgumentText(value);
  }

 private:
  static std::size_t TextIndex(MemberId member) {
    switch (member) {
      case members::kTripleText1:
        return 0;
      case members::kTripleText2:
        return 1;
      case members::kTripleText3:
        return 2;
    }
    NoSuchMember(member);
  }
  TripleText& Item() { return ItemAt(SheetAt(sheet_).triple_texts, item_); }
  std::size_t sheet_, item_;
};

// Walks a collection by position, so that it sees the drawing as it is at
// each move.
class PositionSource : public ElementSource {
 public:
  using Size = std::function<std::size_t()>;
  using Element = std::function<Object(std::size_t)>;
  PositionSource(CadObject& collection, Size size, Element element)
      : collection_(collection.shared_from_this()), size_(std::move(size)), element_(std::move(element)) {}

  bool Next(Value& element) override {
    collection_->Enter("next");
    if (position_ >= size_()) return false;
    element = element_(position_++);
    return true;
  }

 private:
  std::shared_ptr<CadObject> collection_;
  Size size_;
  Element element_;
  std::size_t position_ = 0;
};

class ItemsObject : public CadObject {
 public:
  static constexpr const char* kPrefix[] = {"textboxes:", "singletexts:", "tripletexts:"};

  ItemsObject(Application& application, const std::string& sheet_name, std::size_t sheet, Kind kind)
      : CadObject(application, kPrefix[static_cast<int>(kind)] + sheet_name, nullptr),
        sheet_name_(sheet_name),
        sheet_(sheet),
        kind_(kind) {}

 protected:
  Value Invoke(std::string_view name) override {
    if (!SameName(name, names::kCount)) return CadObject::Invoke(name);
    auto overridden = drawing().count_overrides.find(name_);
    if (overridden != drawing().count_overrides.end()) return overridden->second;
    return static_cast<std::int32_t>(Size());
  }
  Value InvokeWith(std::string_view name, Value& argument) override {
    if (SameName(name, names::kCount)) Fail(hresults::kBadParamCount, "Count takes no argument");
    if (!SameName(name, names::kItem)) return CadObject::InvokeWith(name, argument);
    const std::string id = ArgumentText(argument);
    for (std::size_t index = 0; index < Size(); ++index)
      if (IdAt(index) == id) return ElementAt(index);
    Fail(hresults::kDispException, "no item " + id);
  }
  std::unique_ptr<ElementSource> Elements() override {
    return std::make_unique<PositionSource>(
        *this, [this] { return Size(); }, [this](std::size_t index) { return ElementAt(index); });
  }

 private:
  std::size_t Size() {
    Sheet& sheet = SheetAt(sheet_);
    switch (kind_) {
      case Kind::TextBox:
        return sheet.text_boxes.size();
      case Kind::SingleText:
        return sheet.single_texts.size();
      case Kind::TripleText:
        return sheet.triple_texts.size();
    }
    return 0;
  }
  const std::string& IdAt(std::size_t index) {
    Sheet& sheet = SheetAt(sheet_);
    switch (kind_) {
      case Kind::TextBox:
        return sheet.text_boxes[index].id;
      case Kind::SingleText:
        return sheet.single_texts[index].id;
      case Kind::TripleText:
        break;
    }
    return sheet.triple_texts[index].id;
  }
  Object ElementAt(std::size_t index) {
    const std::string path = sheet_name_ + "/" + IdAt(index);
    switch (kind_) {
      case Kind::TextBox:
        return Object{std::make_shared<TextBoxObject>(application_, path, sheet_, index)};
      case Kind::SingleText:
        return Object{std::make_shared<SingleTextObject>(application_, path, sheet_, index)};
      case Kind::TripleText:
        break;
    }
    return Object{std::make_shared<TripleTextObject>(application_, path, sheet_, index)};
  }

  std::string sheet_name_;
  std::size_t sheet_;
  Kind kind_;
};

class SheetObject : public CadObject {
 public:
  SheetObject(Application& application, const std::string& name, std::size_t sheet)
      : CadObject(application, "sheet:" + name, &roles::kDrawingSheet), sheet_name_(name), sheet_(sheet) {}

 protected:
  Value Read(MemberId member) override {
    Sheet& sheet = SheetAt(sheet_);
    switch (member) {
      case members::kSheetName:
        return sheet.name;
      case members::kTextBoxes:
        return Items(Kind::TextBox);
      case members::kSingleTexts:
        return Items(Kind::SingleText);
      case members::kTripleTexts:
        return Items(Kind::TripleText);
    }
    NoSuchMember(member);
  }

 private:
  Object Items(Kind kind) { return Object{std::make_shared<ItemsObject>(application_, sheet_name_, sheet_, kind)}; }
  std::string sheet_name_;
  std::size_t sheet_;
};

class SheetsObject : public CadObject {
 public:
  explicit SheetsObject(Application& application) : CadObject(application, "sheets", &roles::kSheetCollection) {}

 protected:
  Value Read(MemberId member) override {
    if (member == members::kDefaultMember) Fail(hresults::kBadParamCount, "the sheet name is missing");
    NoSuchMember(member);
  }
  Value ReadWith(MemberId member, Value& argument) override {
    if (member != members::kDefaultMember) return CadObject::ReadWith(member, argument);
    const std::string name = ArgumentText(argument);
    const auto& sheets = drawing().sheets;
    for (std::size_t index = 0; index < sheets.size(); ++index)
      if (sheets[index].name == name) return SheetObjectAt(index);
    Fail(hresults::kDispException, "no sheet " + name);
  }
  std::unique_ptr<ElementSource> Elements() override {
    return std::make_unique<PositionSource>(
        *this, [this] { return drawing().sheets.size(); }, [this](std::size_t index) { return SheetObjectAt(index); });
  }

 private:
  Object SheetObjectAt(std::size_t index) {
    return Object{std::make_shared<SheetObject>(application_, drawing().sheets[index].name, index)};
  }
};

class DocumentObject : public CadObject {
 public:
  explicit DocumentObject(Application& application) : CadObject(application, "document", &roles::kDrawingDocument) {}

 protected:
  Value Read(MemberId member) override {
    if (member == members::kFullName) return drawing().full_name;
    if (member == members::kSheets) return Object{std::make_shared<SheetsObject>(application_)};
    NoSuchMember(member);
  }
};

class ApplicationObject : public CadObject {
 public:
  explicit ApplicationObject(Application& application)
      : CadObject(application, "application", &roles::kCadApplication) {}

 protected:
  Value Read(MemberId member) override {
    if (member == members::kActiveDocumentType) return drawing().document_type;
    if (member == members::kActiveDocument) return Object{std::make_shared<DocumentObject>(application_)};
    NoSuchMember(member);
  }
};

}  // namespace

Application::Application(Drawing drawing) : drawing_(std::move(drawing)) {}

Application::~Application() = default;

Object Application::Root() { return Object{std::make_shared<ApplicationObject>(*this)}; }

std::vector<std::string> Application::CallTexts() const {
  std::vector<std::string> texts;
  texts.reserve(calls_.size());
  for (const Call& call : calls_) texts.push_back(call.Text());
  return texts;
}

void Application::Enter(const Call& call) {
  calls_.push_back(call);
  if (ended_with_) throw AutomationFailure(*ended_with_, "the CAD application has ended: " + call.Text());
  const Fault* failing = nullptr;
  for (Fault& fault : drawing_.faults) {
    if (!Matches(fault, call)) continue;
    const int index = fault.seen++;
    if (!failing && index >= fault.from && (fault.times == 0 || index < fault.from + fault.times)) failing = &fault;
  }
  if (!failing) return;
  if (failing->ends) {
    ended_with_ = failing->number;
    if (on_end_) on_end_();
  }
  throw AutomationFailure(failing->number, "injected fault: " + call.Text());
}

}  // namespace cadsim

}  // namespace titleblock
