// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// What the platform layer needs from the operating system: the entries and files of the current
// directory, and the local time of day. One implementation per system (files_posix.cpp and
// clock_posix.cpp, files_windows.cpp and clock_windows.cpp); everything above them is shared.
//
// Names are UTF-8 (on POSIX the host's bytes as they are) and always name an entry of the current
// directory: callers pass plain names only, never a path. Nothing here knows DOS names.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What an entry is. A system without symbolic links, FIFOs or devices never reports them.
enum class OsKind : uint8_t { Missing, Regular, Directory, Link, Other };

struct OsInfo {
  OsKind Kind = OsKind::Missing;
  uint64_t Size = 0;  // regular files
  bool ReadOnly = false;
  // Which file this is (device and inode, volume and file index), to tell whether the file
  // opened is the entry that was checked; both 0 where the system cannot tell.
  uint64_t Volume = 0, Index = 0;
};

// The names in the current directory, "." and ".." left out, in the order the system keeps.
// False when the directory cannot be read.
bool OsListDirectory(std::vector<std::string>& names);
// The entry itself (a link is reported as Link), or with followLink what a link leads to.
OsInfo OsStat(const std::string& name, bool followLink);

using OsHandle = intptr_t;
constexpr OsHandle OsNoHandle = -1;

// Opens for reading without blocking (a FIFO or device never waits here) and without following a
// link unless followLink. Kind and identity of the opened file are the caller's to check.
OsHandle OsOpenRead(const std::string& name, bool followLink);
OsInfo OsHandleInfo(OsHandle handle);
// Reads until count bytes or the end of the file: the count read, or -1 for a failed read.
int64_t OsRead(OsHandle handle, void* buffer, size_t count);
// Writes up to count bytes: the count written (at least 1), or -1 for a failed write.
int64_t OsWrite(OsHandle handle, const void* buffer, size_t count);
bool OsFlush(OsHandle handle);  // to disk
bool OsClose(OsHandle handle);  // false: buffered data may not have reached the file

// Creates a new file for writing; fails when the name exists in any form, links included, so it
// never writes through a link.
OsHandle OsCreateNew(const std::string& name);
// Renames from over to, replacing a file or link there.
bool OsReplace(const std::string& from, const std::string& to);
// Gives the file from the name to only while nothing has that name: of two programs claiming one
// name at once, one gets it and the other is told it exists. from is gone only when Claimed.
enum class OsClaim : uint8_t { Claimed, Exists, Failed };
OsClaim OsClaimName(const std::string& from, const std::string& to);
// This process's number, unique among the processes running now.
uint32_t OsProcessId();
// Removes an entry that is not a directory (a file, link, FIFO or device node; never a link's
// target), or with directory an empty directory.
bool OsRemove(const std::string& name, bool directory);
// Makes the renames in the current directory durable, where the system needs that asked for.
void OsSyncDirectory();

// Milliseconds since local midnight.
uint32_t OsTimeOfDayMs();
