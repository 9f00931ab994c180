// A paint after a block repaints only what changed in the cells, from the glyph strip kept
// ready at the zoom, and tells the window system only those rectangles. What the window shows must still be, pixel for
// pixel, what a full repaint of the record would show, whatever came before: blocks, page, theme and zoom changes,
// exposes, offsets outside the glyph strip.
#include <QScreen>
#include <QWindow>
#include <climits>
#include <functional>
#include <string>

#include "display/renderer.h"
#include "platform/qt/screen_widget.h"
#include "qt_frame.h"
#include "support/nmea.h"

namespace {

using test::ProcessEventsUntil;

// A block of the first page's transducers 0 to 7, each row with `value` and unit `unit`.
std::string TransducerBlock(const std::string& value, char unit, const std::string& name) {
  std::string block;
  for (int row = 0; row < 8; ++row) {
    std::string fields = "IIXDR,C,";
    fields.append(value).append(1, ',').append(1, unit).append(1, ',').append(name).append(
        1, static_cast<char>('0' + row));
    block += test::NmeaSentence(fields);
  }
  return block + std::string(40, ' ');
}

class PartialPaintTest : public test::QtFrameTest {
 protected:
  // What the window system was last given for the picture: the backing store as flushed,
  // not a fresh rendering of the widget.
  QImage Shown() { return test::ShownOf(*shell.screen()); }

  // The picture a full repaint of the record paints, on a canvas of its own.
  platform::Bitmap FullRepaint() {
    platform::Bitmap picture(240, 286);
    platform::BitmapCanvas canvas(picture);
    display::PaintedScreen nothingYet;
    display::PaintScreen(canvas, frame->m_hBackground, frame->m_hGlyphs, frame->m_nGrid, true, nothingYet);
    return picture;
  }

  void ExpectShowsFullRepaint() {
    const platform::Bitmap expected = FullRepaint();
    const QImage shown = Shown();
    const int z = shell.screen()->zoom();
    const QPoint origin((shown.width() - 240 * z) / 2, (shown.height() - 286 * z) / 2);
    for (int y = 0; y < 286 * z; ++y) {
      for (int x = 0; x < 240 * z; ++x) {
        ASSERT_EQ(shown.pixel(origin.x() + x, origin.y() + y), expected.pixel(x / z, y / z) | 0xFF000000u)
            << "zoom " << z << " at " << x << "," << y;
      }
    }
  }
};

TEST_F(PartialPaintTest, WhatTheWindowShowsIsAlwaysAFullRepaint) {
  CMainFrame& f = Start();
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"a block", [&] { f.TakeBlock(TransducerBlock("12.5", 'C', "AIRTMP")); }},
      {"a block changing one digit", [&] { f.TakeBlock(TransducerBlock("12.6", 'C', "AIRTMP")); }},
      {"a block changing every cell", [&] { f.TakeBlock(TransducerBlock("5678", 'D', "HIJKLMN")); }},
      {"the same block again", [&] { f.TakeBlock(TransducerBlock("5678", 'D', "HIJKLMN")); }},
      {"progress in row 0 without the background",
       [&] {
         f.m_nGrid[0][3] = 40;
         f.m_bRedrawBackground = false;
         f.RepaintWindow();
       }},
      {"offsets outside the strip",
       [&] {
         f.m_nGrid[1][0] = 1320;
         f.m_nGrid[1][1] = -20;
         f.m_nGrid[1][2] = INT_MAX;
         f.m_nGrid[1][3] = INT_MIN;
         f.m_nGrid[1][4] = 1310;  // half a glyph, half black
         f.m_bRedrawBackground = false;
         f.RepaintWindow();
       }},
      {"a page change", [&] { f.OnCommand(res::kCmdPageMtwDbt); }},
      {"the first page again", [&] { f.OnCommand(res::kCmdPageXdr0to8); }},
      {"a block after the page change", [&] { f.TakeBlock(TransducerBlock("12.5", 'C', "AIRTMP")); }},
      {"Night", [&] { f.OnCommand(res::kCmdDisplayNight); }},
      {"a block in Night", [&] { f.TakeBlock(TransducerBlock("99.9", 'C', "OILPRS")); }},
      {"Day", [&] { f.OnCommand(res::kCmdDisplayDay); }},
      {"the window hidden and shown again",
       [&] {
         shell.window()->hide();
         f.TakeBlock(TransducerBlock("31.4", 'C', "BAROMB"));
         shell.window()->show();
         ProcessEventsUntil([&] { return shell.window()->windowHandle()->isExposed(); });
         QApplication::processEvents();
       }},
      {"a part of the window exposed",
       [&] {
         shell.screen()->update(QRect(7, 9, 61, 43));
         QApplication::processEvents();
       }},
      {"a block after the exposes", [&] { f.TakeBlock(TransducerBlock("27.1", 'C', "BAROMB")); }},
      {"a block in Night right after the theme change",
       [&] {
         f.OnCommand(res::kCmdDisplayNight);
         f.TakeBlock(TransducerBlock("27.2", 'C', "BAROMB"));
         f.OnCommand(res::kCmdDisplayDay);
         f.TakeBlock(TransducerBlock("27.3", 'C', "BAROMB"));
       }},
      {"another zoom and back, a block at each",
       [&] {
         const int zoom = shell.screen()->zoom();
         shell.screen()->SetZoom(zoom == 1 ? 2 : 1);
         f.TakeBlock(TransducerBlock("44.4", 'C', "HUMIDY"));
         QApplication::processEvents();
         shell.screen()->SetZoom(zoom);
         f.TakeBlock(TransducerBlock("44.5", 'C', "HUMIDY"));
         QApplication::processEvents();
       }},
      {"a block painted while an expose waits",
       [&] {
         shell.screen()->update(QRect(100, 120, 90, 70));
         f.TakeBlock(TransducerBlock("44.6", 'C', "HUMIDY"));
         QApplication::processEvents();
       }},
  };
  for (int zoom : {1, 2, 3, 4, 6}) {
    SCOPED_TRACE(testing::Message() << "zoom " << zoom);
    shell.screen()->SetZoom(zoom);
    ASSERT_TRUE(ProcessEventsUntil([&] { return shell.screen()->zoom() == zoom; }));
    f.m_bRedrawBackground = true;
    f.RepaintWindow();
    QApplication::processEvents();
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      ExpectShowsFullRepaint();
    }
  }
}

}  // namespace
