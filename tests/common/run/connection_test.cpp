#include "common/run/connection.h"

#include <gtest/gtest.h>

#include <optional>

#include "cadsim/drawing.h"
#include "common/automation/cad_model.h"
#include "tests/support/fake_platform.h"

namespace titleblock {

namespace {

using Texts = std::vector<std::string>;

cadsim::Drawing DrawingNamed(std::string full_name) {
  return cadsim::Drawing{.full_name = std::move(full_name), .sheets = {cadsim::Sheet{.name = "Blatt 1"}}};
}

// One opening of the connection against an in-memory CAD application.
struct Opening {
  explicit Opening(cadsim::Drawing drawing) : application(std::move(drawing)) {
    platform.application = application.Root();
  }
  ConnectionOutcome Open() { return OpenDrawingConnection(errors, platform, connection); }
  bool FilesTouched() const { return !platform.file_system.files.empty() || !platform.file_system.temporaries.empty(); }

  cadsim::Application application;
  FakePlatform platform;
  ErrorState errors;
  DrawingConnection connection;
};

TEST(ConnectionOpening, AttachesToTheRunningApplicationAndDerivesThePath) {
  Opening opening{DrawingNamed("D:\\Pläne\\Rahmen 12.dft")};
  EXPECT_EQ(opening.Open(), ConnectionOutcome::Ready);
  EXPECT_EQ(opening.platform.attached_prog_ids, Texts{"SolidEdge.Application"});
  EXPECT_EQ(opening.connection.title_block_path, "D:\\Pläne\\Rahmen 12.xls");
  EXPECT_EQ(opening.connection.application.shared(), opening.platform.application.shared());
  EXPECT_EQ(GetText(opening.connection.document, members::kFullName), "D:\\Pläne\\Rahmen 12.dft");
  EXPECT_FALSE(opening.errors.failed());
  EXPECT_TRUE(opening.platform.messages.empty());
  EXPECT_TRUE(opening.platform.window_log.empty());
}

TEST(ConnectionOpening, TakesEveryObjectAsItsRole) {
  Opening opening{DrawingNamed("D:\\a.dft")};
  opening.Open();
  EXPECT_EQ(opening.application.CallTexts(),
            (Texts{"application as CadApplication", "application get 76", "application get 2",
                   "document as DrawingDocument", "document get 9"}));
}

struct NoConnectionCase {
  std::string name{};
  std::optional<Failure> attach_failure{};
  std::vector<cadsim::Fault> faults{};
  bool attach_gives_nothing = false;
  bool attach_gives_document = false;
};

void PrintTo(const NoConnectionCase& c, std::ostream* out) { *out << c.name; }

class ConnectionWithoutSolidEdge : public testing::TestWithParam<NoConnectionCase> {};

TEST_P(ConnectionWithoutSolidEdge, ShowsTheMessageOnceAndTouchesNothing) {
  cadsim::Drawing drawing = DrawingNamed("D:\\a.dft");
  drawing.faults = GetParam().faults;
  Opening opening{drawing};
  opening.platform.attach_failure = GetParam().attach_failure;
  if (GetParam().attach_gives_nothing) opening.platform.application = Object{};
  if (GetParam().attach_gives_document)
    opening.platform.application = GetObject(opening.application.Root(), members::kActiveDocument);

  EXPECT_EQ(opening.Open(), ConnectionOutcome::NoConnection);
  EXPECT_EQ(opening.platform.messages, Texts{"Kein Verbindungsaufbau zu Solid Edge möglich"});
  EXPECT_FALSE(opening.errors.failed());
  EXPECT_FALSE(opening.connection.title_block_path);
  EXPECT_FALSE(opening.FilesTouched());
  EXPECT_TRUE(opening.platform.window_log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionWithoutSolidEdge,
    testing::Values(NoConnectionCase{.name = "NoRunningInstance",
                                     .attach_failure = Failure{static_cast<std::int32_t>(0x800401E3), "unavailable"}},
                    NoConnectionCase{.name = "RoleRefused",
                                     .faults = {cadsim::Fault{.object = "application",
                                                              .call = "as CadApplication",
                                                              .number = static_cast<std::int32_t>(0x80004002)}}},
                    NoConnectionCase{.name = "NotAnApplication", .attach_gives_document = true},
                    NoConnectionCase{.name = "NoObject", .attach_gives_nothing = true}),
    [](const auto& info) { return info.param.name; });

TEST(ConnectionOpening, AnotherKindOfDocumentEndsQuietly) {
  cadsim::Drawing drawing = DrawingNamed("D:\\Teil.par");
  drawing.document_type = 1;
  Opening opening{drawing};
  EXPECT_EQ(opening.Open(), ConnectionOutcome::NotADrawing);
  EXPECT_TRUE(opening.platform.messages.empty());
  EXPECT_FALSE(opening.FilesTouched());
  EXPECT_FALSE(opening.connection.document);
  EXPECT_EQ(opening.application.CallTexts().back(), "application get 76");
}

TEST(ConnectionOpening, AnUnreadableDocumentKindGoesOnAsForADrawing) {
  cadsim::Drawing drawing = DrawingNamed("D:\\Rahmen.dft");
  drawing.faults.push_back(cadsim::Fault{.object = "application", .call = "get 76"});
  Opening opening{drawing};
  EXPECT_EQ(opening.Open(), ConnectionOutcome::Ready);
  EXPECT_EQ(opening.connection.title_block_path, "D:\\Rahmen.xls");
  EXPECT_TRUE(opening.platform.messages.empty());
  // Still pending: the import's first check after opening its file sees it.
  EXPECT_EQ(opening.errors.number(), hresults::kDispException);
}

struct NameCase {
  std::string name;
  std::vector<cadsim::Fault> faults;
  std::string full_name;
  bool leaves_failure;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class ConnectionWithoutPath : public testing::TestWithParam<NameCase> {};

TEST_P(ConnectionWithoutPath, AFullNameThatIsUnreadableOrNoAbsolutePathGivesNoPath) {
  cadsim::Drawing drawing = DrawingNamed(GetParam().full_name);
  drawing.faults = GetParam().faults;
  Opening opening{drawing};
  EXPECT_EQ(opening.Open(), ConnectionOutcome::Ready);
  EXPECT_EQ(opening.connection.title_block_path, std::nullopt);
  EXPECT_EQ(opening.errors.failed(), GetParam().leaves_failure);
  EXPECT_TRUE(opening.platform.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionWithoutPath,
    testing::Values(NameCase{"Empty", {}, "", false}, NameCase{"BareName", {}, "Zeichnung1", false},
                    NameCase{"BareNameWithExtension", {}, "Zeichnung1.dft", false},
                    NameCase{"InAFolderOfTheCurrentOne", {}, "Pläne\\Rahmen.dft", false},
                    NameCase{"AtTheRootOfTheCurrentDrive", {}, "\\Pläne\\Rahmen.dft", false},
                    NameCase{"InTheCurrentFolderOfADrive", {}, "D:Rahmen.dft", false},
                    NameCase{"ADriveAlone", {}, "D:\\", false},
                    NameCase{"AServerWithoutAShare", {}, "\\\\server\\Rahmen.dft", false},
                    NameCase{"AShareWithoutAFile", {}, "\\\\server\\share\\", false},
                    NameCase{"Unreadable", {cadsim::Fault{.object = "document", .call = "get 9"}}, "D:\\a.dft", true},
                    NameCase{
                        "NoDocument", {cadsim::Fault{.object = "application", .call = "get 2"}}, "D:\\a.dft", true},
                    NameCase{"DocumentRoleRefused",
                             {cadsim::Fault{.object = "document", .call = "as DrawingDocument"}},
                             "D:\\a.dft",
                             true}),
    [](const auto& info) { return info.param.name; });

TEST(ConnectionTitleBlockPath, ReplacesTheExtensionOfTheFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\Plans\\Frame 12.rev3.drw", "D:\\Plans\\Frame 12.rev3.xls"},
      {"D:\\Plans\\Frame", "D:\\Plans\\Frame.xls"},
      {"Frame", "Frame.xls"},
      // A dot only in a folder name is no extension: cutting there would name a file beside the folder.
      {"D:\\Set.2\\Frame", "D:\\Set.2\\Frame.xls"},
      {"C:/x/a.b.c", "C:/x/a.b.xls"},
      {"C:/x.y/a", "C:/x.y/a.xls"},
      {"D:\\Plans\\name.", "D:\\Plans\\name.xls"},
      {"D:\\Pläne\\Größe.dft", "D:\\Pläne\\Größe.xls"},
      {"\\\\server\\Pläne\\Rahmen.dft", "\\\\server\\Pläne\\Rahmen.xls"},
      {"\\\\?\\D:\\Pläne\\Rahmen.dft", "\\\\?\\D:\\Pläne\\Rahmen.xls"},
  };
  for (const auto& [full_name, path] : cases) {
    EXPECT_EQ(TitleBlockPath(full_name), path) << full_name;
    if (full_name == "Frame") continue;  // no absolute path: the connection gives none (ConnectionWithoutPath)
    Opening opening{DrawingNamed(full_name)};
    opening.Open();
    EXPECT_EQ(opening.connection.title_block_path, path) << full_name;
  }
}

}  // namespace

}  // namespace titleblock
