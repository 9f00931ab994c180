// What newer Windows versions add to a window, looked up at run time so that the program
// still starts where they are missing (older Windows, Wine).
#pragma once

struct HWND__;

namespace platform {

// Per-monitor DPI awareness (version 2 where there is, else the system's
// SetProcessDpiAwareness, else SetProcessDPIAware): the picture is drawn in device pixels
// and its zoom follows the monitor's.
void DeclareDpiAwareness();
// The title bar drawn dark or light (DWMWA_USE_IMMERSIVE_DARK_MODE); nothing where DWM
// lacks it.
void UseDarkTitleBar(HWND__* window, bool dark);

}  // namespace platform
