// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Text checks on snaps: whether a snap shows a string in the default 8 x 8 font at a place.
#pragma once
#include <cstdint>
#include <string_view>

#include "hosts/script/script_host.hpp"

// Renders the text (code page 437) in fg on a bar of bg as the kernel draws it and compares the
// 8-pixel-high strip with the snap. Enters the graphics mode afresh, so call it after a run.
bool SnapShowsText(const ScriptSnap& snap, int x, int y, std::string_view text, uint8_t fg,
                   uint8_t bg);
