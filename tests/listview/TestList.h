#pragma once
// A small list over the engine for the tests: rows of up to six texts and a number, a column
// table like the action list's, a fake list view control, an in-memory file system and an
// in-memory settings store.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/SettingsStore.h"
#include "listview/ReportListView.h"
#include "platform/Platform.h"

namespace korvane::listview::testing {

struct TestRow : ReportRow {
  std::array<int, 6> texts{};  // indexes into TestList::pool, -1: empty
  std::int64_t number = 0;     // column 0 compares by it when numericColumn0 is on
};

class TestList : public ReportListView {
 public:
  // The table is a virtual base: a class derived from TestList builds it too, with testRows().
  TestList() : ReportTable(testRows()) { initialize(nullptr, 1); }
  explicit TestList(SortKey defaultSort) : ReportTable(testRows(), defaultSort) { initialize(nullptr, 1); }
  static std::unique_ptr<RowStore> testRows() { return std::make_unique<RowBlock<TestRow>>(); }

  // Adds a row with these cell texts (missing cells empty).
  TestRow& add(std::vector<std::u16string> cells, std::int64_t number = 0, bool hidden = false);
  // The texts of column `column` in block order.
  std::vector<std::u16string> columnTexts(int column) const;

  std::vector<ColumnDefinition> columnTable() const override;
  std::u16string_view getText(const ReportRow& row, int column, std::u16string& scratch) const override;
  int compare(const ReportRow& a, const ReportRow& b, int column) const override;
  bool hasStableSortText(int column) const override { return stableTexts && !(column == 0 && numericColumn0); }
  bool quickFilterInUse() const override { return filterOn; }
  std::u16string progressFormat() const override { return progress; }
  std::u16string title() const override { return titleText; }

  std::vector<std::u16string> pool;
  std::vector<ColumnDefinition> table = actionLikeColumns();
  bool numericColumn0 = false;
  bool stableTexts = false;   // getText answers the pool's texts and sorts may keep them
  bool viaScratch = true;     // getText copies into the scratch buffer
  bool filterOn = false;
  std::u16string progress;
  std::u16string titleText = u"User Actions and Events List";

  static std::vector<ColumnDefinition> actionLikeColumns();
};

// A list view control that keeps its columns and item states in memory.
class FakeControl : public ListControl {
 public:
  explicit FakeControl(int columns);
  int itemCount() const override { return items; }
  void setItemCount(int count) override { items = count; }
  int selectedCount() const override;
  bool isItemSelected(int item) const override { return selected.count(item) != 0; }
  void setItemState(int item, std::uint32_t state, std::uint32_t mask) override;
  void ensureVisible(int) override {}
  void redrawItems(int, int) override { ++redraws; }
  void setRedraw(bool) override {}
  void focus() override {}
  bool readColumn(int column, int& width, int& position) const override;
  void writeColumn(int column, int width, int position, bool setWidth) override;
  void autoSizeColumn(int column) override { widths[static_cast<std::size_t>(column)] = 77; }
  void setHeaderImage(int column, int image) override { headerImages[static_cast<std::size_t>(column)] = image; }

  // Moves a column to a display position, shifting the others as the control does.
  void moveColumn(int column, int position);

  int items = 0;
  std::map<int, bool> selected;
  std::vector<int> widths;
  std::vector<int> order;  // column index at each display position
  std::vector<int> headerImages;
  std::vector<std::string> writes;  // "column:width:position:setWidth"
  int redraws = 0;
};

// Files written through the platform, kept in memory; a file can be made to fail after some
// bytes, and creation can be refused.
class MemoryFiles : public platform::FileSystem {
 public:
  std::unique_ptr<platform::FileSearch> findFirst(std::u16string_view, platform::FindRecord&) override { return nullptr; }
  bool attributes(std::u16string_view, std::uint32_t&) override { return false; }
  std::unique_ptr<platform::ReadableFile> openForReading(std::u16string_view) override { return nullptr; }
  std::unique_ptr<platform::OutputFile> createForWriting(std::u16string_view path, std::uint32_t& error) override;
  std::unique_ptr<platform::OutputFile> standardOutput() override;
  bool deleteFile(std::u16string_view) override { return false; }

  std::map<std::u16string, std::string> files;  // path ("" for standard output) -> bytes
  std::size_t failAfter = SIZE_MAX;             // a write that would pass this many bytes fails
  std::uint32_t refuseWith = 0;                 // createForWriting fails with this error
  int creates = 0;
};

// Installs MemoryFiles as the platform's file system for the life of the object.
class MemoryPlatform {
 public:
  MemoryPlatform();
  MemoryFiles& files() { return *files_; }
  std::string bytes(std::u16string_view path) { return files_->files[std::u16string(path)]; }

 private:
  std::shared_ptr<MemoryFiles> files_;
  std::unique_ptr<platform::ScopedPlatform> scope_;
};

// Keys and their texts in memory, with the configuration file's text forms: decimal integers,
// bytes as upper-case hexadecimal pairs separated by spaces.
class MemorySettings : public config::SettingsStore {
 public:
  bool isWriting() const override { return writing; }
  void exchangeInt(std::u16string_view key, std::int32_t& value, std::int32_t defaultValue) override;
  bool exchangeBytes(std::u16string_view key, std::uint8_t* bytes, std::size_t count) override;
  void exchangeText(std::u16string_view key, std::u16string& text, std::u16string_view defaultText,
                    std::size_t capacity) override;
  void removeKey(std::u16string_view key) override { values.erase(std::u16string(key)); }
  void exchangeReal(std::u16string_view, int, double&, double) override {}

  bool writing = false;
  std::map<std::u16string, std::u16string> values;
  std::vector<std::u16string> order;  // keys in the order they were written
};

std::string utf8(std::u16string_view text);
std::string utf16le(std::u16string_view text);

}  // namespace korvane::listview::testing
