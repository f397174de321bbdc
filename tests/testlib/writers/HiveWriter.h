#pragma once
// Writes small registry hive files for tests: keys with last-write times and class names,
// values of any type and size (big data included), in the layout Windows uses.
//
//   HiveWriter writer;
//   auto& run = writer.root().key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
//   run.lastWritten(fileTime).string(u"Tool", u"C:\\tool.exe").dword(u"Count", 3);
//   std::vector<std::uint8_t> bytes = writer.build();

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testlib/writers/Bytes.h"

namespace korvane::testing {

class HiveWriter {
 public:
  enum class SubkeyList { IndexLeaf, FastLeaf, HashLeaf };

  struct Options {
    std::uint32_t minorVersion = 5;  // 3 stores big values in one cell; 4 and later in segments
    SubkeyList list = SubkeyList::HashLeaf;
    // More sub-keys than this go into leaves under an index root ("ri").
    std::size_t maxLeafEntries = 1012;
    // Sub-keys are stored sorted by upper-case name, as Windows keeps them; false keeps the
    // order they were added in.
    bool sortSubkeys = true;
    std::u16string fileName = u"\\??\\C:\\Test\\hive.dat";
    std::u16string rootName = u"ROOT";
    std::uint64_t baseBlockTime = 0;
  };

  class Key {
   public:
    // The sub-key at a backslash-separated path below this key, created when missing.
    Key& key(std::u16string_view path);
    Key& lastWritten(std::uint64_t fileTime);
    Key& className(std::u16string_view text);
    // A value of any type with raw data; an existing value of the same name is replaced.
    Key& value(std::u16string_view name, std::uint32_t type, std::vector<std::uint8_t> data);
    // REG_SZ (or REG_EXPAND_SZ) with its terminating NUL.
    Key& string(std::u16string_view name, std::u16string_view text, std::uint32_t type = 1);
    Key& multiString(std::u16string_view name, const std::vector<std::u16string>& texts);
    Key& dword(std::u16string_view name, std::uint32_t number);
    Key& qword(std::u16string_view name, std::uint64_t number);

    const std::u16string& name() const { return name_; }

   private:
    friend class HiveWriter;
    struct Value {
      std::u16string name;
      std::uint32_t type = 0;
      std::vector<std::uint8_t> data;
    };
    explicit Key(std::u16string name) : name_(std::move(name)) {}
    std::u16string name_;
    std::uint64_t lastWritten_ = 0;
    std::u16string className_;
    std::vector<Value> values_;
    std::vector<std::unique_ptr<Key>> subkeys_;
  };

  HiveWriter();
  explicit HiveWriter(Options options);
  Key& root() { return *root_; }

  // The hive file. `keyCells`, when given, receives the offset (from the start of the hive
  // bins) of every key's node cell by its path ("" for the root), for tests that damage it.
  std::vector<std::uint8_t> build(std::map<std::u16string, std::uint32_t>* keyCells = nullptr) const;

 private:
  Options options_;
  std::unique_ptr<Key> root_;
};

// UTF-16LE bytes of a text with its terminating NUL.
std::vector<std::uint8_t> utf16Bytes(std::u16string_view text);

// A day-in-month transition rule as the SYSTEM hive's TimeZoneInformation stores it (the
// kernel's TIME_FIELDS: year 0, month, the n-th weekday (5: the last), hour, minute, second,
// milliseconds, weekday).
std::vector<std::uint8_t> timeFieldsRule(std::uint16_t month, std::uint16_t nth, std::uint16_t hour,
                                         std::uint16_t weekday);

}  // namespace korvane::testing
