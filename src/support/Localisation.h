#pragma once
// Texts by number. Every text the program shows has a number in the built-in string table;
// a language file beside the program (X_lng.ini for X.exe) may translate it, and may ask for a
// right-to-left layout and a character set for HTML reports. "/savelangfile" writes a fresh
// language file holding every built-in text, for a translator to fill in.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvane {

// Added to a string number: the built-in text even when a translation exists (column names
// used as XML element names must not change with the language).
inline constexpr int kBuiltInStringFlag = 0x10000;

// String numbers the program uses by name.
namespace string_id {
inline constexpr int itemCount = 4;         // "%d item(s)"
inline constexpr int selectedCount = 5;     // ", %d Selected"
inline constexpr int createdBy = 6;         // "Created by using"
inline constexpr int saveTitle = 7;         // "Select a filename to save"
inline constexpr int listTitle = 8;         // "User Actions and Events List"
inline constexpr int loadingProgress = 14;  // "Loading... %d"
inline constexpr int firstFileType = 501;   // 501-507: the save dialog's file types
inline constexpr int firstActionType = 600;  // 600 + action type: its description
inline constexpr int firstTimeUnit = 700;    // 700 + unit (1-4): "Seconds" ... "Days"
inline constexpr int firstColumnTitle = 1001;  // 1001-1006: the list's column titles
}  // namespace string_id

struct StringTableEntry {
  int number;
  std::u16string_view text;
};

// The built-in string table, in ascending number order.
std::span<const StringTableEntry> builtInStrings();
// One built-in text; "" for a number the table lacks.
std::u16string_view builtInString(int number);

// The language file of a program file: its path with the extension replaced by "_lng.ini".
std::u16string languageFilePath(std::u16string_view programPath);

// Sections and keys of a language file being written: a value is written only when the key is
// missing or empty, unless forced, so a translator's texts survive a second "/savelangfile".
class LanguageFileWriter {
 public:
  explicit LanguageFileWriter(std::u16string file) : file_(std::move(file)) {}
  void selectSection(std::u16string_view section) { section_ = section; }
  // The key's value in the current section (room for 4096 characters); empty when missing.
  std::u16string readKey(std::u16string_view key) const;
  // False when the file could not be written.
  bool writeKeyIfMissing(std::u16string_view key, std::u16string_view value, bool force = false);
  bool allWritesSucceeded() const { return ok_; }

 private:
  std::u16string file_;
  std::u16string section_;
  bool ok_ = true;
};

// The language state of the program and the texts already looked up.
class Localisation {
 public:
  static constexpr std::size_t kTextCapacity = 4096;  // translated texts: 4095 characters kept
  static constexpr std::size_t kBuiltInCapacity = 4095;  // built-in texts: 4094

  // Uses the language file at `file` when it exists (nothing changes otherwise): reads "rtl"
  // (on only for exactly 1), "charset", "TranslatorName" and "TranslatorURL" of "general".
  void load(std::u16string_view file);
  // No language file in use, and every cached text forgotten (texts handed out before become
  // invalid: only for the end of "/savelangfile" and for tests).
  void reset();

  bool inUse() const { return !file_.empty(); }
  const std::u16string& file() const { return file_; }
  bool rightToLeft() const { return rightToLeft_; }
  const std::u16string& charset() const { return charset_; }
  const std::u16string& translatorName() const { return translatorName_; }
  const std::u16string& translatorUrl() const { return translatorUrl_; }

  // The text of string `number`: the language file's translation ("strings" section) when
  // one is in use and the key is not empty, else the built-in text; with kBuiltInStringFlag,
  // always the built-in text. Valid for the life of the program (until reset). Every text is
  // kept, however many are looked up.
  std::u16string_view translatedString(int number);

  // A key of the language file in use; empty when none is in use or the key is missing.
  std::u16string readKey(std::u16string_view section, std::u16string_view key) const;

 private:
  std::u16string file_;
  bool rightToLeft_ = false;
  std::u16string charset_;
  std::u16string translatorName_;
  std::u16string translatorUrl_;
  std::unordered_map<int, std::u16string> cache_;
};

// The program's one language state.
Localisation& localisation();
inline std::u16string_view translatedString(int number) { return localisation().translatedString(number); }

// Writes the language file `file`: the "general" section (TranslatorName, TranslatorURL and RTL
// when missing, Version always), then what `resources` adds (the window's menus and dialogs),
// then every built-in string under "strings" when missing. Afterwards no language file is in
// use. False when the file could not be written.
bool saveLanguageFile(std::u16string_view file, std::u16string_view version,
                      const std::function<void(LanguageFileWriter&)>& resources = {});

}  // namespace korvane
