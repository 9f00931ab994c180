#include "platform/win32/shell/win32_shell.h"

#include <windows.h>
// <windows.h> first: these need its types.
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <span>

#include "platform/screen_zoom.h"
#include "platform/win32/shell/desktop_features.h"
#include "platform/win32/shell/icon_image.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// Private messages: posted tasks are waiting; a tool bar click, sent once the bar has
// finished with it; the first show, once the creator has added everything.
constexpr UINT kWmRunPosted = WM_APP + 1;
constexpr UINT kWmToolbarCommand = WM_APP + 2;
constexpr UINT kWmShowFirstTime = WM_APP + 3;
constexpr UINT_PTR kToolBarId = 1;
constexpr UINT_PTR kStatusBarId = 2;
// The help key's own command: it reaches the window as WM_HELP does.
constexpr WORD kHelpKeyCommand = 0xEFFF;

// Night colours: the teal of the Night glyphs, dimmed, on near-black, as the Qt window's.
constexpr COLORREF kNightText = RGB(0x3F, 0xB8, 0x9C);
constexpr COLORREF kNightFace = RGB(0x0B, 0x0F, 0x0E);

Win32Shell* ShellOf(HWND window) {
  return reinterpret_cast<Win32Shell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HMENU BuildMenu(HMENU menu, const std::vector<res::MenuItem>& items) {
  for (const res::MenuItem& item : items) {
    const std::wstring text = WideFromBytes(item.text);
    if (!item.children.empty() || item.command == 0) {
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(BuildMenu(CreatePopupMenu(), item.children)),
                  text.c_str());
    } else {
      AppendMenuW(menu, MF_STRING, item.command, text.c_str());
    }
  }
  return menu;
}

// One opaque 16 x 16 image after the other, left to right, as the tool bar takes them.
HBITMAP StripBitmap(const Bitmap& strip) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = strip.width();
  info.bmiHeader.biHeight = -strip.height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (bitmap == nullptr) return nullptr;
  // 0xAARRGGBB words are the bytes B, G, R, A: a 32-bit DIB's own order.
  std::copy_n(strip.data(), static_cast<std::size_t>(strip.width()) * strip.height(),
              static_cast<std::uint32_t*>(bits));
  return bitmap;
}

COLORREF ColourOf(std::uint32_t argb) {
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace

Win32Shell::Win32Shell() : frame_(kScreenWidth, kScreenHeight), canvas_(frame_) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW posterClass{};
  posterClass.cbSize = sizeof posterClass;
  posterClass.lpfnWndProc = reinterpret_cast<WNDPROC>(&Win32Shell::WindowProcedure);
  posterClass.hInstance = instance;
  posterClass.lpszClassName = kInstanceWindowClass;
  RegisterClassExW(&posterClass);
  // Tasks posted before the frame exists, or while a box's own loop runs, still arrive: a
  // message-only window of their own takes them, and a later start's request to come forward.
  poster_ = CreateWindowExW(0, kInstanceWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  SetWindowLongPtrW(poster_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  nightBrush_ = CreateSolidBrush(kNightFace);
  comeForwardMessage_ = ComeForwardMessage();
  taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");
}

Win32Shell::~Win32Shell() {
  // The owner has gone before the window: nothing of it is called any more.
  SetOnWindowClosed({});
  if (window_ != nullptr) DestroyWindow(window_);
  if (poster_ != nullptr) DestroyWindow(poster_);
  if (trayMenu_ != nullptr) DestroyMenu(trayMenu_);
  if (images_ != nullptr) ImageList_Destroy(images_);
  for (HICON icon : {bigIcon_, smallIcon_, trayIcon_}) {
    if (icon != nullptr) DestroyIcon(icon);
  }
  if (keys_ != nullptr) DestroyAcceleratorTable(keys_);
  DeleteObject(nightBrush_);
}

int Win32Shell::RunMessageLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window_ != nullptr && keys_ != nullptr && TranslateAcceleratorW(window_, keys_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

void Win32Shell::OnDestroyed() {
  window_ = nullptr;
  toolBar_ = nullptr;
  statusBar_ = nullptr;
  menuBar_ = nullptr;  // destroyed with the window
  dispatch_.Closed();
}

void Win32Shell::RunPostedTasks() {
  std::function<void()> task;
  {
    const std::lock_guard lock(postedLock_);
    if (posted_.empty()) return;
    task = std::move(posted_.front());
    posted_.pop_front();
    // The next one comes with a message of its own: a task that shows a box runs the box's
    // loop, which takes the rest in their order, before any posted later.
    if (!posted_.empty()) PostMessageW(poster_, kWmRunPosted, 0, 0);
  }
  dispatch_.Dispatch(task);
}

bool Win32Shell::CreateFrameWindow(const std::string& title, WindowHandlers handlers) {
  if (window_ != nullptr) return false;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (bigIcon_ == nullptr) bigIcon_ = LoadIconResource(res::kIconAbout);
  if (smallIcon_ == nullptr) smallIcon_ = LoadIconResource(res::kIconTray);
  WNDCLASSEXW frameClass{};
  frameClass.cbSize = sizeof frameClass;
  frameClass.style = CS_HREDRAW | CS_VREDRAW;
  frameClass.lpfnWndProc = reinterpret_cast<WNDPROC>(&Win32Shell::WindowProcedure);
  frameClass.hInstance = instance;
  frameClass.hIcon = bigIcon_;
  frameClass.hIconSm = smallIcon_;
  frameClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  frameClass.lpszClassName = kFrameWindowClass;
  RegisterClassExW(&frameClass);

  dispatch_.Open(std::move(handlers));
  shown_ = false;
  menuBar_ = CreateMenu();
  window_ =
      CreateWindowExW(0, kFrameWindowClass, WideFromLatin1(title).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menuBar_, instance, this);
  if (window_ == nullptr) {
    DestroyMenu(menuBar_);
    menuBar_ = nullptr;
    return false;
  }
  statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                               reinterpret_cast<HMENU>(kStatusBarId), instance, nullptr);
  // The line is drawn here, in the theme's colours; the bar itself draws only its ground.
  SendMessageW(statusBar_, SB_SETTEXTW, SBT_OWNERDRAW, 0);
  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'C', static_cast<WORD>(res::kCmdEditCopy)},
      {FCONTROL | FVIRTKEY, 'V', static_cast<WORD>(res::kCmdEditPaste)},
      {FCONTROL | FVIRTKEY, 'Z', static_cast<WORD>(res::kCmdEditUndo)},
      {FVIRTKEY, VK_F1, kHelpKeyCommand},
  };
  if (keys_ == nullptr) keys_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
  // Shown once the UI thread takes its messages again, after the creator has added the
  // command bar and applied the settings, at the size of all of it.
  PostMessageW(window_, kWmShowFirstTime, 0, 0);
  return true;
}

void Win32Shell::ShowFirstTime() {
  if (shown_ || window_ == nullptr) return;
  shown_ = true;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  // Per-monitor aware, the work area is in device pixels already.
  const int preferred = ZoomForScreen(work.right - work.left, work.bottom - work.top, 1.0);
  const int width = kScreenWidth * preferred;
  const int height = kScreenHeight * preferred + ToolbarHeight() + StatusBarHeight();
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), TRUE,
                     static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that wraps onto a second line takes more than one line's height: the window
  // grows by what the client area still lacks.
  RECT client{};
  GetClientRect(window_, &client);
  if (client.right < width || client.bottom < height) {
    RECT now{};
    GetWindowRect(window_, &now);
    SetWindowPos(window_, nullptr, 0, 0, now.right - now.left + std::max<int>(width - client.right, 0),
                 now.bottom - now.top + std::max<int>(height - client.bottom, 0),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
}

int Win32Shell::ToolbarHeight() const {
  if (toolBar_ == nullptr) return 0;
  RECT bar{};
  GetWindowRect(toolBar_, &bar);
  return bar.bottom - bar.top;
}

int Win32Shell::StatusBarHeight() const {
  if (statusBar_ == nullptr) return 0;
  RECT bar{};
  GetWindowRect(statusBar_, &bar);
  return bar.bottom - bar.top;
}

Win32Shell::PictureArea Win32Shell::PictureRect() const {
  RECT client{};
  if (window_ != nullptr) GetClientRect(window_, &client);
  const int top = ToolbarHeight();
  return {0, top, client.right, std::max<int>(client.bottom - top - StatusBarHeight(), 0)};
}

void Win32Shell::Layout() {
  if (toolBar_ != nullptr) SendMessageW(toolBar_, TB_AUTOSIZE, 0, 0);
  if (statusBar_ != nullptr) SendMessageW(statusBar_, WM_SIZE, 0, 0);
  const PictureArea area = PictureRect();
  zoom_ = ZoomToFit(area.width, area.height);
  if (window_ != nullptr) InvalidateRect(window_, nullptr, TRUE);
}

void Win32Shell::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window_, &paint);
  const PictureArea area = PictureRect();
  const int width = kScreenWidth * zoom_;
  const int height = kScreenHeight * zoom_;
  const int left = area.left + std::max((area.width - width) / 2, 0);
  const int top = area.top + std::max((area.height - height) / 2, 0);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kScreenWidth;
  info.bmiHeader.biHeight = -kScreenHeight;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Whole zooms only: each pixel a zoom x zoom block, nothing blended.
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, left, top, width, height, 0, 0, kScreenWidth, kScreenHeight, frame_.data(), &info, DIB_RGB_COLORS,
                SRCCOPY);
  // Black around the picture, as the gauge screen's own margin.
  ExcludeClipRect(dc, left, top, left + width, top + height);
  const RECT around{area.left, area.top, area.left + area.width, area.top + area.height};
  FillRect(dc, &around, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(window_, &paint);
}

void Win32Shell::SetTitle(const std::string& title) {
  if (window_ != nullptr) SetWindowTextW(window_, WideFromLatin1(title).c_str());
}

void Win32Shell::RepaintNow() {
  if (window_ == nullptr) return;
  dispatch_.Paint(canvas_);
  if (window_ == nullptr) return;
  const PictureArea area = PictureRect();
  const RECT picture{area.left, area.top, area.left + area.width, area.top + area.height};
  InvalidateRect(window_, &picture, FALSE);
  UpdateWindow(window_);
}

void Win32Shell::BringToFront() {
  if (window_ == nullptr || dispatch_.closed()) return;
  ShowFirstTime();
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  ShowWindow(window_, SW_SHOW);
  RepaintNow();
  // With a box open the window is disabled: the box is what comes forward, above it.
  if (window_ != nullptr) SetForegroundWindow(GetLastActivePopup(window_));
}

void Win32Shell::Close() {
  if (window_ != nullptr) SendMessageW(window_, WM_CLOSE, 0, 0);
}

void Win32Shell::StartTimer(unsigned id, std::chrono::milliseconds period) {
  if (window_ != nullptr) SetTimer(window_, id, static_cast<UINT>(std::max<std::int64_t>(period.count(), 1)), nullptr);
}

void Win32Shell::PostToUiThread(std::function<void()> task) {
  bool first = false;
  {
    const std::lock_guard lock(postedLock_);
    first = posted_.empty();
    posted_.push_back(std::move(task));
  }
  // A queue that was not empty has its message already.
  if (first) PostMessageW(poster_, kWmRunPosted, 0, 0);
}

void Win32Shell::SetStatusText(const std::string& text) {
  if (statusBar_ == nullptr) return;
  const std::wstring line = WideFromLatin1(text);
  if (line == statusText_) return;
  statusText_ = line;
  InvalidateRect(statusBar_, nullptr, TRUE);
}

void Win32Shell::PaintStatusLine(const void* item) {
  const auto* draw = static_cast<const DRAWITEMSTRUCT*>(item);
  RECT box = draw->rcItem;
  FillRect(draw->hDC, &box, dark_ ? nightBrush_ : GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(draw->hDC, TRANSPARENT);
  SetTextColor(draw->hDC, dark_ ? kNightText : GetSysColor(COLOR_BTNTEXT));
  box.left += 4;
  // A long line is cut at the bar's edge; the window keeps its size and the picture its zoom.
  DrawTextW(draw->hDC, statusText_.c_str(), static_cast<int>(statusText_.size()), &box,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

bool Win32Shell::CreateCommandBar() {
  if (window_ == nullptr) return false;
  if (toolBar_ == nullptr) {
    // Transparent: the window's own ground, in the theme's colour, shows behind the buttons.
    toolBar_ =
        CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                        WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_TRANSPARENT | CCS_TOP, 0, 0,
                        0, 0, window_, reinterpret_cast<HMENU>(kToolBarId), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(toolBar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(toolBar_, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 16));
    Layout();
  }
  return toolBar_ != nullptr;
}

void Win32Shell::ClearCommandBar() {
  if (menuBar_ != nullptr) {
    // Deleting a drop-down destroys it and all it holds.
    while (GetMenuItemCount(menuBar_) > 0) DeleteMenu(menuBar_, 0, MF_BYPOSITION);
    if (window_ != nullptr) DrawMenuBar(window_);
  }
  if (toolBar_ != nullptr) {
    while (SendMessageW(toolBar_, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(toolBar_, TB_DELETEBUTTON, 0, 0);
  }
  toolTips_.clear();
}

void Win32Shell::InsertMenuBar(const std::vector<res::MenuItem>& menu) {
  if (menuBar_ == nullptr) return;
  BuildMenu(menuBar_, menu);
  if (window_ != nullptr) DrawMenuBar(window_);
}

void Win32Shell::CheckMenuItem(unsigned command, bool checked) {
  if (menuBar_ != nullptr) ::CheckMenuItem(menuBar_, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

_IMAGELIST* Win32Shell::ToolbarImages(const Bitmap& strip) {
  const std::span<const std::uint32_t> pixels(strip.data(), static_cast<std::size_t>(strip.width()) * strip.height());
  if (images_ != nullptr && std::ranges::equal(imageStrip_, pixels)) return images_;
  imageStrip_.assign(pixels.begin(), pixels.end());
  if (images_ != nullptr) ImageList_Destroy(images_);
  images_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, std::max(strip.width() / 16, 1), 0);
  if (HBITMAP bitmap = StripBitmap(strip)) {
    // The light grey ground of the strip becomes transparent, as a tool bar bitmap's does.
    ImageList_AddMasked(images_, bitmap, ColourOf(strip.pixel(0, 0)));
    DeleteObject(bitmap);
  }
  return images_;
}

void Win32Shell::AddToolbarButtons(const std::vector<res::ToolbarButton>& buttons, const BitmapHandle& images) {
  if (toolBar_ == nullptr) return;
  if (images) SendMessageW(toolBar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(ToolbarImages(*images)));
  std::vector<TBBUTTON> added;
  for (const res::ToolbarButton& button : buttons) {
    TBBUTTON entry{};
    entry.iBitmap = images ? button.image : I_IMAGENONE;
    entry.idCommand = static_cast<int>(button.command);
    entry.fsState = TBSTATE_ENABLED;
    entry.fsStyle = BTNS_BUTTON;
    added.push_back(entry);
    toolTips_[button.command] = WideFromBytes(res::StringText(button.command));
  }
  SendMessageW(toolBar_, TB_ADDBUTTONSW, added.size(), reinterpret_cast<LPARAM>(added.data()));
  Layout();
}

void Win32Shell::SetDarkPalette(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  if (window_ == nullptr) return;
  UseDarkTitleBar(window_, dark);
  // The menu bar and its drop-downs keep the desktop's colours: a menu's text colour is the
  // system's, and a dark ground under it would leave the items unreadable. Message boxes
  // and the file dialogs are the system's own too, and so are the tool bar's button faces.
  if (statusBar_ != nullptr) SendMessageW(statusBar_, SB_SETBKCOLOR, 0, dark ? kNightFace : CLR_DEFAULT);
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

MessageResult Win32Shell::ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons) {
  UINT type = MB_OK;
  if (buttons == MessageButtons::OkCancel) type = MB_OKCANCEL;
  if (buttons == MessageButtons::YesNo) type = MB_YESNO;
  // Once the window has gone no box is shown any more: it gives its escape answer at once.
  const int answer = dispatch_.closed() ? 0
                                        : MessageBoxW(window_, WideFromLatin1(text).c_str(),
                                                      WideFromLatin1(caption).c_str(), type | MB_SETFOREGROUND);
  switch (answer) {
    case IDOK:
      return MessageResult::Ok;
    case IDYES:
      return MessageResult::Yes;
    case IDNO:
      return MessageResult::No;
    case IDCANCEL:
      return MessageResult::Cancel;
    default:
      break;
  }
  if (buttons == MessageButtons::Ok) return MessageResult::Ok;
  return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Cancel;
}

bool Win32Shell::AddTrayIcon(const TrayIconRequest& request) {
  if (window_ == nullptr || trayShown_) return false;
  if (trayIcon_ == nullptr) trayIcon_ = LoadIconResource(request.iconResource);
  if (trayIcon_ == nullptr) return false;
  trayId_ = request.id;
  trayMessage_ = request.callbackMessage;
  trayTip_ = WideFromBytes(request.tip);
  trayShown_ = true;
  SetTrayMenu(request.id, request.menu);
  // Without a notification area the icon is still registered: it is added again when a task
  // bar appears (TaskbarCreated), and the window stays reachable meanwhile.
  NotifyTray(NIM_ADD);
  return true;
}

bool Win32Shell::RemoveTrayIcon(unsigned id) {
  if (!trayShown_ || id != trayId_) return false;
  trayShown_ = false;
  NotifyTray(NIM_DELETE);
  return true;
}

void Win32Shell::SetTrayTip(unsigned id, const std::string& tip) {
  if (!trayShown_ || id != trayId_ || window_ == nullptr) return;
  trayTip_ = WideFromBytes(tip);
  NotifyTray(NIM_MODIFY);
}

void Win32Shell::SetTrayMenu(unsigned id, const std::vector<res::MenuItem>& menu) {
  if (!trayShown_ || id != trayId_) return;
  // The menu on screen goes once its loop has ended (a posted task may replace it meanwhile).
  if (trayMenu_ != nullptr && trayMenu_ != trayMenuOpen_) DestroyMenu(trayMenu_);
  trayMenu_ = BuildMenu(CreatePopupMenu(), menu);
}

void Win32Shell::NotifyTray(unsigned long action) {
  if (window_ == nullptr) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = trayId_;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = trayMessage_;
  data.hIcon = trayIcon_;
  // The tip is cut to what the icon holds.
  trayTip_.copy(data.szTip, std::size(data.szTip) - 1);
  Shell_NotifyIconW(action, &data);
}

void Win32Shell::ShowTrayMenu() {
  if (trayMenu_ == nullptr || window_ == nullptr || trayMenuOpen_ != nullptr) return;
  POINT at{};
  GetCursorPos(&at);
  // The menu closes when the user clicks elsewhere only if its owner is the foreground
  // window; the empty message after it lets the menu go at once.
  SetForegroundWindow(window_);
  trayMenuOpen_ = trayMenu_;
  TrackPopupMenu(trayMenuOpen_, TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
  if (trayMenuOpen_ != trayMenu_) DestroyMenu(trayMenuOpen_);
  trayMenuOpen_ = nullptr;
  if (window_ != nullptr) PostMessageW(window_, WM_NULL, 0, 0);
}

std::intptr_t __stdcall Win32Shell::WindowProcedure(HWND__* window, unsigned message, std::uintptr_t wParam,
                                                    std::intptr_t lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  Win32Shell* shell = ShellOf(window);
  if (shell == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (window == shell->poster_) {
    if (message == kWmRunPosted) {
      shell->RunPostedTasks();
      return 0;
    }
    if (message == shell->comeForwardMessage_) {
      shell->BringToFront();
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    shell->OnDestroyed();
    return 0;
  }
  if (shell->window_ == nullptr) shell->window_ = window;  // the messages of CreateWindowExW itself
  return shell->HandleMessage(message, wParam, lParam);
}

std::intptr_t Win32Shell::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND: {
      // The ground of the tool bar's row (which is transparent) in the theme's colour; the
      // picture's area is painted whole, black around it.
      RECT client{};
      GetClientRect(window_, &client);
      client.bottom = ToolbarHeight();
      FillRect(reinterpret_cast<HDC>(wParam), &client, dark_ ? nightBrush_ : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      // Never smaller than the picture at zoom 1 with the bars around it.
      RECT frame{0, 0, kScreenWidth, kScreenHeight + ToolbarHeight() + StatusBarHeight()};
      AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), TRUE,
                         static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: the window takes the size Windows proposes and
      // the picture the zoom that fits it.
      const auto* proposed = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                   proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (draw->CtlID != kStatusBarId) break;
      PaintStatusLine(draw);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == TTN_GETDISPINFOW) {
        auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        const auto it = toolTips_.find(static_cast<unsigned>(header->idFrom));
        if (it != toolTips_.end()) tip->lpszText = const_cast<wchar_t*>(it->second.c_str());
        return 0;
      }
      break;
    }
    case WM_COMMAND: {
      const unsigned command = LOWORD(wParam);
      if (command == kHelpKeyCommand && HIWORD(wParam) == 1) {
        dispatch_.SendWindowMessage(res::kWmHelp, 0, 0);
      } else if (lParam != 0) {
        // A tool bar button: sent once the bar has finished with the click, as the command
        // may rebuild the bar.
        PostMessageW(window_, kWmToolbarCommand, command, 0);
      } else {
        // A menu's item arrives once the menu has closed.
        dispatch_.SendCommand(command);
      }
      return 0;
    }
    case kWmToolbarCommand:
      dispatch_.SendCommand(static_cast<unsigned>(wParam));
      return 0;
    case kWmShowFirstTime:
      ShowFirstTime();
      return 0;
    case WM_TIMER:
      dispatch_.SendWindowMessage(res::kWmTimer, wParam, 0);
      return 0;
    case WM_HELP:
      dispatch_.SendWindowMessage(res::kWmHelp, 0, 0);
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      if (trayShown_) RemoveTrayIcon(trayId_);
      return 0;
    case WM_ENDSESSION:
      // A log-off or shut-down: Windows ends the process once this returns, so the program
      // leaves as Exit leaves it, its settings written.
      if (wParam != FALSE) dispatch_.SendCommand(res::kCmdExit);
      return 0;
    default:
      break;
  }
  if (trayShown_ && message == trayMessage_ && wParam == trayId_) {
    const unsigned mouse = LOWORD(lParam);
    if (mouse == WM_RBUTTONUP || mouse == WM_CONTEXTMENU) ShowTrayMenu();
    dispatch_.SendWindowMessage(trayMessage_, trayId_, mouse);
    return 0;
  }
  if (message == taskbarCreatedMessage_ && taskbarCreatedMessage_ != 0 && trayShown_) {
    // Explorer restarted: the icon is registered with the new notification area.
    NotifyTray(NIM_ADD);
    return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace platform
