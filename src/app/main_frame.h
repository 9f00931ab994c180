// The main window and the one record that holds all of the program's state.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/status_line.h"
#include "capture/capture_recording.h"
#include "decode/decoder.h"
#include "display/pages_themes.h"
#include "display/renderer.h"
#include "platform/platform.h"
#include "serial/sentence_watch.h"
#include "settings/stored_settings.h"

namespace serial {
class ReaderThread;
}
namespace flash {
enum class LoadEnd;
}

class CMainFrame {
 public:
  static constexpr int kPages = decode::kPages;
  static constexpr int kPageSlots = decode::kPageSlots;
  static constexpr int kCaptureEntries = decode::kCaptureEntries;
  static constexpr int kGridRows = decode::kGridRows;
  static constexpr int kGridCells = decode::kGridCells;
  // The background, and the glyph strip of 66 tiles side by side.
  static constexpr int kBackgroundWidth = display::kBackgroundWidth;
  static constexpr int kBackgroundHeight = display::kBackgroundHeight;
  static constexpr int kTileWidth = display::kTileWidth;
  static constexpr int kTileHeight = display::kTileHeight;
  static constexpr int kStripWidth = display::kStripWidth;
  // The timer that shows the status bar's line again each second without a block.
  static constexpr unsigned kStatusTimerId = 1;
  static constexpr std::chrono::seconds kStatusPeriod{1};

  // The start-up sequence: creates the window, the command bar, the bitmaps, the tray
  // icon, the page keys, the blank grid and the settings, in that order.
  explicit CMainFrame(platform::Platform& platform);
  virtual ~CMainFrame();
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // The routing table: a command or message number to its handler. False when the
  // number is not routed (it goes to the window's defaults).
  bool OnCommand(unsigned command);
  bool OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

  // Screen grid and glyph codes.
  static int GlyphCode(const std::string& text);
  void PutGridRow(int row);
  bool BlankGrid();

  // Sentence decoder: one received block into grid rows and capture entries for the
  // current page. The text ends at its first zero byte.
  bool DecodeBlock(const std::string& block);
  // Page file: the page keys from "Kelvane_Page_File.txt"; false when it cannot be opened.
  bool LoadPageFile();

  // Gauge screen renderer (WM_PAINT).
  void OnPaint(platform::Canvas& canvas);
  // The repaint request: invalidate without erasing, then paint at once.
  void RepaintWindow();

  // Settings: read once at start-up, written back only by Exit.
  void LoadSettings();
  void SaveSettings();
  // The device name of port index `comPort` ("COM1:" to "COM11:"); empty outside 0 to 10.
  static std::string PortName(std::int32_t comPort);
  // The COM command: stores the index and its port name, rebuilds the command bar.
  void OnComPort(std::int32_t comPort);
  // The other settings commands (Baud, Capture): store `value` in the record's `field`,
  // rebuild the command bar.
  void OnSetting(std::int32_t& field, std::int32_t value);
  // "Port device...": maps the current COM port to a serial device chosen from a list, in
  // the settings at once; the next CONNECT opens it.
  void OnPortDevice();
  void OnExit();

  // The command bar: menu 200 with its check marks and the buttons of toolbar 200.
  void RefreshCommandBar(bool reset);
  void SetMenuChecks();

  // Pages and day/night themes.
  void SelectPage(int page);
  void OnDisplayDay();
  void OnDisplayNight();
  // The Day or Night command of `displayType`, as the start-up applies the stored one.
  void OnDisplayType(std::int32_t displayType);

  // Tray icon, About box and the auxiliary commands.
  void AddTrayIcon();
  void RemoveTrayIcon();
  void OnTrayNotify(std::uintptr_t wParam, std::intptr_t lParam);
  // The tray icon's tip, its own text over the status bar's line, and its menu.
  void ShowTrayStatus(const std::string& status);
  void OnAppAbout();
  void ShowCommandPrompt(unsigned textId, unsigned captionId);
  void OnEditCopy();
  void OnEditPaste();
  void OnEditUndo();
  void OnOK();
  void OnHelp();

  // Capture recording (command 164). The trigger runs on the UI thread after each received
  // block has been decoded and painted.
  void OnRecord();
  bool StartRecording();
  bool StopRecording();
  bool WriteCaptureRecord();
  void CaptureTrigger();

  // Serial port connection (command 143). ClosePort stops the reader, then closes m_hPort;
  // false when no port was open.
  void OnConnect();
  bool OpenPort(const std::string& name);
  bool ClosePort();
  // The UI thread's part of each received block: status text, decoding, paint, capture.
  void TakeBlock(const std::string& block);
  // The reader found the device failed or gone: the connection closes as CONNECT closes
  // it, without its message, so that CONNECT opens the port again once it is back.
  void OnLineLost();

  // Box command sentences (commands 120 and 176, and the G sentence). SendBoxCommand
  // returns 0, the system error code of a failed write, or 1 for a bad or missing reply.
  int SendBoxCommand(const std::uint8_t* data, int length, bool awaitReply);
  void OnBoxCommandN();
  void OnBoxCommandS();
  void SendBoxCommandG();

  // The status bar's line, and the tray icon's tip and menu with it. The line is shown
  // again at each block, each change of the line or the recording, and each second.
  void ShowStatus();
  void OnStatusTick(std::uintptr_t timerId);

  // "SAVE ..." (command 144): chooses the capture log path or a flash dump file.
  void OnSave();
  // "FLASH ..." (command 145): loads an image file into the box's flash.
  void OnFlash();
  // "View recording..." (command 189): a capture log in the chart window.
  void OnViewRecording();

  // --- The record, in declared order ---------------------------------------------
  std::uint32_t m_timeLastCapture = 0;  // whole seconds; compared as unsigned 32-bit
  decode::PageKeyTable m_strPageKey{};
  decode::CaptureEntries m_strCaptureValue{};
  std::int32_t m_nCaptureCount = 0;
  std::unique_ptr<platform::SerialDevice> m_hPort;      // null: no port
  std::unique_ptr<serial::ReaderThread> m_hReadThread;  // the reader of m_hPort, if any
  std::string m_strCapturePath;
  std::string m_strFlashSavePath;
  std::string m_strBoxStatus;
  std::int32_t m_nCaptureInterval = settings::kDefaults.captureInterval;
  bool m_bRecording = false;
  std::FILE* m_pCaptureFile = nullptr;
  bool m_bConnected = false;
  std::string m_strPortName;
  std::int32_t m_nComPort = settings::kDefaults.comPort;
  std::int32_t m_nBaudRate = settings::kDefaults.baudRate;
  display::PageMarks m_bPageChecked{};
  std::int32_t m_bPortBusy = 0;
  std::string m_strLabel;
  std::string m_strValue;
  platform::BitmapHandle m_bmpGlyphs;      // the resource glyph strip held, if any
  platform::BitmapHandle m_bmpBackground;  // the resource background held, if any
  platform::BitmapHandle m_hBackground;    // the background in use
  platform::BitmapHandle m_hGlyphs;        // the glyph strip in use
  bool m_bRedrawBackground = true;
  std::int32_t m_nDisplayType = settings::kDefaults.displayType;
  decode::Grid m_nGrid = {};
  std::int32_t m_nPage = 0;
  bool m_wndCommandBar = false;  // the command bar window exists

  // --- End of the record -------------------------------------------------------------

 private:
  // The start-up bitmaps: an optional file, else the resource bitmap.
  void LoadStartupBitmaps();
  // The body of the Day and Night commands.
  void ApplyTheme(const display::Theme& theme);
  // A message box with an OK button.
  void ShowMessage(const std::string& text, const std::string& caption);
  // The fields a decoder's pass writes.
  decode::DecodeOutput DecodeFields();
  // The recording that the record's capture fields hold.
  capture::Recording CaptureRecording();
  // Closes the port, blanks the grid and shows the line as disconnected.
  void CloseConnection();
  // Writes one 8-byte box sentence, with its message on failure.
  void SendBoxSentence(const char* sentence);
  // FLASH from its file dialog to the end of the load, while the port is busy.
  flash::LoadEnd RunFlashLoad();

  platform::Platform& platform_;
  // What the window shows from the last paint.
  display::PaintedScreen painted_;
  // What the status bar says of the line since CONNECT.
  app::BlockRate blockRate_;
  serial::SentenceWatch sentenceWatch_;
  std::string portDevice_;          // where the settings map m_strPortName
  bool trayMenuRecording_ = false;  // the tray menu offers to stop a recording
};
