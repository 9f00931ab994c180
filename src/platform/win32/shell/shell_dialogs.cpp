// The Win32 shell's modal boxes: the common file dialogs, the port picker and the About box.
#include <windows.h>
// <windows.h> first: these need its types.
#include <commdlg.h>

#include <vector>

#include "platform/win32/shell/dialog_template.h"
#include "platform/win32/shell/file_filter.h"
#include "platform/win32/shell/icon_image.h"
#include "platform/win32/shell/win32_shell.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// Control numbers count only within their own box, so the choice list and the About icon can both
// be 100.
constexpr WORD kChoiceList = 100;
constexpr WORD kChoiceLabel = 101;
constexpr WORD kAboutIcon = 100;
constexpr WORD kNoId = 0xFFFF;  // a control nothing refers to

// Night colours of the boxes this program lays out itself. Their push buttons keep the
// desktop's faces: a button's colours are the theme's to draw.
constexpr COLORREF kNightText = RGB(0x3F, 0xB8, 0x9C);
constexpr COLORREF kNightFace = RGB(0x0B, 0x0F, 0x0E);

// What one running box shares with its procedure. It lives on the stack of the method that opens
// the box, which is long enough because the box is modal. A set choice marks the choice box, null
// the About box; icon is borrowed, and face belongs to RunOwnBox.
struct OwnBox {
  bool dark = false;
  HBRUSH face = nullptr;
  const ChoiceRequest* choice = nullptr;
  int chosen = -1;
  HICON icon = nullptr;
};

// Serves both boxes. RunOwnBox passes the OwnBox as the creation parameter, WM_INITDIALOG stores
// it with the window, and later messages fetch it from there. FALSE leaves a message to the dialog
// manager.
INT_PTR CALLBACK OwnBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* own = reinterpret_cast<OwnBox*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      own = reinterpret_cast<OwnBox*>(lParam);
      SetWindowLongPtrW(box, DWLP_USER, lParam);
      if (own->choice != nullptr) {
        const HWND list = GetDlgItem(box, kChoiceList);
        for (const std::string& item : own->choice->items) {
          // The list is not sorted, so a position in it is also the index into items. The
          // converted text lives until the call ends, and the list keeps its own copy.
          SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromBytes(item).c_str()));
        }
        const int count = static_cast<int>(own->choice->items.size());
        // An index outside the list selects the first item: with 3 items, a current of 3 or -1
        // becomes 0.
        const int current = own->choice->current >= 0 && own->choice->current < count ? own->choice->current : 0;
        SendMessageW(list, CB_SETCURSEL, current, 0);
      }
      if (own->icon != nullptr)
        SendDlgItemMessageW(box, kAboutIcon, STM_SETICON, reinterpret_cast<WPARAM>(own->icon), 0);
      // TRUE lets the dialog manager give the focus to the first control that takes it.
      return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
      // Messages can come before WM_INITDIALOG has stored the pointer, so it may be null here. In
      // the light theme the break leaves the system's colours.
      if (own == nullptr || !own->dark) break;
      SetTextColor(reinterpret_cast<HDC>(wParam), kNightText);
      SetBkColor(reinterpret_cast<HDC>(wParam), kNightFace);
      // For the colour messages the brush itself is the return value, not a flag.
      return reinterpret_cast<INT_PTR>(own->face);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (own->choice != nullptr) {
            // Read while the list still exists; with nothing selected this is -1, which
            // RunChoiceDialog takes as no choice.
            own->chosen = static_cast<int>(SendDlgItemMessageW(box, kChoiceList, CB_GETCURSEL, 0, 0));
            EndDialog(box, IDOK);
          } else {
            // The About box's OK ends it the way Cancel does.
            EndDialog(box, IDCANCEL);
          }
          return TRUE;
        // Escape and the title bar's close button arrive as this command too.
        case IDCANCEL:
          EndDialog(box, IDCANCEL);
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

// Runs `layout` modally over `owner`; IDCANCEL when it cannot be shown.
INT_PTR RunOwnBox(HWND owner, const DialogTemplate& layout, OwnBox& own, bool dark) {
  own.dark = dark;
  own.face = CreateSolidBrush(kNightFace);
  const INT_PTR result =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), static_cast<const DLGTEMPLATE*>(layout.data()), owner,
                              &OwnBoxProcedure, reinterpret_cast<LPARAM>(&own));
  // Only now has the box stopped painting with the brush.
  DeleteObject(own.face);
  return result;
}

}  // namespace

FileDialogResult Win32Shell::RunFileDialog(const FileDialogRequest& request) {
  // Once the window has gone, the answer is that of a cancelled dialog.
  if (dispatch_.closed()) return {false, request.initialName};
  // Room for a long path: the dialog fails rather than cut one.
  std::vector<wchar_t> path(32768, L'\0');
  const std::wstring initial = WideFromBytes(request.initialName);
  // At most 32767 characters are copied, so the last null stays in place. The same buffer gives
  // the initial name and receives the chosen path.
  initial.copy(path.data(), path.size() - 1);
  const std::wstring filter = FileDialogFilter(request.filter);
  const std::wstring extension = WideFromBytes(request.defaultExtension);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  // The structure only points at filter, extension and path, so these locals must live until the
  // dialog returns.
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // OFN_NOCHANGEDIR keeps browsing from changing the process's current directory, which relative
  // paths depend on.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!request.save) dialog.Flags |= OFN_FILEMUSTEXIST;
  if (request.save && request.overwritePrompt) dialog.Flags |= OFN_OVERWRITEPROMPT;
  const BOOL accepted = request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  // Cancel and an error look alike here, and both hand back the name that came in.
  if (!accepted) return {false, request.initialName};
  return {true, Utf8FromWide(path.data())};
}

std::optional<int> Win32Shell::RunChoiceDialog(const ChoiceRequest& request) {
  if (request.items.empty() || dispatch_.closed()) return std::nullopt;
  DialogTemplate layout(WideFromLatin1(request.caption), 200, 74);
  layout.Add(DialogTemplate::Control::Static, SS_LEFT, 7, 7, 186, 10, kChoiceLabel, WideFromBytes(request.label));
  // The 120 units are the height with the list dropped down, so they may reach past the box's 74.
  layout.Add(DialogTemplate::Control::ComboBox, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 20, 186, 120,
             kChoiceList);
  // The buttons end at the same right edge as the list: 89 + 50 + 4 = 143, and 143 + 50 = 193 = 7
  // + 186, which leaves a margin of 7 in 200.
  layout.Add(DialogTemplate::Control::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 89, 53, 50, 14, IDOK, L"OK");
  layout.Add(DialogTemplate::Control::Button, BS_PUSHBUTTON | WS_TABSTOP, 143, 53, 50, 14, IDCANCEL, L"Cancel");
  OwnBox own;
  own.choice = &request;
  // Any result but IDOK means no choice, and so does an OK with nothing selected.
  if (RunOwnBox(window_, layout, own, dark_) != IDOK || own.chosen < 0) return std::nullopt;
  return own.chosen;
}

int Win32Shell::RunAboutBox() {
  if (dispatch_.closed()) return kDialogCancel;
  DialogTemplate layout(L"About Kelvane", 180, 62);
  layout.Add(DialogTemplate::Control::Static, SS_ICON, 7, 7, 21, 20, kAboutIcon);
  layout.Add(DialogTemplate::Control::Static, SS_LEFT | SS_NOPREFIX, 40, 10, 133, 8, kNoId, L"Kelvane");
  layout.Add(DialogTemplate::Control::Static, SS_LEFT | SS_NOPREFIX, 40, 22, 133, 8, kNoId,
             WideFromLatin1("Version " KELVANE_VERSION));
  layout.Add(DialogTemplate::Control::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 123, 41, 50, 14, IDOK, L"OK");
  OwnBox own;
  // Lent to the box: the shell keeps the icon and destroys it in its destructor. When it is null
  // the box opens without one.
  own.icon = bigIcon_;
  // With no choice set, OwnBoxProcedure ends the box with IDCANCEL for OK as well, so pressing
  // either gives kDialogCancel.
  return RunOwnBox(window_, layout, own, dark_) == IDOK ? kDialogOk : kDialogCancel;
}

}  // namespace platform
