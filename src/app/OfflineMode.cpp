/*
 * Turns the offline switches into options and into a collection plan of passes, each tagged with a
 * host, a user and a scope. A pass that needs its own installation or profile carries a closure
 * that reopens the installation and installs the image platform over it. Planning itself installs
 * each installation's platform in turn, to read the computer name from its SYSTEM hive and to
 * gather what it lacks.
 */
#include "app/OfflineMode.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/Text.h"
#include "config/Configuration.h"
#include "platform/image/HostPaths.h"
#include "platform/image/ImagePlatform.h"
#include "sources/RegistryLayer.h"
#include "support/Paths.h"

#ifdef _WIN32
#include "platform/win32/Win32Files.h"
#endif

namespace korvane::app {
namespace {

namespace fs = std::filesystem;
using platform::image::hostText;
using platform::image::ImageRoot;

// Installs the platform over one installation; `notices` receives what it lacks and what is
// therefore skipped or guessed.
void installRoot(std::shared_ptr<const ImageRoot> root, std::u16string programPath,
                 std::vector<std::string>* notices = nullptr) {
  std::shared_ptr<platform::TimeService> formats;
#ifdef _WIN32
  // Dates and times are written in this machine's formats, as in live mode; the zone stays
  // the image's.
  formats = std::make_shared<platform::win32::Win32TimeService>();
#endif
  auto services = platform::image::makeImagePlatform(std::move(root), std::move(programPath), notices, formats);
#ifdef _WIN32
  // On Windows the image platform's clock is replaced by the Win32 one before it is installed.
  services.clock = std::make_shared<platform::win32::Win32Clock>();
#endif
  // From here on platform reads, such as imagedComputerName, go to this installation.
  platform::install(std::move(services));
}

// A pass that installs the installation under `folder` with `user` as its current user.
std::function<bool()> entering(fs::path folder, std::u16string user, std::u16string programPath,
                               std::function<void()> before = {}) {
  return [folder = std::move(folder), user = std::move(user), programPath = std::move(programPath),
          before = std::move(before)] {
    // before runs first, so a host announcement comes out before the installation is opened and
    // read.
    if (before) before();
    std::string error;
    auto root = ImageRoot::open(folder, user, error);
    // The open error is dropped; a pass that cannot reopen its installation just answers false.
    if (!root) return false;
    installRoot(std::move(root), programPath);
    return true;
  };
}

// The passes of one installation: everything at once, or with every profile the machine's
// traces first and then each profile's.
void addInstallation(actions::CollectionPlan& plan, const fs::path& folder, const ImageRoot& root,
                     const std::u16string& host, bool allUsers, const std::u16string& programPath,
                     std::function<void()> announce) {
  using Scope = actions::CollectScope;
  if (!allUsers) {
    // One pass covers everything, with the profile the root settled on when it was opened.
    plan.passes.push_back({host, u"", Scope::Everything, entering(folder, root.userName(), programPath, announce)});
    return;
  }
  // Only the machine pass carries announce, so a host with several profiles is announced once.
  plan.passes.push_back({host, u"", Scope::Machine, entering(folder, u"", programPath, announce)});
  for (const std::u16string& user : root.profileNames())
    plan.passes.push_back({host, user, Scope::User, entering(folder, user, programPath)});
}

// The installation's name: its computer name, else its folder's name.
std::u16string hostNameOf(const fs::path& folder) {
  // Reads the current platform, so the installation under folder must already be installed.
  const std::u16string computer = imagedComputerName();
  return computer.empty() ? platform::image::hostName(folder.filename()) : computer;
}

}  // namespace

OfflineOptions offlineOptionsOf(const CommandLine& line) {
  OfflineOptions options;
  for (int i = 0; i < line.count(); ++i) {
    const auto argument = line.arg(i);
    if (equalsNoCase(argument, u"/source")) options.source = line.arg(i + 1);
    else if (equalsNoCase(argument, u"/sources")) options.sources = line.arg(i + 1);
    else if (equalsNoCase(argument, u"/user")) options.user = line.arg(i + 1);
    else if (equalsNoCase(argument, u"/cfg")) options.configFile = line.arg(i + 1);
    else if (equalsNoCase(argument, u"/all-users")) options.allUsers = true;
  }
  // The star becomes allUsers with an empty user, so later code never sees it. "/user * /user bob"
  // keeps bob, because only the last value is tested.
  if (options.user == u"*") {
    options.allUsers = true;
    options.user.clear();
  }
  return options;
}

bool installImagePlatform(const OfflineOptions& options, std::u16string programPath, std::string& error,
                          std::vector<std::string>* notices) {
  auto root = ImageRoot::open(platform::image::hostPath(options.source), options.user, error);
  if (!root) return false;
  installRoot(std::move(root), std::move(programPath), notices);
  return true;
}

std::u16string imagedComputerName() {
  std::u16string name;
  regReadStringAt(platform::RegistryRoot::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                  u"ComputerName", name);
  return name;
}

bool planOfflineRun(const OfflineOptions& options, const std::u16string& programPath, actions::CollectionPlan& plan,
                    std::string& error, HostAnnouncement announce, std::vector<std::string>* notices) {
  // Reset first; every failure below comes before a pass is added, so false leaves the plan empty.
  plan = {};
  if (options.sources.empty()) {
    const fs::path folder = platform::image::hostPath(options.source);
    auto root = ImageRoot::open(folder, options.user, error);
    if (!root) return false;
    // Must come before hostNameOf, which reads the computer name through the installed platform.
    installRoot(root, programPath, notices);
    const std::u16string host = hostNameOf(folder);
    if (!options.allUsers) {
      // The platform stays as installed; the pass only names the host.
      plan.passes.push_back({host, u"", actions::CollectScope::Everything, {}});
      return true;
    }
    plan.userColumn = true;
    addInstallation(plan, folder, *root, host, true, programPath, {});
    return true;
  }

  // Every subfolder that holds a Windows installation, in name order.
  const fs::path parent = platform::image::hostPath(options.sources);
  std::error_code ec;
  if (!fs::is_directory(parent, ec)) {
    error = "not a folder: " + toUtf8(hostText(parent));
    return false;
  }
  std::vector<fs::path> folders;
  // A directory error ends the listing quietly and keeps the folders found so far.
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) folders.push_back(it->path());
  // Sorted, so the passes and host numbers follow the folder names.
  std::sort(folders.begin(), folders.end());
  struct Installation {
    fs::path folder;
    std::shared_ptr<const ImageRoot> root;
    std::u16string host;
    std::vector<std::string> notices;
  };
  std::vector<Installation> installations;
  for (const fs::path& folder : folders) {
    std::string skipped;
    auto root = ImageRoot::open(folder, u"", skipped);
    if (!root) continue;  // not an installation (no Windows folder)
    std::vector<std::string> lacking;
    // Installed during planning only to read its computer name and gather its notices; the passes
    // install it again later.
    installRoot(root, programPath, &lacking);
    installations.push_back({folder, root, hostNameOf(folder), std::move(lacking)});
  }
  if (installations.empty()) {
    error = "no Windows installation in any subfolder of " + toUtf8(hostText(parent)) +
            " (expected one folder per host, each holding Windows\\)";
    return false;
  }
  // Cloned machines may share a computer name: their folders tell them apart.
  std::vector<std::u16string> names;
  // The names are copied before any host is changed, so the counts compare the original computer
  // names.
  for (const Installation& installation : installations) names.push_back(installation.host);
  for (Installation& installation : installations) {
    const auto same = std::count_if(names.begin(), names.end(),
                                    [&](const std::u16string& name) { return equalsNoCase(name, installation.host); });
    // Two folders whose hives name the same computer each get their folder's host name in
    // parentheses; a unique name keeps no suffix.
    if (same > 1) installation.host += u" (" + platform::image::hostName(installation.folder.filename()) + u")";
  }
  // Prefixed after renaming, so the notices of same-named hosts stay apart.
  if (notices)
    for (const Installation& installation : installations)
      for (const std::string& notice : installation.notices)
        notices->push_back(toUtf8(installation.host) + ": " + notice);
  plan.userColumn = options.allUsers;
  plan.hostColumn = true;
  const int count = static_cast<int>(installations.size());
  for (int i = 0; i < count; ++i) {
    const Installation& installation = installations[static_cast<std::size_t>(i)];
    std::function<void()> announceHost;
    // Numbers start at 1, and count includes only the folders that opened as installations, so
    // skipped subfolders never appear in "host N of M".
    if (announce) announceHost = [announce, i, count, host = installation.host] { announce(i + 1, count, host); };
    addInstallation(plan, installation.folder, *installation.root, installation.host, options.allUsers, programPath,
                    std::move(announceHost));
  }
  return true;
}

std::u16string configurationFileOf(const OfflineOptions& options) {
  // An empty /cfg value also falls back to the file beside the program.
  return options.configFile.empty() ? config::configurationFilePath(korvane::programPath()) : options.configFile;
}

}  // namespace korvane::app
