#include "formats/idlist/ShellFolders.h"

#include <array>

namespace korvane::formats::idlist {
namespace {

struct Entry {
  const char* id;
  FolderRole role;
  int csidl;
  const char* name;
};

// Root and folder items of the shell namespace, and the known folders of Vista and later.
constexpr std::array kFolders{
    Entry{"{20D04FE0-3AEA-1069-A2D8-08002B30309D}", FolderRole::Computer, 0x11, "My Computer"},
    Entry{"{208D2C60-3AEA-1069-A2D7-08002B30309D}", FolderRole::Network, 0x12, "My Network Places"},
    Entry{"{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}", FolderRole::Network, 0x12, "Network"},
    Entry{"{450D8FBA-AD25-11D0-98A8-0800361B1103}", FolderRole::FileSystem, 0x05, "My Documents"},
    Entry{"{59031A47-3F72-44A7-89C5-5595FE6B30EE}", FolderRole::FileSystem, 0x28, "Users Files"},
    Entry{"{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}", FolderRole::FileSystem, 0x10, "Desktop"},
    Entry{"{FDD39AD0-238F-46AF-ADB4-6C85480369C7}", FolderRole::FileSystem, 0x05, "Documents"},
    Entry{"{D3162B92-9365-467A-956B-92703ACA08AF}", FolderRole::FileSystem, 0x05, "Documents (This PC)"},
    Entry{"{A8CDFF1C-4878-43BE-B5FD-F8091C1C60D0}", FolderRole::FileSystem, 0x05, "Documents (This PC, 8.1)"},
    Entry{"{374DE290-123F-4565-9164-39C4925E467B}", FolderRole::FileSystem, -1, "Downloads"},
    Entry{"{088E3905-0323-4B02-9826-5D99428E115F}", FolderRole::FileSystem, -1, "Downloads (This PC)"},
    Entry{"{4BD8D571-6D19-48D3-BE97-422220080E43}", FolderRole::FileSystem, 0x0D, "Music"},
    Entry{"{3DFDF296-DBEC-4FB4-81D1-6A3438BCF4DE}", FolderRole::FileSystem, 0x0D, "Music (This PC)"},
    Entry{"{1CF1260C-4DD0-4EBB-811F-33C572699FDE}", FolderRole::FileSystem, 0x0D, "Music (This PC, 8.1)"},
    Entry{"{33E28130-4E1E-4676-835A-98395C3BC3BB}", FolderRole::FileSystem, 0x27, "Pictures"},
    Entry{"{24AD3AD4-A569-4530-98E1-AB02F9417AA8}", FolderRole::FileSystem, 0x27, "Pictures (This PC)"},
    Entry{"{3ADD1653-EB32-4CB0-BBD7-DFA0ABB5ACCA}", FolderRole::FileSystem, 0x27, "Pictures (This PC, 8.1)"},
    Entry{"{18989B1D-99B5-455B-841C-AB7C74E4DDFC}", FolderRole::FileSystem, 0x0E, "Videos"},
    Entry{"{F86FA3AB-70D2-4FC7-9C99-FCBF05467F3A}", FolderRole::FileSystem, 0x0E, "Videos (This PC)"},
    Entry{"{A0953C92-50DC-43BF-BE83-3742FED03C9C}", FolderRole::FileSystem, 0x0E, "Videos (This PC, 8.1)"},
    Entry{"{5E6C858F-0E22-4760-9AFE-EA3317B67173}", FolderRole::FileSystem, 0x28, "Profile"},
    Entry{"{1777F761-68AD-4D8A-87BD-30B759FA33DD}", FolderRole::FileSystem, 0x06, "Favorites"},
    Entry{"{AE50C081-EBD2-438A-8655-8A092E34987A}", FolderRole::FileSystem, 0x08, "Recent"},
    Entry{"{625B53C3-AB48-4EC1-BA1F-A1EF4146FC19}", FolderRole::FileSystem, 0x0B, "Start Menu"},
    Entry{"{A77F5D77-2E2B-44C3-A6A2-ABA601054A51}", FolderRole::FileSystem, 0x02, "Programs"},
    Entry{"{B97D20BB-F46A-4C97-BA10-5E3608430854}", FolderRole::FileSystem, 0x07, "Startup"},
    Entry{"{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}", FolderRole::FileSystem, 0x1A, "AppData"},
    Entry{"{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}", FolderRole::FileSystem, 0x1C, "Local AppData"},
    Entry{"{DFDF76A2-C82A-4D63-906A-5644AC457385}", FolderRole::FileSystem, -1, "Public"},
    Entry{"{ED4824AF-DCE4-45A8-81E2-FC7965083634}", FolderRole::FileSystem, 0x2E, "Public Documents"},
    Entry{"{C4AA340D-F20F-4863-AFEF-F87EF2E6BA25}", FolderRole::FileSystem, 0x19, "Public Desktop"},
    Entry{"{BFB9D5E0-C6A9-404C-B2B2-AE6DB6AF4968}", FolderRole::FileSystem, -1, "Links"},
    Entry{"{4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}", FolderRole::FileSystem, -1, "Saved Games"},
    Entry{"{56784854-C6CB-462B-8169-88E350ACB882}", FolderRole::FileSystem, -1, "Contacts"},
    Entry{"{7D1D3A04-DEBB-4115-95CF-2F29DA2920DA}", FolderRole::FileSystem, -1, "Searches"},
    Entry{"{F38BF404-1D43-42F2-9305-67DE0B28FC23}", FolderRole::FileSystem, 0x24, "Windows"},
    Entry{"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}", FolderRole::FileSystem, 0x25, "System"},
    Entry{"{905E63B6-C1BF-494E-B29C-65B732D3D21A}", FolderRole::FileSystem, 0x26, "Program Files"},
    Entry{"{7C5A40EF-A0FB-4BFC-874A-C0F2E0B9FA8E}", FolderRole::FileSystem, 0x2A, "Program Files (x86)"},
    Entry{"{62AB5D82-FDC1-4DC3-A9DD-070D1D495D97}", FolderRole::FileSystem, 0x23, "ProgramData"},
};

}  // namespace

ShellFolder shellFolder(const Guid& id) {
  for (const auto& entry : kFolders) {
    if (Guid::parse(entry.id) == id) return ShellFolder{id, entry.role, entry.csidl, entry.name};
  }
  return ShellFolder{id, FolderRole::Virtual, -1, ""};
}

ShellFolder desktopFolder() {
  return ShellFolder{*Guid::parse("{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}"), FolderRole::FileSystem,
                     kCsidlDesktopDirectory, "Desktop"};
}

}  // namespace korvane::formats::idlist
