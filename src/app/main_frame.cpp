#include "app/main_frame.h"

#include "decode/page_keys.h"
#include "resources.h"
#include "serial/reader_thread.h"

namespace {
constexpr int kBackgroundWidth = 240;
constexpr int kBackgroundHeight = 286;
constexpr int kStripWidth = 1320;
constexpr int kStripHeight = 25;

bool HasSize(const platform::BitmapHandle& bitmap, int width, int height) {
  return bitmap && bitmap->width() == width && bitmap->height() == height;
}
}  // namespace

CMainFrame::CMainFrame(platform::Platform& platform) : platform_(platform) {
  // Step 2: page 1 checked, the port free, no port open (the members' initialisers).
  m_bPageChecked = {1, 0, 0, 0, 0};
  m_bPortBusy = 0;
  m_hPort.reset();

  // Step 3: the frame window, titled by string resource 200.
  platform_.shell.CreateFrameWindow(
      res::LoadString(res::kStrTitle),
      {[this](platform::Canvas& canvas) { OnPaint(canvas); }, [this](unsigned command) { OnCommand(command); },
       [this](unsigned message, std::uintptr_t wParam, std::intptr_t lParam) { OnMessage(message, wParam, lParam); }});

  // Step 4: the first command bar, replaced by the rebuild in LoadSettings.
  RefreshCommandBar(false);

  // Steps 5 and 6.
  LoadStartupBitmaps();

  // Step 7.
  AddTrayIcon();

  // Step 8.
  m_nPage = 0;

  // Step 9.
  if (!LoadPageFile()) m_strPageKey = DefaultPageKeys();

  // Step 10.
  BlankGrid();

  // Step 11.
  m_bRedrawBackground = true;
  m_strBoxStatus.clear();

  // Step 12: the stored settings, which also apply the stored theme.
  LoadSettings();

  // Step 13.
  m_bConnected = false;
  m_bRecording = false;
  m_strCapturePath.clear();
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
  // A file of the wrong size would put tiles in the wrong places: it is refused and the
  // resource used, as for a missing file.
  platform::BitmapHandle background = platform_.bitmaps.LoadFile("Vantrelo_BackGround.bmp");
  if (HasSize(background, kBackgroundWidth, kBackgroundHeight)) {
    m_hBackground = std::move(background);
  } else {
    m_bmpBackground = platform_.bitmaps.LoadResource(res::kBmpNightBackground);
    m_hBackground = m_bmpBackground;
  }
  platform::BitmapHandle glyphs = platform_.bitmaps.LoadFile("LettersNumbers_Oxla.bmp");
  if (HasSize(glyphs, kStripWidth, kStripHeight)) {
    m_hGlyphs = std::move(glyphs);
  } else {
    m_bmpGlyphs = platform_.bitmaps.LoadResource(res::kBmpNightGlyphs);
    m_hGlyphs = m_bmpGlyphs;
  }
}
