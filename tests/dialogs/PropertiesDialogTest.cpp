// The properties dialog: one label and one read-only text box per column of the list, built at
// run time from the template's hidden prototypes, with the dialog's height fitted to them.

#include "dialogs/PropertiesDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource.h"
#include "DialogsFixture.h"
#include "support/Localisation.h"
#include "testlib/TestFiles.h"

namespace korvane::dialogs {
namespace {

using namespace fixture;
using actions::ActionType;

int heightOf(const RECT& rect) { return rect.bottom - rect.top; }
int widthOf(const RECT& rect) { return rect.right - rect.left; }

// getText may return a view into `scratch`, so the text is copied out before `scratch` goes out of
// scope.
std::wstring cell(actions::ActionListView& list, int column) {
  std::u16string scratch;
  const std::u16string_view text = list.getText(list.row(0), column, scratch);
  return std::wstring(text.begin(), text.end());
}

TEST(Properties, ShowsEveryColumnOfTheRowInColumnOrderWhateverTheListShows) {
  ActionListHost host;
  host.addRow(ActionType::RunExecutable, u"C:\\Tools\\probe.exe", kNow - kHour);
  host.control().writeColumn(3, 0, 3, true);    // "Full Path" hidden
  host.control().writeColumn(1, 150, 0, true);  // "Description" leftmost

  // Runs once the modal dialog is up; the id it returns is the command that closes the dialog.
  ModalDriver read([&](HWND dialog) {
    const std::vector<HWND> labels = visibleChildren(dialog, L"Static");
    const std::vector<HWND> values = visibleChildren(dialog, L"Edit");
    const std::vector<std::wstring> titles = {L"Action Time:", L"Description:", L"Filename:",
                                              L"Full Path:",   L"More Information:", L"File Extension:"};
    EXPECT_EQ(labels.size(), 6u);
    EXPECT_EQ(values.size(), 6u);
    // Stops before indexing fewer than six controls, and still returns IDOK so the dialog closes.
    if (labels.size() != 6 || values.size() != 6) return IDOK;

    const RECT valuePrototype = rectInParent(GetDlgItem(dialog, IDC_PROPERTIES_VALUE));
    // Rows are spaced by the prototype's height plus a 4-pixel gap; with a 20-pixel box, tops fall
    // at prototype top + 0, 24, 48, and so on.
    const int step = heightOf(valuePrototype) + 4;
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(textOf(labels[i]), titles[static_cast<std::size_t>(i)]);
      // Values follow column index order whatever the list's display order or hidden columns.
      EXPECT_EQ(textOf(values[i]), cell(host.list(), i));
      EXPECT_TRUE(GetWindowLongW(values[i], GWL_STYLE) & ES_READONLY);
      EXPECT_EQ(rectInParent(values[i]).top, valuePrototype.top + i * step);
      EXPECT_EQ(heightOf(rectInParent(values[i])), heightOf(valuePrototype));
    }
    EXPECT_EQ(textOf(values[1]), L"Run .EXE file");
    EXPECT_EQ(textOf(values[2]), L"probe.exe");
    EXPECT_EQ(textOf(values[3]), L"C:\\Tools\\probe.exe");
    EXPECT_EQ(textOf(values[4]), L"");  // an empty cell: an empty box
    EXPECT_EQ(textOf(values[5]), L"exe");
    EXPECT_FALSE(cell(host.list(), 0).empty());

    // The height follows the six pairs; OK sits 5 pixels above the bottom.
    RECT client{};
    GetClientRect(dialog, &client);
    const RECT ok = rectInParent(GetDlgItem(dialog, IDOK));
    // With a 24-pixel step and a 23-pixel OK button, the client height is 144 + 23 + 21 = 188.
    EXPECT_EQ(client.bottom, 6 * step + heightOf(ok) + 21);
    EXPECT_EQ(ok.bottom, client.bottom - 5);
    EXPECT_GT(ok.top, rectInParent(values[5]).bottom);

    // The values are dark blue on white.
    const HDC dc = GetDC(values[2]);
    // Read-only edit boxes ask for their colours with WM_CTLCOLORSTATIC, so sending it directly
    // shows the brush and text colour the dialog sets on the device context.
    const auto brush = SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(values[2]));
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetTextColor(dc), 0xC00000u);
    ReleaseDC(values[2], dc);
    return IDOK;
  });
  // Blocks until the driver's action returns IDOK.
  runProperties(host.window(), host.list(), host.list().row(0));
  EXPECT_TRUE(read.ran());
}

// The geometry of a dialog built for the first row of a list.
struct Geometry {
  RECT window{};
  RECT label{};
  RECT value{};
  RECT valuePrototype{};
};

// Builds the dialog without running it modally, measures the window, the top label and value and
// the hidden prototype, then destroys it; on failure every rectangle stays empty.
Geometry openOnce(actions::ActionListView& list, HWND owner) {
  PropertiesDialog dialog(list, list.row(0));
  const HWND handle = dialog.createModeless(owner);
  Geometry geometry;
  if (handle == nullptr) return geometry;
  GetWindowRect(handle, &geometry.window);
  const auto labels = visibleChildren(handle, L"Static");
  const auto values = visibleChildren(handle, L"Edit");
  if (!labels.empty()) geometry.label = rectInParent(labels[0]);
  if (!values.empty()) geometry.value = rectInParent(values[0]);
  geometry.valuePrototype = rectInParent(GetDlgItem(handle, IDC_PROPERTIES_VALUE));
  DestroyWindow(handle);
  return geometry;
}

TEST(Properties, ALongerTitleWidensTheLabelsAndNarrowsTheValuesByAsMuch) {
  Geometry plain;
  {
    ActionListHost host;
    host.addRow(ActionType::RunExecutable, u"C:\\Tools\\probe.exe", kNow - kHour);
    plain = openOnce(host.list(), host.window());
    const Geometry again = openOnce(host.list(), host.window());
    // Opening twice on the same list must not change size or place, so the plain geometry is a
    // fixed baseline.
    EXPECT_TRUE(EqualRect(&plain.window, &again.window));  // the same size and place each time
  }
  ASSERT_GT(widthOf(plain.value), 0);

  struct Case {
    const char* title;
    bool capped;  // the value box keeps a third of its width
  };
  // Titles are UTF-8 bytes; the first is longer than the default but fits, the second would leave
  // no room for the values.
  for (const Case c : {Case{"Vollst\xC3\xA4ndiger Pfad der Datei auf dem Datentr\xC3\xA4ger", false},
                       Case{"A title far longer than the whole dialog is wide, so long that the value boxes would vanish "
                            "if the labels took all the room they ask for",
                            true}}) {
    SCOPED_TRACE(c.title);
    korvane::testing::TempFolder folder;
    // The file starts with a UTF-8 byte-order mark and defines a single string.
    const auto file = folder.write("korvane_lng.ini", std::string("\xEF\xBB\xBF[strings]\r\n1004=") + c.title + "\r\n");
    // Resets before loading so texts cached from earlier lookups are dropped.
    localisation().reset();  // texts looked up before are forgotten
    localisation().load(file.u16string());
    ActionListHost host;
    host.addRow(ActionType::RunExecutable, u"C:\\Tools\\probe.exe", kNow - kHour);
    const Geometry translated = openOnce(host.list(), host.window());
    // Reset again so later tests see the default texts.
    localisation().reset();

    const int growth = widthOf(translated.label) - widthOf(plain.label);
    EXPECT_GT(growth, 0);
    // The value boxes move right by exactly what the labels gained, and lose that much width,
    // while the dialog keeps its width.
    EXPECT_EQ(translated.value.left - plain.value.left, growth);
    EXPECT_EQ(widthOf(plain.value) - widthOf(translated.value), growth);
    EXPECT_EQ(widthOf(translated.window), widthOf(plain.window));
    EXPECT_EQ(translated.label.left, plain.label.left);
    const int prototype = widthOf(translated.valuePrototype);
    if (c.capped) {
      // Integer division: a 301-pixel prototype caps the value at 100 pixels.
      EXPECT_EQ(widthOf(translated.value), prototype / 3);
    } else {
      EXPECT_GT(widthOf(translated.value), prototype / 3);
    }
    // Whatever the title, the value box's right edge stays on the prototype's.
    EXPECT_EQ(translated.value.right, translated.valuePrototype.right);
  }
}

}  // namespace
}  // namespace korvane::dialogs
