// The row commands on a list with known rows: what reaches the clipboard, what the saved files
// and the HTML report hold, and what the error box says when a command fails.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "commands/CommandsFixture.h"
#include "commands/RowCommands.h"

namespace korvane::commands::testing {
namespace {

using actions::ActionType;
using exporting::SaveEncoding;

constexpr FileTime kBase = 133'500'000'000'000'000ULL;
constexpr FileTime kSecond = 10'000'000ULL;

const std::u16string kOmega = u"C:\\Docs\\\u03A9mega report.txt";
const std::u16string kQuoted = u"C:\\Docs\\plain, \"quoted\".csv";
const std::u16string kUnselected = u"D:\\Unselected\\left out.txt";
const std::u16string kTitleLine =
    u"Action Time\tDescription\tFilename\tFull Path\tMore Information\tFile Extension\t\r\n";

class RowCommands : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    if (IsSkipped()) return;
    // Newest first: the Omega file, the quoted one, a start-up without a path, the unselected.
    setRows({{ActionType::OpenFileOrFolder, kUnselected, kBase},
             {ActionType::SystemStarted, u"", kBase + kSecond},
             {ActionType::OpenFileOrFolder, kQuoted, kBase + 2 * kSecond},
             {ActionType::OpenFileOrFolder, kOmega, kBase + 3 * kSecond}});
    omega = itemOfPath(kOmega);
    quoted = itemOfPath(kQuoted);
    unselected = itemOfPath(kUnselected);
    started = 6 - omega - quoted - unselected;  // the remaining one of 0..3
  }
  int omega = -1, quoted = -1, unselected = -1, started = -1;
};

TEST_F(RowCommands, RowsAreShownNewestFirst) {
  EXPECT_EQ(list->itemCount(), 4);
  EXPECT_EQ(omega, 0);
  EXPECT_EQ(quoted, 1);
  EXPECT_EQ(started, 2);
  EXPECT_EQ(unselected, 3);
}

// Copy Selected Items puts the title line and the selected rows on the clipboard as UTF-16
// text, whatever the Save File Encoding; the option stays, and no temporary file is left.
TEST_F(RowCommands, CopySelectedItemsPutsTheTitleLineAndTheSelectedRowsOnTheClipboard) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::size_t leftBefore = filesMatching(temp, L"cp*.tmp").size();

  for (const SaveEncoding option : {SaveEncoding::Default, SaveEncoding::Ansi, SaveEncoding::Utf16, SaveEncoding::Utf8}) {
    SCOPED_TRACE(static_cast<int>(option));
    list->setSaveEncoding(option);
    putOnClipboard(u"before");
    select({omega, started});
    ModalResponder errors(L"Error", [](HWND box) { pressButton(box, IDOK); });
    copySelectedItems(owner, *list);
    errors.join();
    EXPECT_FALSE(errors.found());

    const auto text = clipboardText();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, kTitleLine + tabLine(omega) + tabLine(started));
    EXPECT_NE(text->find(u"\tOpen file or folder\t\u03A9mega report.txt\t" + kOmega + u"\t\ttxt\t\r\n"),
              std::u16string::npos);
    EXPECT_EQ(list->saveEncoding(), option);
  }
  EXPECT_EQ(filesMatching(temp, L"cp*.tmp").size(), leftBefore);
}

// Copy Files List: the non-empty paths of the selected rows, one line end between them and
// none after the last; with nothing to copy the clipboard is left alone and nothing is shown.
TEST_F(RowCommands, CopyFilesListPutsTheSelectedPathsOnTheClipboard) {
  struct Case {
    const char* name;
    std::vector<int> selection;
    std::u16string expected;  // "" : the clipboard keeps what it had
  };
  const Case cases[] = {
      {"three selected, one without a path", {omega, started, quoted}, kOmega + u"\r\n" + kQuoted},
      {"one selected", {unselected}, kUnselected},
      {"nothing selected", {}, u""},
      {"only a row without a path", {started}, u""},
  };
  GrowableString buffer;
  buffer.assign(u"stale text of an earlier copy");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putOnClipboard(u"before");
    select(c.selection);
    const int focusBefore = control.focusCalls;
    ModalResponder errors(L"Error", [](HWND box) { pressButton(box, IDOK); });
    copyFilesList(owner, *list, buffer);
    errors.join();
    EXPECT_FALSE(errors.found());
    EXPECT_EQ(buffer.text(), c.expected);
    EXPECT_EQ(clipboardText(), c.expected.empty() ? u"before" : c.expected);
    EXPECT_EQ(control.focusCalls, focusBefore + 1);  // the list has the focus back
  }
}

// Save writes the selected rows in the format of the chosen filter, whatever the typed name's
// extension, and remembers the filter.
TEST_F(RowCommands, SaveWritesTheSelectedRowsInTheFormatOfTheChosenFilter) {
  struct Case {
    int filterIndex;
    int encoding;            // the Save File Encoding option
    std::string byteOrderMark;  // the file's first bytes
    bool utf16;              // the rest is UTF-16 (else single bytes)
    std::u16string start;    // the text right after the mark
    std::u16string contains;
  };
  const std::u16string separator(50, u'=');
  const Case cases[] = {
      {1, 0, "\xFF\xFE", true, separator + u"\r\nAction Time       : ", u"Full Path         : " + kOmega + u"\r\n"},
      {2, 0, "\xFF\xFE", true, kTitleLine, u"\t" + kQuoted + u"\t"},
      {3, 0, "\xFF\xFE", true, u"", u"Open file or folder" + std::u16string(31, u' ') + u" "},
      {4, 0, "", false, u"Action Time,Description,Filename,Full Path,More Information,File Extension\r\n",
       u",\"C:\\Docs\\plain, \"\"quoted\"\".csv\","},
      {4, 3, "\xEF\xBB\xBF", false, u"Action Time,Description", u"C:\\Docs\\\xCE\xA9mega report.txt"},
      {5, 0, "\xFF\xFE", true, u"<!DOCTYPE HTML PUBLIC", u"<tr><td bgcolor=#FFFFFF nowrap>"},
      {6, 0, "\xFF\xFE", true, u"<!DOCTYPE HTML PUBLIC",
       u"<table border=\"1\" cellpadding=\"5\">\r\n<tr><td bgcolor=\"E0E0E0\" nowrap><b>Action Time</b>"},
      {7, 2, "\xFF\xFE", true, u"<?xml version=\"1.0\" ?>\r\n<user_actions_and_events_list>\r\n<item>\r\n<action_time>",
       u"<full_path>" + kOmega + u"</full_path>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filterIndex);
    settings.saveFileEncoding = c.encoding;
    settings.saveFilterIndex = 0;
    select({omega, quoted});
    const std::wstring path = tempPath(L"saved.txt");
    ModalResponder errors(L"Error", [](HWND box) { pressButton(box, IDOK); });
    EXPECT_TRUE(saveSelectedItemsTo(owner, *list, settings, std::u16string(path.begin(), path.end()), c.filterIndex));
    errors.join();
    EXPECT_FALSE(errors.found());
    EXPECT_EQ(settings.saveFilterIndex, c.filterIndex);

    const auto bytes = readFileBytes(path);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->substr(0, c.byteOrderMark.size()), c.byteOrderMark);
    const std::string body = bytes->substr(c.byteOrderMark.size());
    // Single-byte text (ANSI, UTF-8) is compared byte for byte.
    std::u16string shown;
    if (c.utf16)
      shown = fromUtf16le(body);
    else
      for (unsigned char b : body) shown += static_cast<char16_t>(b);
    EXPECT_EQ(shown.substr(0, c.start.size()), c.start);
    EXPECT_NE(shown.find(c.contains), std::u16string::npos) << std::string(body.begin(), body.end());
    EXPECT_EQ(shown.find(u"Unselected"), std::u16string::npos);  // only the selected rows
    EXPECT_NE(shown.find(u"plain, "), std::u16string::npos);
  }
  // In the tabular format the second field starts after the time's 20 characters and a space.
  settings.saveFileEncoding = 0;
  select({omega});
  const std::wstring path = tempPath(L"tabular.txt");
  ASSERT_TRUE(saveSelectedItemsTo(owner, *list, settings, std::u16string(path.begin(), path.end()), 3));
  const std::u16string tabular = fromUtf16le(readFileBytes(path)->substr(2));
  EXPECT_EQ(tabular.substr(21, 20), u"Open file or folder ");
}

TEST_F(RowCommands, AFailedSaveShowsTheSystemErrorBox) {
  select({omega});
  std::wstring shown;
  ModalResponder box(L"Error", [&](HWND found) {
    shown = messageBoxText(found);
    pressButton(found, IDOK);
  });
  const std::wstring path = tempPath(L"no such folder\\saved.txt");
  EXPECT_FALSE(saveSelectedItemsTo(owner, *list, settings, std::u16string(path.begin(), path.end()), 2));
  box.join();
  ASSERT_TRUE(box.found());
  EXPECT_EQ(shown.rfind(L"Error 3: ", 0), 0u) << std::string(shown.begin(), shown.end());  // path not found
  EXPECT_EQ(shown.find(L"Unknown Error"), std::wstring::npos);

  // A filter index the dialog never answers writes nothing.
  EXPECT_FALSE(saveSelectedItemsTo(owner, *list, settings, u"unused.txt", 8));
}

// The HTML report holds the rows asked for: all items, or only the selected ones (with none
// selected, the page still has its table head).
TEST_F(RowCommands, TheHtmlReportHoldsTheRowsAskedFor) {
  struct Case {
    const char* name;
    std::vector<int> selection;
    bool selectedOnly;
    std::size_t rows;
    std::vector<std::u16string> present, absent;
  };
  const Case cases[] = {
      {"selected only", {omega}, true, 1, {kOmega}, {u"plain, ", kUnselected}},
      {"all items", {omega}, false, 4, {kOmega, u"plain, ", kUnselected, u"System Started"}, {}},
      {"nothing selected", {}, true, 0, {}, {kOmega, u"plain, ", kUnselected}},
  };
  const std::wstring path = tempPath(L"report.html");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select(c.selection);
    ModalResponder errors(L"Error", [](HWND box) { pressButton(box, IDOK); });
    EXPECT_TRUE(writeHtmlReport(owner, *list, settings, path, c.selectedOnly));
    errors.join();
    EXPECT_FALSE(errors.found());
    const auto bytes = readFileBytes(path);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->substr(0, 2), "\xFF\xFE");  // UTF-16 by default
    const std::u16string page = fromUtf16le(bytes->substr(2));
    EXPECT_NE(page.find(u"<table border=\"1\" cellpadding=\"5\"><tr bgcolor=\"E0E0E0\">"), std::u16string::npos);
    std::size_t rows = 0;
    for (std::size_t at = page.find(u"<tr><td"); at != std::u16string::npos; at = page.find(u"<tr><td", at + 1)) ++rows;
    EXPECT_EQ(rows, c.rows);
    for (const auto& text : c.present) EXPECT_NE(page.find(text), std::u16string::npos);
    for (const auto& text : c.absent) EXPECT_EQ(page.find(text), std::u16string::npos);
    EXPECT_NE(page.find(u"</table>\r\n\r\n</body></html>"), std::u16string::npos);
  }
}

// The report path is empty when the program's folder is too long for it: nothing is written
// (no page on standard output) and the user hears why.
TEST_F(RowCommands, AnEmptyReportPathIsAnErrorNotAnExportToStandardOutput) {
  std::wstring shown;
  ModalResponder box(L"Error", [&](HWND found) {
    shown = messageBoxText(found);
    pressButton(found, IDOK);
  });
  EXPECT_FALSE(writeHtmlReport(owner, *list, settings, L"", false));
  box.join();
  ASSERT_TRUE(box.found());
  EXPECT_EQ(shown.rfind(L"Error 206: ", 0), 0u);
}

TEST(SystemError, TextHasTheNumberAndTheSystemsMessage) {
  struct Case {
    DWORD code;
    DWORD lastError;
    std::wstring start;
    bool known;  // the system has a text for it
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, 0, L"Error 2: ", true},
      {0, ERROR_ACCESS_DENIED, L"Error 5: ", true},  // 0: the thread's last error
      {0x2000ABCD, 0, L"Error 536914893: Unknown Error", false},
      {0xE0001234, 0, L"Error -536866252: Unknown Error", false},  // shown as a signed number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetLastError(c.lastError);
    const std::wstring text = systemErrorText(c.code);
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << std::string(text.begin(), text.end());
    if (c.known) {
      EXPECT_GT(text.size(), c.start.size());
      EXPECT_EQ(text.find(L"Unknown Error"), std::wstring::npos);
    }
    EXPECT_NE(text.back(), L'\n');
  }
  // The network messages come from netmsg.dll; without a text there, the box still says which
  // error it was.
  const std::wstring network = systemErrorText(2102);
  EXPECT_EQ(network.rfind(L"Error 2102: ", 0), 0u);
}

TEST(SaveFilter, SevenTypesInFilterIndexOrder) {
  using namespace std::string_literals;
  const std::wstring expected =
      L"Text File (*.txt)\0*.txt\0"
      L"Tab Delimited Text File (*.txt)\0*.txt\0"
      L"Tabular Text File (*.txt)\0*.txt\0"
      L"Comma Delimited Text File (*.csv)\0*.csv\0"
      L"HTML File - Horizontal (*.htm;*.html)\0*.htm;*.html\0"
      L"HTML File - Vertical (*.htm;*.html)\0*.htm;*.html\0"
      L"XML File (*.xml)\0*.xml\0\0"s;
  EXPECT_EQ(saveFilterText(), expected);
  EXPECT_EQ(defaultExtension(4), L"csv");
  EXPECT_EQ(defaultExtension(7), L"xml");
  EXPECT_EQ(defaultExtension(0), L"txt");
}

// The file's bytes become the clipboard's text up to its last whole character; a file that
// cannot be read leaves the clipboard empty and answers the system's error.
TEST_F(RowCommands, ClipboardFromFileTakesWholeCharactersAndReportsAMissingFile) {
  const std::wstring odd = tempPath(L"odd.bin");
  {
    const HANDLE file = CreateFileW(odd.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const char bytes[] = {'A', 0, 'B', 0, 'C'};
    DWORD written = 0;
    WriteFile(file, bytes, sizeof(bytes), &written, nullptr);
    CloseHandle(file);
  }
  ASSERT_TRUE(OpenClipboard(owner));
  EXPECT_EQ(setClipboardFromFile(odd), 0u);
  EXPECT_EQ(clipboardText(), u"AB");

  putOnClipboard(u"before");
  ASSERT_TRUE(OpenClipboard(owner));
  EXPECT_EQ(setClipboardFromFile(tempPath(L"missing.bin")), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(clipboardText().has_value());  // emptied, and closed again
}

}  // namespace
}  // namespace korvane::commands::testing

namespace korvane::commands::testing {
namespace {

// The save dialog itself, driven as a user would: it offers the seven types, opens on the
// remembered one, and its choice decides the format whatever the typed name's extension.
TEST_F(RowCommands, SaveDialogOffersTheTypesAndRemembersTheChoice) {
  constexpr int kFileName = 0x47C, kFileType = 0x470;  // cmb13, cmb1 of the system's dialog
  struct Seen {
    LRESULT types = -1, current = -1;
    std::wstring fourth;
  };
  const auto answer = [](Seen& seen, int chooseType, const std::wstring& path) {
    return [&seen, chooseType, path](HWND dialog) {
      Sleep(200);  // let the dialog finish its own set-up
      seen.types = SendDlgItemMessageW(dialog, kFileType, CB_GETCOUNT, 0, 0);
      seen.current = SendDlgItemMessageW(dialog, kFileType, CB_GETCURSEL, 0, 0);
      wchar_t text[256] = {};
      if (SendDlgItemMessageW(dialog, kFileType, CB_GETLBTEXTLEN, 3, 0) < 255)
        SendDlgItemMessageW(dialog, kFileType, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text));
      seen.fourth = text;
      if (path.empty()) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
      }
      const HWND types = GetDlgItem(dialog, kFileType);
      // As the keyboard would: each Down moves the choice by one and tells the dialog.
      for (int step = static_cast<int>(seen.current) + 1; step < chooseType; ++step)
        SendMessageW(types, WM_KEYDOWN, VK_DOWN, 0);
      SetDlgItemTextW(dialog, kFileName, path.c_str());
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      // A dialog that did not take the name would wait forever: cancel it after a while.
      for (int wait = 0; wait < 100 && IsWindow(dialog); ++wait) Sleep(50);
      if (IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
  };

  select({omega, quoted});
  settings.saveFilterIndex = 0;
  const std::wstring path = tempPath(L"typed.txt");
  Seen first;
  ModalResponder dialog(L"Select a filename to save", answer(first, 4, path));
  saveSelectedItems(owner, *list, settings);
  dialog.join();
  ASSERT_TRUE(dialog.found());
  EXPECT_EQ(first.types, 7);
  EXPECT_EQ(first.current, 0);  // no remembered type: the first
  EXPECT_EQ(first.fourth, L"Comma Delimited Text File (*.csv)");
  EXPECT_EQ(settings.saveFilterIndex, 4);
  const auto bytes = readFileBytes(path);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->rfind("Action Time,Description,", 0), 0u);  // comma-delimited ANSI, in a .txt

  // The next dialog opens on the remembered type; cancelling it changes and writes nothing.
  Seen second;
  ModalResponder cancelled(L"Select a filename to save", answer(second, 0, L""));
  saveSelectedItems(owner, *list, settings);
  cancelled.join();
  ASSERT_TRUE(cancelled.found());
  EXPECT_EQ(second.current, 3);
  EXPECT_EQ(settings.saveFilterIndex, 4);
}

}  // namespace
}  // namespace korvane::commands::testing
