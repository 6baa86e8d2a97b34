// The layout format the main window is built from, and the window's own
// layout file: whole, with every control the window's code binds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// Where each control stands is the design's, and the end-to-end layout
// scenario holds the real window to it; here, what makes the file whole: it
// parses, every control lies inside the client area without covering
// another, has its text where it shows one, and the controls and handlers
// that shell/Form1.cpp binds by name are there.
TEST(Layout, MainWindowLayoutIsWhole) {
  LayoutNode form =
      ParseLayout(ReadText(std::string(GU_SOURCE_DIR) + "/shell/Form1.layout"));
  EXPECT_FALSE(form.Text("Caption").empty());
  EXPECT_EQ(form.Text("OnShow"), "FormShow");
  const int width = form.Int("ClientSize", 0);
  const int height = form.Int("ClientSize", 1);

  struct Area {
    std::string Name;
    int Left, Top, Right, Bottom;
  };
  std::vector<Area> areas;
  for (const LayoutNode& c : form.Children) {
    Area a{c.Name, 0, 0, 0, 0};
    if (c.Has("At")) {
      // A label fits its text, whose width only the system knows: its left
      // edge over one line of the 12-pixel font.
      a = {c.Name, c.Int("At", 0), c.Int("At", 1), c.Int("At", 0) + 1,
           c.Int("At", 1) + 14};
    } else {
      a = {c.Name, c.Int("Bounds", 0), c.Int("Bounds", 1),
           c.Int("Bounds", 0) + c.Int("Bounds", 2),
           c.Int("Bounds", 1) + c.Int("Bounds", 3)};
      EXPECT_LT(a.Left, a.Right) << c.Name;
      EXPECT_LT(a.Top, a.Bottom) << c.Name;
    }
    EXPECT_TRUE(a.Left >= 0 && a.Top >= 0 && a.Right <= width &&
                a.Bottom <= height)
        << c.Name << " outside the client area";
    if (c.Class == "TLabel" || c.Class == "TSpeedButton") {
      EXPECT_FALSE(c.Text("Caption").empty()) << c.Name;
    }
    areas.push_back(a);
  }
  for (size_t i = 0; i < areas.size(); ++i)
    for (size_t j = i + 1; j < areas.size(); ++j) {
      const Area &a = areas[i], &b = areas[j];
      EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom &&
                   b.Top < a.Bottom)
          << a.Name << " covers " << b.Name;
    }

  const std::pair<const char*, const char*> bound[] = {
      {"SpeedButton5", "TSpeedButton"},
      {"Label2", "TLabel"},
      {"ProgressBar1", "TProgressBar"},
      {"Label1", "TLabel"},
      {"Panel1", "TPanel"},
      {"Label6", "TLabel"},
      {"Label7", "TLabel"}};
  // A component without its member stops the window's creation.
  EXPECT_EQ(form.Children.size(), std::size(bound));
  for (const auto& [name, cls] : bound) {
    const auto c = std::find_if(
        form.Children.begin(), form.Children.end(),
        [name = name](const LayoutNode& n) { return n.Name == name; });
    ASSERT_NE(c, form.Children.end()) << name;
    EXPECT_EQ(c->Class, cls) << name;
    if (c->Class == "TSpeedButton") {
      EXPECT_EQ(c->Text("OnClick"), "SpeedButton5Click");
    }
  }
}

TEST(ErrorDisplay, AppendsAFullStopAfterCharactersThatSortAfterIt) {
  const struct {
    const wchar_t* Message;
    const wchar_t* Shown;
  } cases[] = {
      {L"Stream read error", L"Stream read error."},
      {L"Cannot open file .\\G.bin", L"Cannot open file .\\G.bin."},
      {L"无法恢复", L"无法恢复."},
      {L"无法恢复！", L"无法恢复！."},
      {L"请再运行。", L"请再运行。"},
      {L"done.", L"done."},
      {L"done!", L"done!"},
      {L"", L""},
      {L"a/", L"a/."},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(ErrorDisplayText(c.Message) == c.Shown);
}

}  // namespace
