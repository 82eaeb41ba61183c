// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The mirako-convert command, callable in process.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// args excludes the program name. The line naming the file written and --help's text go to
// out, errors to err as one line; returns the exit status (0 done, 1 failed, 2 bad command
// line). The two-stream form sends both to err.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunConvert(const std::vector<std::string>& args, std::ostream& err);

// Writes data to path through a temporary file in the same folder, so path is either the whole
// new file or untouched. Without force an existing path is left alone; with it only a regular
// file is replaced. Empty on success.
std::string WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                                bool force);
