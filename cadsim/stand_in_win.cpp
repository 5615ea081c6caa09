#include "cadsim/stand_in_win.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cadsim/com_server_win.h"
#include "common/codepage_win.h"
#include "common/error_state.h"

namespace cadsim {

namespace {

constexpr DISPID kLoadDrawingMember = 0x40000101;
constexpr DISPID kSaveStateMember = 0x40000102;
constexpr DISPID kCallLogMember = 0x40000103;
constexpr DISPID kQuitMember = 0x40000104;

struct ControlMember {
  std::string_view name;
  DISPID member;
};

constexpr ControlMember kControlMembers[] = {
    {control::kLoadDrawing, kLoadDrawingMember},
    {control::kSaveState, kSaveStateMember},
    {control::kCallLog, kCallLogMember},
    {control::kQuit, kQuitMember},
};

// Written to the path the argument names, or given as the result.
Value Deliver(const std::string& text, const Value* path) {
  if (!path) return Value{text};
  WriteTextFile(path->ToText(), text);
  return Value{};
}

class StandInApplication final : public ServerObject {
 public:
  explicit StandInApplication(Application& application)
      : ServerObject(application.Root()), application_(application) {}

 private:
  DISPID MemberNamed(std::wstring_view name) override {
    for (const ControlMember& control : kControlMembers)
      if (SameMemberName(WideFromUtf8(control.name), name)) return control.member;
    return ServerObject::MemberNamed(name);
  }

  Value Perform(DISPID member, WORD flags, Value* argument, PassBy pass) override {
    switch (member) {
      case kLoadDrawingMember:
        if (!argument) Fail(static_cast<std::int32_t>(DISP_E_BADPARAMCOUNT), "the drawing's path is missing");
        application_.drawing() = DrawingFromJson(ReadTextFile(argument->ToText()));
        application_.ClearCalls();
        return Value{};
      case kSaveStateMember: return Deliver(DrawingToJson(application_.drawing()), argument);
      case kCallLogMember: return Deliver(CallLogText(application_), argument);
      case kQuitMember: PostQuitMessage(0); return Value{};
    }
    return ServerObject::Perform(member, flags, argument, pass);
  }

  Application& application_;
};

}  // namespace

ComPtr<IDispatch> ServeApplication(Application& application) {
  return ComPtr<IDispatch>::Adopt(new StandInApplication(application));
}

std::string CallLogText(const Application& application) {
  std::string text;
  for (const std::string& line : application.CallTexts()) text += line + "\n";
  return text;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream file(std::filesystem::path(WideFromUtf8(path)), std::ios::binary);
  if (!file) Fail(error::kFileNotFound, "cannot open " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteTextFile(const std::string& path, std::string_view text) {
  std::ofstream file(std::filesystem::path(WideFromUtf8(path)), std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) Fail(error::kFileWriteFailed, "cannot write " + path);
}

}  // namespace cadsim
