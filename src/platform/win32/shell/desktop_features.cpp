/*
 * Reaches newer window features through function pointers found at run time, so that a missing
 * library or function is an ordinary case and not a failure to load. Lookup gives null for either,
 * and its callers then try the next older way or do nothing.
 */
#include "platform/win32/shell/desktop_features.h"

#include <windows.h>

namespace platform {
namespace {

// GetProcAddress gives a FARPROC; each caller knows the function's real type.
template <typename Function>
Function Lookup(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  // A library loaded here is not freed, so the function pointer stays valid after the return.
  if (module == nullptr) module = LoadLibraryW(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

void DeclareDpiAwareness() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
  const HANDLE perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
  if (const auto setContext = Lookup<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    // A system may have the function and still refuse this context; the older calls below are
    // tried then too.
    if (setContext(perMonitorV2)) return;
  }
  using SetAwareness = HRESULT(WINAPI*)(int);
  constexpr int kProcessPerMonitorDpiAware = 2;
  if (const auto setAwareness = Lookup<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
    if (SUCCEEDED(setAwareness(kProcessPerMonitorDpiAware))) return;
  }
  SetProcessDPIAware();
}

void UseDarkTitleBar(HWND__* window, bool dark) {
  using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  const auto setAttribute = Lookup<SetAttribute>(L"dwmapi.dll", "DwmSetWindowAttribute");
  if (!setAttribute) return;
  // DWMWA_USE_IMMERSIVE_DARK_MODE is 20 from Windows 10 20H1 on, 19 before it.
  const BOOL value = dark ? TRUE : FALSE;
  // The attribute's number cannot be asked for, so a refusal of 20 is the sign to try 19.
  if (FAILED(setAttribute(window, 20, &value, sizeof value))) setAttribute(window, 19, &value, sizeof value);
}

}  // namespace platform
