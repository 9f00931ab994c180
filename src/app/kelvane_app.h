// The application object: owns the main window from InitInstance to its destruction.
#pragma once

#include <memory>

#include "app/main_frame.h"

class CKelvaneApp {
 public:
  explicit CKelvaneApp(platform::Platform& platform) : platform_(platform) {}
  virtual ~CKelvaneApp() = default;

  // Creates the main window (its constructor runs the start-up sequence) and paints it.
  virtual bool InitInstance();
  // The window has been destroyed: the main window object goes with it.
  void DestroyMainWindow() { m_pMainWnd.reset(); }

  std::unique_ptr<CMainFrame> m_pMainWnd;

 private:
  platform::Platform& platform_;
};
