/*
 * Builds and paints the main window; false means its allocation failed.
 */
#include "app/kelvane_app.h"

#include <new>

bool CKelvaneApp::InitInstance() {
  m_pMainWnd.reset(new (std::nothrow) CMainFrame(platform_));
  if (!m_pMainWnd) return false;
  m_pMainWnd->RepaintWindow();
  return true;
}
