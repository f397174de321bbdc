/*
 * Drives the shell and the Task Scheduler through COM: shortcut targets from shell-link objects,
 * paths from raw item-ID lists, folder paths from functions bound by name in shell32, and a walk
 * over the registered tasks. ComPtr and Bstr own the interfaces and strings and release them at
 * scope end, so early returns leak nothing. The task walk starts at the scheduler's root folder,
 * reads each folder's tasks into ScheduledTask records passed to the callback, then descends into
 * its subfolders.
 */
#include "platform/win32/Win32Shell.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <taskschd.h>

#include <cstring>

#include "platform/win32/Win32Text.h"

namespace korvane::platform::win32 {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  // put hands out the slot without releasing what it already holds, so each ComPtr here is filled
  // only once.
  T** put() { return &p_; }
  void** putVoid() { return reinterpret_cast<void**>(&p_); }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A BSTR freed with SysFreeString.
class Bstr {
 public:
  ~Bstr() { SysFreeString(b_); }
  BSTR* put() { return &b_; }
  std::u16string text() const { return b_ ? utf16(b_) : std::u16string(); }

 private:
  BSTR b_ = nullptr;
};

// mingw-w64's taskschd.h lacks the COM handler action; its published layout follows IAction.
struct IComHandlerAction : public IAction {
  virtual HRESULT STDMETHODCALLTYPE get_ClassId(BSTR* classId) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ClassId(BSTR classId) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Data(BSTR* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Data(BSTR data) = 0;
};
constexpr IID IID_IComHandlerAction = {0x6D2FD252, 0x75C5, 0x4F66, {0x90, 0xBA, 0x2A, 0x7D, 0x8C, 0xC3, 0x03, 0x9F}};

// Same tick count as in the file services: the high half is shifted up and the low half is or'ed
// in.
FileTime fileTimeOf(const FILETIME& t) { return (static_cast<FileTime>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

}  // namespace

// Keeps only the path and discards the target's find data.
bool Win32Shell::shortcutTarget(std::u16string_view linkPath, std::u16string& target) {
  FindRecord ignored;
  return shortcutTarget(linkPath, target, ignored);
}

bool Win32Shell::shortcutTarget(std::u16string_view linkPath, std::u16string& target, FindRecord& targetData) {
  target.clear();
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.putVoid())))
    return false;
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.putVoid()))) return false;
  if (FAILED(file->Load(wide(linkPath).c_str(), STGM_READ))) return false;
  wchar_t buffer[MAX_PATH] = {};
  WIN32_FIND_DATAW data{};
  // GetPath gives S_FALSE when the link has no file path, so anything but S_OK is a failure.
  // target stays empty because it was cleared at the start.
  if (link->GetPath(buffer, MAX_PATH, &data, 0) != S_OK) return false;
  target = utf16(buffer);
  // This find data is what the link stored about its target, not a fresh look at the file.
  targetData.attributes = data.dwFileAttributes;
  targetData.creationTime = fileTimeOf(data.ftCreationTime);
  targetData.lastAccessTime = fileTimeOf(data.ftLastAccessTime);
  targetData.lastWriteTime = fileTimeOf(data.ftLastWriteTime);
  targetData.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  targetData.name = utf16(data.cFileName);
  return true;
}

bool Win32Shell::pathFromIdList(std::span<const std::uint8_t> idList, std::u16string& path) {
  path.clear();
  // The list is handed to the shell in a block of its own allocator, with room for a terminator.
  ComPtr<IMalloc> allocator;
  if (FAILED(SHGetMalloc(allocator.put())) || !allocator) return false;
  // An ID list ends with a two-byte zero size, so a 40-byte list becomes a 42-byte block whose
  // last two bytes are zero. An empty list gives a block holding only the terminator.
  auto* block = static_cast<std::uint8_t*>(allocator->Alloc(idList.size() + 2));
  if (block == nullptr) return false;
  if (!idList.empty()) std::memcpy(block, idList.data(), idList.size());
  block[idList.size()] = block[idList.size() + 1] = 0;
  wchar_t buffer[MAX_PATH] = {};
  const BOOL ok = SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(block), buffer);
  // The block is freed before the result is checked, so it is released on both paths.
  allocator->Free(block);
  if (!ok) return false;
  path = utf16(buffer);
  return true;
}

bool Win32Shell::specialFolderPath(int csidl, std::u16string& path) {
  using Function = BOOL(WINAPI*)(HWND, LPWSTR, int, BOOL);
  // Bound once per process on first use, through a static initialised by a lambda. The library
  // stays loaded, so the pointer remains valid.
  static const Function function = [] {
    const HMODULE shell = LoadLibraryW(L"shell32.dll");
    return shell ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetSpecialFolderPathW")))
                 : nullptr;
  }();
  path.clear();
  if (function == nullptr) return false;
  wchar_t buffer[MAX_PATH] = {};
  if (!function(nullptr, buffer, csidl, FALSE)) return false;
  path = utf16(buffer);
  // A call that succeeds but gives an empty path still counts as failure.
  return !path.empty();
}

bool Win32Shell::shellFolderPath(std::u16string_view id, std::u16string& path) {
  using Function = HRESULT(WINAPI*)(REFGUID, DWORD, HANDLE, PWSTR*);
  static const Function function = [] {
    const HMODULE shell = LoadLibraryW(L"shell32.dll");
    return shell ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath")))
                 : nullptr;
  }();
  path.clear();
  if (function == nullptr) return false;
  // Copies each UTF-16 unit into a wchar_t so CLSIDFromString can parse the identifier as a GUID.
  const std::wstring text(id.begin(), id.end());
  GUID folder{};
  if (FAILED(CLSIDFromString(text.c_str(), &folder))) return false;
  PWSTR found = nullptr;
  const HRESULT result = function(folder, 0, nullptr, &found);
  if (SUCCEEDED(result) && found != nullptr) path = utf16(found);
  // The shell's string is freed even when the call fails; CoTaskMemFree accepts null.
  CoTaskMemFree(found);
  return !path.empty();
}

namespace {

void readTask(IRegisteredTask* task, const std::function<void(const ScheduledTask&)>& onTask) {
  ScheduledTask record;
  Bstr name, path;
  if (SUCCEEDED(task->get_Name(name.put()))) record.name = name.text();
  if (SUCCEEDED(task->get_Path(path.put()))) record.path = path.text();
  DATE lastRun = 0;
  // The DATE becomes a FILETIME with no time-zone conversion, so the value stays in local time. A
  // failed conversion leaves lastRunTimeLocal as constructed.
  if (SUCCEEDED(task->get_LastRunTime(&lastRun))) {
    SYSTEMTIME fields{};
    FILETIME time{};
    if (VariantTimeToSystemTime(lastRun, &fields) && SystemTimeToFileTime(&fields, &time))
      record.lastRunTimeLocal = fileTimeOf(time);
  }
  ComPtr<ITaskDefinition> definition;
  ComPtr<IActionCollection> actions;
  if (SUCCEEDED(task->get_Definition(definition.put())) && definition &&
      SUCCEEDED(definition->get_Actions(actions.put())) && actions) {
    LONG count = 0;
    actions->get_Count(&count);
    // Task Scheduler collections are indexed from 1.
    for (LONG i = 1; i <= count; ++i) {
      ComPtr<IAction> action;
      if (FAILED(actions->get_Item(i, action.put())) || !action) continue;
      TASK_ACTION_TYPE type{};
      if (FAILED(action->get_Type(&type))) continue;
      // An action is recorded with its type even when its path or class ID cannot be read.
      ScheduledTaskAction entry;
      entry.type = static_cast<std::uint32_t>(type);
      if (type == TASK_ACTION_EXEC) {
        ComPtr<IExecAction> exec;
        Bstr program;
        if (SUCCEEDED(action->QueryInterface(IID_IExecAction, exec.putVoid())) && SUCCEEDED(exec->get_Path(program.put())))
          entry.path = program.text();
      } else if (type == TASK_ACTION_COM_HANDLER) {
        ComPtr<IComHandlerAction> handler;
        Bstr classId;
        if (SUCCEEDED(action->QueryInterface(IID_IComHandlerAction, handler.putVoid())) &&
            SUCCEEDED(handler->get_ClassId(classId.put())))
          entry.classId = classId.text();
      }
      record.actions.push_back(std::move(entry));
    }
  }
  // Reached whatever failed above, so every task read yields a record, possibly with only some
  // fields set.
  onTask(record);
}

void walkFolder(ITaskFolder* folder, const std::function<void(const ScheduledTask&)>& onTask) {
  ComPtr<IRegisteredTaskCollection> tasks;
  // TASK_ENUM_HIDDEN includes hidden tasks. A folder's tasks are reported before its subfolders,
  // depth first.
  if (SUCCEEDED(folder->GetTasks(TASK_ENUM_HIDDEN, tasks.put())) && tasks) {
    LONG count = 0;
    tasks->get_Count(&count);
    for (LONG i = 1; i <= count; ++i) {
      // Items are fetched by a VT_I4 variant holding the 1-based index.
      VARIANT index;
      VariantInit(&index);
      index.vt = VT_I4;
      index.lVal = i;
      ComPtr<IRegisteredTask> task;
      if (SUCCEEDED(tasks->get_Item(index, task.put())) && task) readTask(task.get(), onTask);
    }
  }
  ComPtr<ITaskFolderCollection> folders;
  if (SUCCEEDED(folder->GetFolders(0, folders.put())) && folders) {
    LONG count = 0;
    folders->get_Count(&count);
    for (LONG i = 1; i <= count; ++i) {
      VARIANT index;
      VariantInit(&index);
      index.vt = VT_I4;
      index.lVal = i;
      ComPtr<ITaskFolder> child;
      if (SUCCEEDED(folders->get_Item(index, child.put())) && child) walkFolder(child.get(), onTask);
    }
  }
}

}  // namespace

// A failure to create the service, connect, or open the root ends the walk silently, with no call
// to onTask.
void Win32TaskScheduler::walk(const std::function<void(const ScheduledTask&)>& onTask) {
  ComPtr<ITaskService> service;
  if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService, service.putVoid())))
    return;
  VARIANT empty;
  VariantInit(&empty);
  // Empty variants connect to the local machine as the current user.
  if (FAILED(service->Connect(empty, empty, empty, empty))) return;
  ComPtr<ITaskFolder> root;
  BSTR rootPath = SysAllocString(L"\\");
  const HRESULT got = service->GetFolder(rootPath, root.put());
  SysFreeString(rootPath);
  if (FAILED(got) || !root) return;
  walkFolder(root.get(), onTask);
}

}  // namespace korvane::platform::win32
