/*
 * Keeps one process-wide Platform whose services are never null, and gives the null objects that
 * stand in for any service left unset. install() fills each empty service pointer with a null
 * object before storing the platform, so current() hands out usable services even before the first
 * install. The null objects report failure or emptiness through the same codes the real interfaces
 * use, and the null time service treats local time as UTC. ScopedPlatform copies the current
 * platform, installs another, and restores the copy when it is destroyed.
 */
#include "platform/Platform.h"

#include <utility>

namespace korvane::platform {

std::u16string SystemInfo::ansiToWide(std::span<const std::uint8_t> bytes) {
  // Windows-1252: Latin-1 with these characters at 0x80-0x9F.
  static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string text;
  text.reserve(bytes.size());
  // Only bytes 0x80 to 0x9F go through the table, indexed from 0x80, so byte 0x85 takes kHigh[5];
  // every other byte widens to the code unit of the same value.
  for (std::uint8_t b : bytes) text += (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : char16_t(b);
  return text;
}

namespace {

// Null objects: a system with nothing on it. They keep every caller free of null checks.

class NullFileSystem final : public FileSystem {
 public:
  // The record is left untouched; callers must check the null search before reading it.
  std::unique_ptr<FileSearch> findFirst(std::u16string_view, FindRecord&) override { return nullptr; }
  bool attributes(std::u16string_view, std::uint32_t&) override { return false; }
  std::unique_ptr<ReadableFile> openForReading(std::u16string_view) override { return nullptr; }
  // Sets an error as well as returning null, so a caller that reports the code gets access denied
  // rather than an unset value.
  std::unique_ptr<OutputFile> createForWriting(std::u16string_view, std::uint32_t& error) override {
    error = win_error::accessDenied;
    return nullptr;
  }
  std::unique_ptr<OutputFile> standardOutput() override { return nullptr; }
  bool deleteFile(std::u16string_view) override { return false; }
};

class NullVolumes final : public Volumes {
 public:
  std::uint32_t logicalDrives() override { return 0; }
  bool dosDeviceTarget(char16_t, std::u16string&) override { return false; }
  // The drive type GetDriveTypeW gives for a root that does not exist.
  std::uint32_t driveType(std::u16string_view) override { return drive_type::noRootDir; }
  bool volumeSerial(std::u16string_view, std::uint32_t&) override { return false; }
  bool longPathName(std::u16string_view, std::u16string&) override { return false; }
};

class NullRegistry final : public Registry {
 public:
  // Answers 2 (missing) and leaves `key` as it was, so callers take the same path as for an absent
  // key.
  std::uint32_t openKey(RegistryRoot, std::u16string_view, std::uint32_t, std::unique_ptr<RegistryKey>&) override {
    return win_error::fileNotFound;
  }
};

class NullClassicEventLog final : public ClassicEventLog {
 public:
  std::unique_ptr<ClassicLog> openLive(std::u16string_view) override { return nullptr; }
  std::unique_ptr<ClassicLog> openBackup(std::u16string_view) override { return nullptr; }
};

class NullXmlEventLog final : public XmlEventLog {
 public:
  std::unique_ptr<XmlEventQuery> query(std::u16string_view, std::uint32_t, std::uint32_t& error) override {
    error = win_error::fileNotFound;
    return nullptr;
  }
};

class NullTaskScheduler final : public TaskScheduler {
 public:
  void walk(const std::function<void(const ScheduledTask&)>&) override {}
};

class NullShell final : public Shell {
 public:
  bool shortcutTarget(std::u16string_view, std::u16string&) override { return false; }
  bool pathFromIdList(std::span<const std::uint8_t>, std::u16string&) override { return false; }
  bool specialFolderPath(int, std::u16string&) override { return false; }
};

class NullVersionResources final : public VersionResources {
 public:
  bool fileVersionInfo(std::u16string_view, std::vector<std::uint8_t>&) override { return false; }
  bool queryValue(std::span<const std::uint8_t>, std::u16string_view, std::span<const std::uint8_t>&) override {
    return false;
  }
};

class NullDecompressor final : public Decompressor {
 public:
  bool decompressXpressHuffman(std::span<const std::uint8_t>, std::span<std::uint8_t>, std::size_t&) override {
    return false;
  }
};

class NullSystemInfo final : public SystemInfo {
 public:
  std::u16string windowsFolder() override { return {}; }
  std::u16string systemFolder() override { return {}; }
  bool isWow64Process() override { return false; }
  std::u16string programPath() override { return {}; }
  std::u16string tempFolder() override { return {}; }
  OsVersion osVersion() override { return {}; }
  // Returns the text unchanged, as the interface does for variables it does not know.
  std::u16string expandEnvironmentStrings(std::u16string_view text) override { return std::u16string(text); }
};

// UTC everywhere, ISO-like text.
class NullTimeService final : public TimeService {
 public:
  bool utcToLocal(const SystemTime& utc, SystemTime& local) override {
    local = utc;
    return true;
  }
  bool localToUtc(const SystemTime& local, SystemTime& utc) override {
    utc = local;
    return true;
  }
  // A zero offset, matching the UTC conversions above.
  FileTime utcToLocalNowOffset(FileTime utc) override { return utc; }
  FileTime localToUtcNowOffset(FileTime local) override { return local; }
  std::u16string formatShortDate(const SystemTime& t) override {
    return digits(t.year, 4) + u"-" + digits(t.month, 2) + u"-" + digits(t.day, 2);
  }
  std::u16string formatTime(const SystemTime& t) override {
    return digits(t.hour, 2) + u":" + digits(t.minute, 2) + u":" + digits(t.second, 2);
  }

 private:
  static std::u16string digits(unsigned value, int width) {
    std::u16string text(width, u'0');
    // Fills digits from the right with zero padding: 7 at width 2 gives "07". Digits beyond the
    // width are dropped, so year 12345 at width 4 gives "2345".
    for (int i = width - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char16_t>(u'0' + value % 10);
    return text;
  }
};

class NullClock final : public Clock {
 public:
  FileTime now() override { return 0; }
};

template <typename T, typename Null>
void fill(std::shared_ptr<T>& service) {
  // Only an empty pointer is replaced; a service the caller supplied is kept.
  if (!service) service = std::make_shared<Null>();
}

Platform withNullObjects(Platform p) {
  fill<FileSystem, NullFileSystem>(p.files);
  fill<Volumes, NullVolumes>(p.volumes);
  fill<Registry, NullRegistry>(p.registry);
  fill<ClassicEventLog, NullClassicEventLog>(p.classicEventLog);
  fill<XmlEventLog, NullXmlEventLog>(p.xmlEventLog);
  fill<TaskScheduler, NullTaskScheduler>(p.taskScheduler);
  fill<Shell, NullShell>(p.shell);
  fill<VersionResources, NullVersionResources>(p.versionResources);
  fill<Decompressor, NullDecompressor>(p.decompressor);
  fill<SystemInfo, NullSystemInfo>(p.system);
  fill<TimeService, NullTimeService>(p.time);
  fill<Clock, NullClock>(p.clock);
  return p;
}

Platform& holder() {
  // Initialised on the first call to holder(), so current() already sees null objects before any
  // install().
  static Platform platform = withNullObjects({});
  return platform;
}

}  // namespace

Platform& current() { return holder(); }

// Replaces every service at once; a replaced service lives on only while another shared_ptr, such
// as a ScopedPlatform's copy, still holds it.
void install(Platform platform) { holder() = withNullObjects(std::move(platform)); }

// previous_ is a copy of the struct, so it shares ownership of the old services and keeps them
// alive until they are restored.
ScopedPlatform::ScopedPlatform(Platform platform) : previous_(current()) { install(std::move(platform)); }

// Scopes must end in reverse order of creation, since each restores exactly the platform it saw
// when it was built.
ScopedPlatform::~ScopedPlatform() { install(std::move(previous_)); }

}  // namespace korvane::platform
