// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The orderly end of the program.
#pragma once
[[noreturn]] void ExitProgram();
