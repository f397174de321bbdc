/*
 * Keys are stored in a map from a folded path to that key's named values. openKey serves
 * LocalMachine only and hands out a Key holding its own copy of the values, so changes made after
 * opening are not seen through it. Such keys have no subkeys, enumerate nothing and report a write
 * time of 0.
 */
#pragma once
// A registry of exactly the keys and values a test states (key paths matched ignoring case).

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/Registry.h"

namespace korvane::testing {

class FakeRegistry final : public platform::Registry {
 public:
  struct Value {
    std::uint32_t type;
    std::vector<std::uint8_t> data;
  };

  // Stores text as UTF-16LE with its terminator, so "hi" takes 6 bytes, and uses type sz. Setting
  // the same name again replaces the value.
  void setString(const std::u16string& key, const std::u16string& name, const std::u16string& text) {
    std::vector<std::uint8_t> data;
    for (const char16_t c : text + u'\0') {
      data.push_back(static_cast<std::uint8_t>(c));
      data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    keys_[fold(key)][name] = {platform::registry_type::sz, data};
  }
  void setBinary(const std::u16string& key, const std::u16string& name, std::vector<std::uint8_t> data) {
    keys_[fold(key)][name] = {platform::registry_type::binary, std::move(data)};
  }

  // The access mask is ignored; any root other than LocalMachine is fileNotFound.
  std::uint32_t openKey(platform::RegistryRoot root, std::u16string_view path, std::uint32_t,
                        std::unique_ptr<platform::RegistryKey>& key) override {
    if (root != platform::RegistryRoot::LocalMachine) return win_error::fileNotFound;
    const auto found = keys_.find(fold(std::u16string(path)));
    if (found == keys_.end()) return win_error::fileNotFound;
    key = std::make_unique<Key>(found->second);
    return win_error::success;
  }

 private:
  class Key final : public platform::RegistryKey {
   public:
    // The map is copied, so the key stays valid after the registry changes or goes away.
    explicit Key(const std::map<std::u16string, Value>& values) : values_(values) {}
    std::uint32_t openSubkey(std::u16string_view, std::uint32_t, std::unique_ptr<RegistryKey>&) override {
      return win_error::fileNotFound;
    }
    std::uint32_t enumSubkey(std::uint32_t, std::u16string&, std::uint32_t) override { return win_error::noMoreItems; }
    std::uint32_t enumValue(std::uint32_t, std::u16string&) override { return win_error::noMoreItems; }
    // size is room in and bytes needed out, set even when failing with moreData. A null data
    // pointer asks for the size only.
    std::uint32_t queryValue(std::u16string_view name, std::uint32_t* type, std::uint8_t* data,
                             std::uint32_t& size) override {
      const auto found = values_.find(std::u16string(name));
      if (found == values_.end()) return win_error::fileNotFound;
      const auto& value = found->second;
      if (type) *type = value.type;
      const std::uint32_t room = size;
      size = static_cast<std::uint32_t>(value.data.size());
      if (!data) return win_error::success;
      if (room < value.data.size()) return win_error::moreData;
      if (!value.data.empty()) std::memcpy(data, value.data.data(), value.data.size());
      return win_error::success;
    }
    std::uint32_t lastWriteTime(FileTime& time) override {
      time = 0;
      return win_error::success;
    }

   private:
    std::map<std::u16string, Value> values_;
  };

  // Folds each UTF-16 unit with foldAscii. Only key paths are folded, so value names must match
  // exactly.
  static std::u16string fold(std::u16string text) {
    for (auto& c : text) c = foldAscii(c);
    return text;
  }

  std::map<std::u16string, std::map<std::u16string, Value>> keys_;
};

}  // namespace korvane::testing
