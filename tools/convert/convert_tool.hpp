// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The mirako-convert command, callable in process.
#pragma once
#include <ostream>
#include <string>
#include <vector>

// args excludes the program name. The line naming the file written and --help's text go to
// out, errors to err as one line; returns the exit status (0 done, 1 failed, 2 bad command
// line). The two-stream form sends both to err.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunConvert(const std::vector<std::string>& args, std::ostream& err);
