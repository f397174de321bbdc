/*
 * Maps a shell-namespace identifier to a ShellFolder by a linear search of a constant table whose
 * entries give the role, a CSIDL number or -1, a known-folder spelling for numberless file-system
 * folders, and a diagnostic name. shellFolder parses each entry's text identifier, compares it
 * with the one asked for, and on a match copies the fields, widening the known-folder text to
 * UTF-16. An identifier missing from the table comes back as an Extension folder, so the caller's
 * FolderLookup decides whether it has a path. desktopFolder builds the desktop's record directly,
 * with the same fields as the table's "Desktop" entry.
 */
#include "formats/idlist/ShellFolders.h"

#include <array>

#include "base/Text.h"

namespace korvane::formats::idlist {
namespace {

// Fields are narrow literals so the table can be constexpr; the identifier text is parsed again on
// every lookup.
struct Entry {
  const char* id;
  FolderRole role;
  // -1 means no number. In the table, each FileSystem entry with -1 sets knownFolder, and each
  // Virtual entry has neither.
  int csidl;
  const char* knownFolder;  // for folders without a CSIDL: the FOLDERID the path is kept under
  // Copied as a pointer into ShellFolder::name; it points at a string literal with static storage,
  // so it stays valid after the lookup returns.
  const char* name;
};

// Several entries share one of these spellings (Downloads, "This PC" Downloads, local Downloads),
// so the caller's lookup answers each variant with the same known folder's path.
constexpr const char* kDownloads = "{374DE290-123F-4565-9164-39C4925E467B}";
constexpr const char* k3DObjects = "{31C0DD25-9439-4F12-BF41-7FF4EDA38722}";
constexpr const char* kOneDrive = "{A52BBA46-E9E1-435F-B3D9-28DAA648C0F6}";

// Root and folder items of the shell namespace, and the known folders of Vista and later. The
// "This PC" identifiers are the folders of the computer item (0x2E) on Windows 8.1 to 11; each
// stands for the user's own folder of that kind.
constexpr std::array kFolders{
    Entry{"{20D04FE0-3AEA-1069-A2D8-08002B30309D}", FolderRole::Computer, 0x11, nullptr, "My Computer"},
    Entry{"{208D2C60-3AEA-1069-A2D7-08002B30309D}", FolderRole::Network, 0x12, nullptr, "My Network Places"},
    Entry{"{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}", FolderRole::Network, 0x12, nullptr, "Network"},
    Entry{"{450D8FBA-AD25-11D0-98A8-0800361B1103}", FolderRole::FileSystem, 0x05, nullptr, "My Documents"},
    Entry{"{59031A47-3F72-44A7-89C5-5595FE6B30EE}", FolderRole::FileSystem, 0x28, nullptr, "Users Files"},
    Entry{"{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}", FolderRole::FileSystem, 0x10, nullptr, "Desktop"},
    Entry{"{754AC886-DF64-4CBA-86B5-F7FBF4FBCEF5}", FolderRole::FileSystem, 0x10, nullptr, "Desktop (This PC, local)"},
    Entry{"{FDD39AD0-238F-46AF-ADB4-6C85480369C7}", FolderRole::FileSystem, 0x05, nullptr, "Documents"},
    Entry{"{D3162B92-9365-467A-956B-92703ACA08AF}", FolderRole::FileSystem, 0x05, nullptr, "Documents (This PC)"},
    Entry{"{A8CDFF1C-4878-43BE-B5FD-F8091C1C60D0}", FolderRole::FileSystem, 0x05, nullptr, "Documents (This PC, 8.1)"},
    Entry{"{F42EE2D3-909F-4907-8871-4C22FC0BF756}", FolderRole::FileSystem, 0x05, nullptr, "Documents (local)"},
    Entry{"{374DE290-123F-4565-9164-39C4925E467B}", FolderRole::FileSystem, -1, kDownloads, "Downloads"},
    Entry{"{088E3905-0323-4B02-9826-5D99428E115F}", FolderRole::FileSystem, -1, kDownloads, "Downloads (This PC)"},
    Entry{"{7D83EE9B-2244-4E70-B1F5-5393042AF1E4}", FolderRole::FileSystem, -1, kDownloads, "Downloads (local)"},
    Entry{"{4BD8D571-6D19-48D3-BE97-422220080E43}", FolderRole::FileSystem, 0x0D, nullptr, "Music"},
    Entry{"{3DFDF296-DBEC-4FB4-81D1-6A3438BCF4DE}", FolderRole::FileSystem, 0x0D, nullptr, "Music (This PC)"},
    Entry{"{1CF1260C-4DD0-4EBB-811F-33C572699FDE}", FolderRole::FileSystem, 0x0D, nullptr, "Music (This PC, 8.1)"},
    Entry{"{A0C69A99-21C8-4671-8703-7934162FCF1D}", FolderRole::FileSystem, 0x0D, nullptr, "Music (local)"},
    Entry{"{33E28130-4E1E-4676-835A-98395C3BC3BB}", FolderRole::FileSystem, 0x27, nullptr, "Pictures"},
    Entry{"{24AD3AD4-A569-4530-98E1-AB02F9417AA8}", FolderRole::FileSystem, 0x27, nullptr, "Pictures (This PC)"},
    Entry{"{3ADD1653-EB32-4CB0-BBD7-DFA0ABB5ACCA}", FolderRole::FileSystem, 0x27, nullptr, "Pictures (This PC, 8.1)"},
    Entry{"{0DDD015D-B06C-45D5-8C4C-F59713854639}", FolderRole::FileSystem, 0x27, nullptr, "Pictures (local)"},
    Entry{"{18989B1D-99B5-455B-841C-AB7C74E4DDFC}", FolderRole::FileSystem, 0x0E, nullptr, "Videos"},
    Entry{"{F86FA3AB-70D2-4FC7-9C99-FCBF05467F3A}", FolderRole::FileSystem, 0x0E, nullptr, "Videos (This PC)"},
    Entry{"{A0953C92-50DC-43BF-BE83-3742FED03C9C}", FolderRole::FileSystem, 0x0E, nullptr, "Videos (This PC, 8.1)"},
    Entry{"{35286A68-3C57-41A1-BBB1-0EAE73D76C95}", FolderRole::FileSystem, 0x0E, nullptr, "Videos (local)"},
    Entry{"{31C0DD25-9439-4F12-BF41-7FF4EDA38722}", FolderRole::FileSystem, -1, k3DObjects, "3D Objects"},
    Entry{"{0DB7E03F-FC29-4DC6-9020-FF41B59E513A}", FolderRole::FileSystem, -1, k3DObjects, "3D Objects (This PC)"},
    Entry{"{5E6C858F-0E22-4760-9AFE-EA3317B67173}", FolderRole::FileSystem, 0x28, nullptr, "Profile"},
    Entry{"{1777F761-68AD-4D8A-87BD-30B759FA33DD}", FolderRole::FileSystem, 0x06, nullptr, "Favorites"},
    Entry{"{AE50C081-EBD2-438A-8655-8A092E34987A}", FolderRole::FileSystem, 0x08, nullptr, "Recent"},
    Entry{"{625B53C3-AB48-4EC1-BA1F-A1EF4146FC19}", FolderRole::FileSystem, 0x0B, nullptr, "Start Menu"},
    Entry{"{A77F5D77-2E2B-44C3-A6A2-ABA601054A51}", FolderRole::FileSystem, 0x02, nullptr, "Programs"},
    Entry{"{B97D20BB-F46A-4C97-BA10-5E3608430854}", FolderRole::FileSystem, 0x07, nullptr, "Startup"},
    Entry{"{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}", FolderRole::FileSystem, 0x1A, nullptr, "AppData"},
    Entry{"{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}", FolderRole::FileSystem, 0x1C, nullptr, "Local AppData"},
    Entry{"{DFDF76A2-C82A-4D63-906A-5644AC457385}", FolderRole::FileSystem, -1, "{DFDF76A2-C82A-4D63-906A-5644AC457385}", "Public"},
    Entry{"{ED4824AF-DCE4-45A8-81E2-FC7965083634}", FolderRole::FileSystem, 0x2E, nullptr, "Public Documents"},
    Entry{"{C4AA340D-F20F-4863-AFEF-F87EF2E6BA25}", FolderRole::FileSystem, 0x19, nullptr, "Public Desktop"},
    Entry{"{BFB9D5E0-C6A9-404C-B2B2-AE6DB6AF4968}", FolderRole::FileSystem, -1, "{BFB9D5E0-C6A9-404C-B2B2-AE6DB6AF4968}", "Links"},
    Entry{"{4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}", FolderRole::FileSystem, -1, "{4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}", "Saved Games"},
    Entry{"{56784854-C6CB-462B-8169-88E350ACB882}", FolderRole::FileSystem, -1, "{56784854-C6CB-462B-8169-88E350ACB882}", "Contacts"},
    Entry{"{7D1D3A04-DEBB-4115-95CF-2F29DA2920DA}", FolderRole::FileSystem, -1, "{7D1D3A04-DEBB-4115-95CF-2F29DA2920DA}", "Searches"},
    Entry{"{A52BBA46-E9E1-435F-B3D9-28DAA648C0F6}", FolderRole::FileSystem, -1, kOneDrive, "OneDrive"},
    Entry{"{018D5C66-4533-4307-9B53-224DE2ED1FE6}", FolderRole::FileSystem, -1, kOneDrive, "OneDrive (navigation pane)"},
    Entry{"{F38BF404-1D43-42F2-9305-67DE0B28FC23}", FolderRole::FileSystem, 0x24, nullptr, "Windows"},
    Entry{"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}", FolderRole::FileSystem, 0x25, nullptr, "System"},
    Entry{"{905E63B6-C1BF-494E-B29C-65B732D3D21A}", FolderRole::FileSystem, 0x26, nullptr, "Program Files"},
    Entry{"{7C5A40EF-A0FB-4BFC-874A-C0F2E0B9FA8E}", FolderRole::FileSystem, 0x2A, nullptr, "Program Files (x86)"},
    Entry{"{62AB5D82-FDC1-4DC3-A9DD-070D1D495D97}", FolderRole::FileSystem, 0x23, nullptr, "ProgramData"},
    // Places of the shell itself, outside the file system.
    Entry{"{21EC2020-3AEA-1069-A2DD-08002B30309D}", FolderRole::Virtual, -1, nullptr, "Control Panel (XP)"},
    Entry{"{26EE0668-A00A-44D7-9371-BEB064C98683}", FolderRole::Virtual, -1, nullptr, "Control Panel"},
    Entry{"{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}", FolderRole::Virtual, -1, nullptr, "Control Panel (category)"},
    Entry{"{645FF040-5081-101B-9F08-00AA002F954E}", FolderRole::Virtual, -1, nullptr, "Recycle Bin"},
    Entry{"{031E4825-7B94-4DC3-B131-E946B44C8DD5}", FolderRole::Virtual, -1, nullptr, "Libraries"},
    Entry{"{22877A6D-37A1-461A-91B0-DBDA5AAEBC99}", FolderRole::Virtual, -1, nullptr, "Recent Places"},
    Entry{"{679F85CB-0220-4080-B29B-5540CC05AAB6}", FolderRole::Virtual, -1, nullptr, "Quick access"},
    Entry{"{F874310E-B6B7-47DC-BC84-B9E6B38F5903}", FolderRole::Virtual, -1, nullptr, "Home"},
    Entry{"{9343812E-1C37-4A49-A12E-4B2D810D956B}", FolderRole::Virtual, -1, nullptr, "Search Home"},
    Entry{"{2227A280-3AEA-1069-A2DE-08002B30309D}", FolderRole::Virtual, -1, nullptr, "Printers"},
    Entry{"{871C5380-42A0-1069-A2EA-08002B30309D}", FolderRole::Virtual, -1, nullptr, "Internet Explorer"},
    Entry{"{ED228FDF-9EA8-4870-83B1-96B02CFE0D52}", FolderRole::Virtual, -1, nullptr, "Games"},
    Entry{"{4234D49B-0245-4DF3-B780-3893943456E1}", FolderRole::Virtual, -1, nullptr, "Applications"},
};

}  // namespace

// Cost grows with the table, since every entry's text is parsed before comparing; the first
// matching entry is the one returned.
ShellFolder shellFolder(const Guid& id) {
  for (const auto& entry : kFolders) {
    if (Guid::parse(entry.id) != id) continue;
    // knownFolder starts empty and is filled only for entries that name one, so folders with a
    // CSIDL always carry an empty knownFolder.
    ShellFolder folder{id, entry.role, entry.csidl, {}, entry.name};
    // Widened from ASCII to UTF-16 to match ShellFolder::knownFolder, keeping the registry
    // spelling with braces.
    if (entry.knownFolder) folder.knownFolder = fromAscii(entry.knownFolder);
    return folder;
  }
  // Unknown identifiers get role Extension, no number, no known folder and an empty diagnostic
  // name; the identifier itself is kept so a lookup can match it against installed extensions.
  return ShellFolder{id, FolderRole::Extension, -1, {}, ""};
}

// Gives the same identifier, role, number and name as the table's "Desktop" entry without scanning
// the table, so the empty list and top-level items resolve through the same lookup answer as that
// identifier.
ShellFolder desktopFolder() {
  return ShellFolder{*Guid::parse("{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}"), FolderRole::FileSystem,
                     kCsidlDesktopDirectory, {}, "Desktop"};
}

}  // namespace korvane::formats::idlist
