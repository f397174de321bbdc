/*
 * Maps registry roots and paths onto the hive files of an offline installation, loading each hive
 * lazily. ImageRegistry owns a shared Hives object that holds the four hive file paths and their
 * loaded contents. Each hive is read on the first call that needs it, and its transaction logs are
 * replayed when the first open fails or reports the hive dirty. openKey turns a RegistryRoot into
 * a Node and walks the path one component at a time through Hives::child, which handles the
 * machine root, CurrentControlSet, the user's Software\Classes redirect and the merged classes
 * root. Each ImageKey holds a Node and the shared Hives, so open keys keep the hives alive, and it
 * caches its subkeys and readable values on first use.
 */
#include "platform/image/ImageRegistry.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/StringOps.h"
#include "base/Text.h"
#include "formats/regf/Hive.h"
#include "formats/regf/TransactionLog.h"
#include "platform/image/HostPaths.h"
#include "platform/image/ImageFileSystem.h"

namespace fs = std::filesystem;

namespace korvane::platform::image {
namespace {

namespace regf = korvane::formats::regf;

// The values index Hives::loaded, so hiveCount must equal their number.
enum class HiveId { Software, System, User, UserClasses };
constexpr std::size_t hiveCount = 4;

// A hive's cells are reached at random, so hives and their logs are read whole; a hive cannot
// exceed 2 GiB. One that does not fit in memory is noted as unreadable and left out.
constexpr std::uint64_t kHiveFileLimit = 2048ull << 20;

// When readEvidenceFile yields nothing, the result is empty, and loadHive treats that as no hive.
std::vector<std::uint8_t> readWholeFile(const fs::path& path) {
  auto bytes = readEvidenceFile(path, kHiveFileLimit);
  return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

// A hive file's bytes (its logs replayed when it is dirty) and the hive read over them.
struct LoadedHive {
  std::vector<std::uint8_t> bytes;
  std::optional<regf::Hive> hive;
};

// Always returns a LoadedHive. Its `hive` stays empty when the path is empty, the file yields no
// bytes, or the bytes still do not open after any replay.
std::unique_ptr<LoadedHive> loadHive(const fs::path& path) {
  auto loaded = std::make_unique<LoadedHive>();
  if (path.empty()) return loaded;
  loaded->bytes = readWholeFile(path);
  if (loaded->bytes.empty()) return loaded;

  const auto hive = regf::Hive::open(loaded->bytes);
  if (!hive || hive->dirty()) {
    // The logs beside the hive, names compared ignoring case.
    std::vector<std::u16string> names;
    std::vector<fs::path> paths;
    std::error_code ec;
    // The folder is listed once. `names` and `paths` share indices, so an index from
    // findTransactionLogs picks the matching path. A listing error ends the scan with what was
    // collected so far.
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
      names.push_back(hostName(it->path().filename()));
      paths.push_back(it->path());
    }
    std::vector<std::vector<std::uint8_t>> logs;
    // A log that is not found keeps its place as an empty buffer, so the list keeps the order that
    // findTransactionLogs gives.
    for (const auto& index : regf::findTransactionLogs(hostName(path.filename()), names))
      logs.push_back(index ? readWholeFile(paths[*index]) : std::vector<std::uint8_t>{});
    const std::vector<formats::Bytes> spans(logs.begin(), logs.end());
    if (auto recovered = regf::replayTransactionLogs(loaded->bytes, spans)) loaded->bytes = std::move(recovered->bytes);
  }
  // Opened again over the final bytes: the replayed ones when replay produced a result, otherwise
  // the bytes as read.
  loaded->hive = regf::Hive::open(loaded->bytes);
  return loaded;
}

// What an open key stands for.
struct Node {
  // Empty is a root with nothing under it (HKEY_USERS, or HKEY_CURRENT_USER without NTUSER.DAT).
  // MachineRoot is HKEY_LOCAL_MACHINE. Hive is a real key in one hive. Classes pairs a user key
  // with a machine key.
  enum class Kind { Empty, MachineRoot, Hive, Classes };
  Kind kind = Kind::Empty;
  HiveId hive = HiveId::Software;    // Hive: the hive of `key`
  std::optional<regf::Key> key;      // Hive: the key; Classes: the user's classes key
  std::optional<regf::Key> machine;  // Classes: the key under SOFTWARE\Classes

  // The key whose values and last-write time this node shows.
  const std::optional<regf::Key>& valueKey() const { return key ? key : machine; }
};

// Pads to three digits: 1 gives "ControlSet001" and 12 gives "ControlSet012". A longer number is
// used as is, so 1234 gives "ControlSet1234".
std::u16string controlSetName(std::uint32_t number) {
  std::u16string digits = fromAscii(std::to_string(number));
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), u'0');
  return u"ControlSet" + digits;
}

}  // namespace

// Shared through shared_ptr by ImageRegistry and every ImageKey it opens.
struct ImageRegistry::Hives {
  RegistryHiveFiles files;
  std::array<std::unique_ptr<LoadedHive>, hiveCount> loaded;

  const regf::Hive* hive(HiveId id) {
    auto& slot = loaded[static_cast<std::size_t>(id)];
    // A slot is filled on the first request even when loading fails, so a failed hive is not read
    // again and keeps returning null.
    if (!slot) {
      const fs::path* path = id == HiveId::Software ? &files.software
                             : id == HiveId::System ? &files.system
                             : id == HiveId::User   ? &files.user
                                                    : &files.userClasses;
      slot = loadHive(*path);
    }
    return slot->hive ? &*slot->hive : nullptr;
  }

  std::optional<regf::Key> rootOf(HiveId id) {
    const regf::Hive* h = hive(id);
    if (!h) return std::nullopt;
    return h->root();
  }

  // HKEY_USERS, and HKEY_CURRENT_USER with no user hive, give an Empty node, so every nonempty
  // path under them is not found. HKEY_CLASSES_ROOT is a Classes node even when both halves are
  // missing.
  Node root(RegistryRoot root) {
    Node node;
    switch (root) {
      case RegistryRoot::LocalMachine:
        node.kind = Node::Kind::MachineRoot;
        break;
      case RegistryRoot::CurrentUser:
        if ((node.key = rootOf(HiveId::User))) {
          node.kind = Node::Kind::Hive;
          node.hive = HiveId::User;
        }
        break;
      case RegistryRoot::ClassesRoot:
        node.kind = Node::Kind::Classes;
        node.key = rootOf(HiveId::UserClasses);
        if (const auto software = rootOf(HiveId::Software)) node.machine = software->subkey(u"Classes");
        break;
      case RegistryRoot::Users:
        break;
    }
    return node;
  }

  std::optional<Node> child(const Node& node, std::u16string_view name) {
    switch (node.kind) {
      case Node::Kind::Empty:
        return std::nullopt;
      case Node::Kind::MachineRoot: {
        // Only SOFTWARE and SYSTEM are children here, matched ignoring case. A name whose hive is
        // unloadable is not found.
        for (const auto& [hiveName, id] : {std::pair{u"SOFTWARE", HiveId::Software}, std::pair{u"SYSTEM", HiveId::System}}) {
          if (!equalsNoCase(name, hiveName)) continue;
          if (auto key = rootOf(id)) return Node{Node::Kind::Hive, id, key, std::nullopt};
        }
        return std::nullopt;
      }
      case Node::Kind::Hive: {
        const regf::Key& key = *node.key;
        // Both special cases below apply only at one spot: CurrentControlSet directly under the
        // SYSTEM root, and Classes directly under the user hive's Software key.
        const regf::Key hiveRoot = hive(node.hive)->root();
        if (node.hive == HiveId::System && key.cell() == hiveRoot.cell() && equalsNoCase(name, u"CurrentControlSet")) {
          const auto current = key.openPath(u"Select");
          const auto value = current ? current->value(u"Current") : std::nullopt;
          std::vector<std::uint8_t> scratch;
          const auto data = value ? value->data(scratch) : std::nullopt;
          // Select\Current must be a four-byte value; for example, 2 opens ControlSet002. A
          // missing Select key, value or control set leaves CurrentControlSet not found.
          if (!data || data->size() != 4) return std::nullopt;
          auto set = key.subkey(controlSetName(*data->u32(0)));
          if (!set) return std::nullopt;
          return Node{Node::Kind::Hive, node.hive, set, std::nullopt};
        }
        // HKCU\Software\Classes is answered by the UsrClass.dat root instead of NTUSER.DAT's own
        // key. When UsrClass.dat is absent, the lookup falls through to the ordinary subkey.
        if (node.hive == HiveId::User && equalsNoCase(name, u"Classes")) {
          const auto software = hiveRoot.subkey(u"Software");
          if (software && software->cell() == key.cell()) {
            if (auto classes = rootOf(HiveId::UserClasses))
              return Node{Node::Kind::Hive, HiveId::UserClasses, classes, std::nullopt};
          }
        }
        auto sub = key.subkey(name);
        if (!sub) return std::nullopt;
        return Node{Node::Kind::Hive, node.hive, sub, std::nullopt};
      }
      // The child exists when either half has it. The half that lacks it stays empty, so deeper
      // levels merge only what remains.
      case Node::Kind::Classes: {
        Node next;
        next.kind = Node::Kind::Classes;
        if (node.key) next.key = node.key->subkey(name);
        if (node.machine) next.machine = node.machine->subkey(name);
        if (!next.key && !next.machine) return std::nullopt;
        return next;
      }
    }
    return std::nullopt;
  }

  // When no component is produced, the starting node itself is returned. The first component that
  // is not found makes the whole walk fail.
  std::optional<Node> walk(Node node, std::u16string_view path) {
    std::u16string_view component;
    while (nextPathComponent(path, component)) {
      auto next = child(node, component);
      if (!next) return std::nullopt;
      node = std::move(*next);
    }
    return node;
  }
};

namespace {

// One open key: a Node plus the shared Hives. The caches below are filled on first use and then
// reused for the key's life.
class ImageKey final : public RegistryKey {
 public:
  ImageKey(std::shared_ptr<ImageRegistry::Hives> hives, Node node) : hives_(std::move(hives)), node_(std::move(node)) {}

  // The access mask is ignored. The path is walked from this key's node with the same rules as
  // from a root.
  std::uint32_t openSubkey(std::u16string_view path, std::uint32_t, std::unique_ptr<RegistryKey>& key) override {
    auto node = hives_->walk(node_, path);
    if (!node) return win_error::fileNotFound;
    key = std::make_unique<ImageKey>(hives_, std::move(*node));
    return win_error::success;
  }

  // A Hive node records its subkeys' cells once and reads the name on each call. MachineRoot and
  // Classes nodes use a name list built once, and Empty nodes list nothing. capacity counts the
  // terminating null: a 5-character name needs at least 6, otherwise moreData is returned and
  // `name` is untouched.
  std::uint32_t enumSubkey(std::uint32_t index, std::u16string& name, std::uint32_t capacity) override {
    std::u16string found;
    if (node_.kind == Node::Kind::Hive) {
      if (!subkeyCells_) {
        subkeyCells_.emplace();
        for (const regf::Key& sub : node_.key->subkeys()) subkeyCells_->push_back(sub.cell());
      }
      if (index >= subkeyCells_->size()) return win_error::noMoreItems;
      found = hives_->hive(node_.hive)->keyAt((*subkeyCells_)[index])->name();
    } else {
      if (!subkeyNames_) subkeyNames_ = listSubkeyNames();
      if (index >= subkeyNames_->size()) return win_error::noMoreItems;
      found = (*subkeyNames_)[index];
    }
    if (found.size() + 1 > capacity) return win_error::moreData;
    name = std::move(found);
    return win_error::success;
  }

  // Indices follow values(), so a value with damaged data is skipped and later indices shift down.
  std::uint32_t enumValue(std::uint32_t index, std::u16string& name) override {
    const auto& all = values();
    if (index >= all.size()) return win_error::noMoreItems;
    name = all[index].name();
    return win_error::success;
  }

  // A null `data` reports the needed size. A buffer that is too small reports it with moreData;
  // for example, a 12-byte value with size 8 returns moreData and sets size to 12. Names match
  // ignoring case, and the first match wins.
  std::uint32_t queryValue(std::u16string_view name, std::uint32_t* type, std::uint8_t* data,
                           std::uint32_t& size) override {
    const auto& all = values();
    const auto value =
        std::find_if(all.begin(), all.end(), [&](const regf::Value& v) { return v.nameEqualsNoCase(name); });
    if (value == all.end()) return win_error::fileNotFound;
    if (type) *type = value->type();
    const std::uint32_t needed = value->dataSize();
    if (data == nullptr) {
      size = needed;
      return win_error::success;
    }
    if (size < needed) {
      size = needed;
      return win_error::moreData;
    }
    const auto bytes = value->data(scratch_);
    // Data that cannot be read after the size check is reported as not found.
    if (!bytes) return win_error::fileNotFound;
    std::copy_n(bytes->data(), bytes->size(), data);
    size = needed;
    return win_error::success;
  }

  // A node with no value key (Empty, MachineRoot, or a Classes node missing both halves) reports
  // time 0 and success.
  std::uint32_t lastWriteTime(FileTime& time) override {
    const auto& key = node_.valueKey();
    time = key ? key->lastWritten() : 0;
    return win_error::success;
  }

 private:
  // Values whose data can be read; a value with damaged data is left out, as Windows drops
  // it when it checks the hive on loading.
  const std::vector<regf::Value>& values() {
    if (!values_) {
      values_.emplace();
      // Only Hive and Classes nodes have values. When a Classes node has both halves, the user's
      // key supplies every value and the machine key's values are hidden.
      if (node_.kind == Node::Kind::Hive || node_.kind == Node::Kind::Classes) {
        if (const auto& key = node_.valueKey()) {
          for (const regf::Value& value : key->values())
            if (value.dataIntact()) values_->push_back(value);
        }
      }
    }
    return *values_;
  }

  std::vector<std::u16string> listSubkeyNames() {
    std::vector<std::u16string> names;
    if (node_.kind == Node::Kind::MachineRoot) {
      if (hives_->hive(HiveId::Software)) names.push_back(u"SOFTWARE");
      if (hives_->hive(HiveId::System)) names.push_back(u"SYSTEM");
    } else if (node_.kind == Node::Kind::Classes) {
      // Both lists are sorted; merge them, a name in both once (the user's spelling).
      std::vector<std::u16string> user, machine;
      if (node_.key)
        for (const regf::Key& sub : node_.key->subkeys()) user.push_back(sub.name());
      if (node_.machine)
        for (const regf::Key& sub : node_.machine->subkeys()) machine.push_back(sub.name());
      // Example: user {A, c} and machine {B, C} yield A, B, c. At c against C the order is 0, so
      // the user's spelling is taken and both cursors advance. An exhausted side forces the order
      // toward the other side.
      std::size_t u = 0, m = 0;
      while (u < user.size() || m < machine.size()) {
        const int order = u == user.size() ? 1 : m == machine.size() ? -1 : compareNoCase(user[u], machine[m]);
        if (order <= 0) names.push_back(std::move(user[u++]));
        else names.push_back(std::move(machine[m++]));
        if (order == 0) ++m;
      }
    }
    return names;
  }

  std::shared_ptr<ImageRegistry::Hives> hives_;
  Node node_;
  // Cells of a Hive node's subkeys, in the order subkeys() returns them.
  std::optional<std::vector<std::uint32_t>> subkeyCells_;
  std::optional<std::vector<std::u16string>> subkeyNames_;
  std::optional<std::vector<regf::Value>> values_;
  // Buffer handed to value->data for assembling data, reused across queries.
  std::vector<std::uint8_t> scratch_;
};

// Nothing when the path does not resolve inside the image or does not name a regular file.
std::optional<fs::path> resolveFile(const ImageRoot& root, const std::u16string& windowsPath) {
  const auto path = root.resolve(windowsPath);
  std::error_code ec;
  if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
  return path;
}

}  // namespace

// Only the first UsrClass.dat found is kept, with the AppData location tried first. With no user
// profile, both user paths stay empty.
RegistryHiveFiles findRegistryHives(const ImageRoot& root) {
  RegistryHiveFiles files;
  const std::u16string config = root.windowsFolder() + u"\\System32\\config\\";
  files.software = resolveFile(root, config + u"SOFTWARE").value_or(fs::path());
  files.system = resolveFile(root, config + u"SYSTEM").value_or(fs::path());
  if (!root.userProfile().empty()) {
    const std::u16string& profile = root.userProfile();
    files.user = resolveFile(root, profile + u"\\NTUSER.DAT").value_or(fs::path());
    for (const char16_t* classes : {u"\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat",
                                    u"\\Local Settings\\Application Data\\Microsoft\\Windows\\UsrClass.dat"}) {
      if (auto path = resolveFile(root, profile + classes)) {
        files.userClasses = *path;
        break;
      }
    }
  }
  return files;
}

ImageRegistry::ImageRegistry(std::shared_ptr<const ImageRoot> root) : ImageRegistry(findRegistryHives(*root)) {}

ImageRegistry::ImageRegistry(RegistryHiveFiles files) : hives_(std::make_shared<Hives>()) {
  hives_->files = std::move(files);
}

ImageRegistry::~ImageRegistry() = default;

// Calling this loads every hive not yet loaded.
ImageRegistry::Present ImageRegistry::presentHives() {
  return Present{hives_->hive(HiveId::Software) != nullptr, hives_->hive(HiveId::System) != nullptr,
                 hives_->hive(HiveId::User) != nullptr, hives_->hive(HiveId::UserClasses) != nullptr};
}

// The access mask is ignored. A successful open gives the caller a key that shares, and so keeps
// alive, the loaded hives.
std::uint32_t ImageRegistry::openKey(RegistryRoot root, std::u16string_view path, std::uint32_t,
                                     std::unique_ptr<RegistryKey>& key) {
  auto node = hives_->walk(hives_->root(root), path);
  if (!node) return win_error::fileNotFound;
  key = std::make_unique<ImageKey>(hives_, std::move(*node));
  return win_error::success;
}

}  // namespace korvane::platform::image
