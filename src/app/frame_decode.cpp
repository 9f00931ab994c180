// The record's side of the screen grid, the sentence decoder and the page file.
#include "app/main_frame.h"
#include "decode/page_file.h"

int CMainFrame::GlyphCode(const std::string& text) {
  return decode::GlyphCode(text);
}

void CMainFrame::PutGridRow(int row) {
  decode::PutGridRow(m_nGrid, row, m_strLabel, m_strValue);
}

bool CMainFrame::BlankGrid() {
  decode::FillGrid(m_nGrid, decode::kDashCell);
  m_bRedrawBackground = true;
  RepaintWindow();
  return true;
}

bool CMainFrame::DecodeBlock(const std::string& block) {
  decode::DecodeBlock(block, m_nPage, m_strPageKey, DecodeFields());
  return true;
}

decode::DecodeOutput CMainFrame::DecodeFields() {
  return {m_nGrid, m_strLabel, m_strValue, m_strCaptureValue};
}

bool CMainFrame::LoadPageFile() {
  return decode::LoadPageFile(decode::kPageFileName, m_strPageKey, platform_.messages);
}
