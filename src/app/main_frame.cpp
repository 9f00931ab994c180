#include "app/main_frame.h"

#include "decode/page_keys.h"
#include "resources.h"
#include "serial/reader_thread.h"

namespace {

// The file if it has the size given, else the resource bitmap, held in `member`. A file of
// the wrong size would put tiles in the wrong places: it is refused as a missing one is.
void LoadStartupBitmap(platform::BitmapSource& bitmaps, const char* file, int width, int height, int resourceId,
                       platform::BitmapHandle& member, platform::BitmapHandle& inUse) {
  platform::BitmapHandle loaded = bitmaps.LoadFile(file);
  if (loaded && loaded->width() == width && loaded->height() == height) {
    inUse = std::move(loaded);
  } else {
    member = bitmaps.LoadResource(resourceId);
    inUse = member;
  }
}

}  // namespace

CMainFrame::CMainFrame(platform::Platform& platform) : platform_(platform) {
  // Page 1 checked, the port free, no port open.
  m_bPageChecked = {1, 0, 0, 0, 0};
  m_bPortBusy = 0;
  m_hPort.reset();

  // The frame window, titled by string resource 200.
  platform_.window.CreateFrameWindow(
      res::StringText(res::kStrTitle),
      {[this](platform::Canvas& canvas) { OnPaint(canvas); }, [this](unsigned command) { OnCommand(command); },
       [this](unsigned message, std::uintptr_t wParam, std::intptr_t lParam) { OnMessage(message, wParam, lParam); }});

  // The first command bar, replaced by the rebuild in LoadSettings.
  RefreshCommandBar(false);

  // The background and the glyph strip: the optional files, else the Night artwork.
  LoadStartupBitmaps();

  // The tray icon.
  AddTrayIcon();

  // The first page is shown.
  m_nPage = 0;

  // The page keys of the page file, else the defaults.
  if (!LoadPageFile()) m_strPageKey = decode::DefaultPageKeys();

  // Dashes until data comes, painted with the background.
  BlankGrid();

  // No status text from the box yet.
  m_bRedrawBackground = true;
  m_strBoxStatus.clear();

  // The stored settings, which also apply the stored theme.
  LoadSettings();

  // Neither connected nor recording, and no log chosen.
  m_bConnected = false;
  m_bRecording = false;
  m_strCapturePath.clear();

  // The status bar from now on, its rate kept current between blocks.
  ShowStatus();
  platform_.window.StartTimer(kStatusTimerId, kStatusPeriod);
}

CMainFrame::~CMainFrame() {
  // The reader ends first: no block may reach a record that is going away.
  ClosePort();
  // A recording still running when the program ends keeps every record written.
  if (m_bRecording) StopRecording();
  m_wndCommandBar = false;
  m_bmpBackground.reset();
  m_bmpGlyphs.reset();
}

void CMainFrame::LoadStartupBitmaps() {
  LoadStartupBitmap(platform_.bitmaps, "Vantrelo_BackGround.bmp", kBackgroundWidth, kBackgroundHeight,
                    res::kBmpNightBackground, m_bmpBackground, m_hBackground);
  LoadStartupBitmap(platform_.bitmaps, "LettersNumbers_Oxla.bmp", kStripWidth, kTileHeight, res::kBmpNightGlyphs,
                    m_bmpGlyphs, m_hGlyphs);
}
