// The layout format the main window is built from, and the window's own
// layout file: every control where the design puts it, with its text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/ui/ErrorText.h"
#include "platform/ui/Layout.h"

#ifndef GU_SOURCE_DIR
#error "GU_SOURCE_DIR names the source tree"
#endif

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Layout, ParsesNestedComponentsWordsAndQuotedTexts) {
  LayoutNode form = ParseLayout(
      "# comment\n"
      "Form1: TForm1 {\n"
      "  Caption = \"a \\\"b\\\" \\\\ c  \"  # after\n"
      "  ClientSize = 490 182\n"
      "  Label1: TLabel {\n"
      "    At = 24 -16\n"
      "  }\n"
      "}\n");
  EXPECT_EQ(form.Name, "Form1");
  EXPECT_EQ(form.Class, "TForm1");
  EXPECT_EQ(form.Text("Caption"), "a \"b\" \\ c  ");
  EXPECT_EQ(form.Int("ClientSize", 1), 182);
  ASSERT_EQ(form.Children.size(), 1u);
  EXPECT_EQ(form.Children[0].Int("At", 1), -16);
}

TEST(Layout, MalformedInputNamesItsLine) {
  const struct {
    const char* Text;
    int Line;
  } cases[] = {
      {"Form1: TForm1 {\n  Caption = \"open\n}\n", 2},
      {"Form1: TForm1 {\n  Label1: TLabel {\n}\n", 1},  // left open
      {"Form1: TForm1 {\n}\n}\n", 3},
      {"Form1 TForm1 {\n}\n", 1},
  };
  for (const auto& c : cases) {
    try {
      ParseLayout(c.Text);
      ADD_FAILURE() << "parsed: " << c.Text;
    } catch (const ELayoutError& e) {
      EXPECT_EQ(e.Line, c.Line) << e.what();
    }
  }
  LayoutNode form = ParseLayout("Form1: TForm1 {\n  At = x\n}\n");
  EXPECT_THROW(form.Int("At"), ELayoutError);
  EXPECT_THROW(form.Int("Missing"), ELayoutError);
}

TEST(Layout, MainWindowHoldsItsControlsAtTheirDesignPlaces) {
  LayoutNode form =
      ParseLayout(ReadText(std::string(GU_SOURCE_DIR) + "/shell/Form1.layout"));
  EXPECT_EQ(form.Class, "TForm1");
  EXPECT_EQ(form.Text("Caption"), "图档更新器");
  EXPECT_EQ(form.Int("ClientSize", 0), 490);
  EXPECT_EQ(form.Int("ClientSize", 1), 182);
  EXPECT_EQ(form.Text("OnShow"), "FormShow");

  const struct {
    const char* Name;
    const char* Class;
    int Left, Top;
    const char* Caption;  // null: none
  } want[] = {
      {"SpeedButton5", "TSpeedButton", 336, 112, "开始更新"},
      {"Label2", "TLabel", 24, 40,
       "请将本文件连同更新数据放于SF根目录下，点击开始更新。"},
      {"ProgressBar1", "TProgressBar", 24, 72, nullptr},
      {"Label1", "TLabel", 24, 16, "更新补丁       "},
      {"Panel1", "TPanel", 24, 140, nullptr},
      {"Label6", "TLabel", 35, 124, nullptr},
      {"Label7", "TLabel", 42, 146, nullptr},
  };
  ASSERT_EQ(form.Children.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const LayoutNode& c = form.Children[i];
    EXPECT_EQ(c.Name, want[i].Name);
    EXPECT_EQ(c.Class, want[i].Class) << c.Name;
    const char* place = c.Has("At") ? "At" : "Bounds";
    EXPECT_EQ(c.Int(place, 0), want[i].Left) << c.Name;
    EXPECT_EQ(c.Int(place, 1), want[i].Top) << c.Name;
    if (want[i].Caption) EXPECT_EQ(c.Text("Caption"), want[i].Caption);
  }
  const LayoutNode& bar = form.Children[2];
  EXPECT_EQ(bar.Int("Bounds", 2), 441);
  EXPECT_EQ(bar.Int("Bounds", 3), 17);
  EXPECT_EQ(form.Children[0].Text("OnClick"), "SpeedButton5Click");
  // The credit labels are drawn disabled.
  EXPECT_EQ(form.Children[5].Text("Enabled"), "false");
  EXPECT_EQ(form.Children[6].Text("Enabled"), "false");
}

TEST(ErrorDisplay, AppendsAFullStopAfterCharactersThatSortAfterIt) {
  const struct {
    const wchar_t* Message;
    const wchar_t* Shown;
  } cases[] = {
      {L"Stream read error", L"Stream read error."},
      {L"Cannot open file .\\G.bin", L"Cannot open file .\\G.bin."},
      {L"无法恢复", L"无法恢复."},
      {L"done.", L"done."},
      {L"done!", L"done!"},
      {L"", L""},
      {L"a/", L"a/."},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(ErrorDisplayText(c.Message) == c.Shown);
}

}  // namespace
