// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "platform/program.hpp"

void Halt(int code) { throw ProgramHalt{code}; }
