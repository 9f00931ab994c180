// What the items of the Settings sub-menus do to the record and when they are marked.
#pragma once

#include <cstdint>

#include "app/main_frame.h"
#include "resources.h"

// The command of the item that stands for `value`.
void SelectSetting(CMainFrame& frame, res::Setting setting, std::int32_t value);
// Whether that item carries a check mark: the record holds its value.
bool SettingMarked(const CMainFrame& frame, res::Setting setting, std::int32_t value);
