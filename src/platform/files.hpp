// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// DOS file services on the host file system. The program works in the current directory only:
// a DOS name is matched case-insensitively against its entries, and a name with a path separator,
// a drive or "." / ".." is never opened.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Resolves a DOS name to an entry of the current directory: the entry spelt exactly so, else the
// one entry listed by that name, else the one entry whose host name it is in another case.
// Returns the host name, or empty when there is none, the name is not plain, or several entries
// have it. Resolves against the last read of the directory while that can answer.
std::string ResolveDosName(std::string_view dosName);
bool IsPlainFileName(std::string_view name);

// Byte files, record size 1 (the PCX reader).
struct ByteFile {
  intptr_t Handle = -1;
};
bool ByteFileOpen(ByteFile& file, std::string_view dosName);  // false: cannot open
// Up to count bytes; the count read (short at the end of the file), or -1 for a failed read.
int32_t ByteFileRead(ByteFile& file, void* buffer, uint32_t count);
void ByteFileClose(ByteFile& file);

// DOS handle functions, int 21h 3Dh (read-only), 3Fh, 3Eh (the SCR reader).
bool DosOpen(std::string_view dosName, uint16_t& handle);
bool DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& read);  // false: failed
void DosClose(uint16_t handle);

// Whole small files (the saved puzzle). ReadWholeFile fails for files over maxBytes.
enum class FileStatus { Ok, Missing, Failed, TooLarge };
FileStatus ReadWholeFile(std::string_view dosName, std::string& contents, size_t maxBytes);
// Writes a new file beside the target, flushes it to disk and renames it over the target only
// once complete: a failed or interrupted write leaves the old file as it was.
bool WriteFileAtomic(std::string_view dosName, std::string_view contents);
// Puts a file of a new name into the current directory, whole or not at all: every byte into a
// temporary file of this process, each write's count checked, flushed to disk, and only then
// given the name, exclusively, so it never replaces an entry and of two programs writing one name
// at once only one gets it (Exists for the other). Nothing is left behind unless Written.
enum class NewFile : uint8_t { Written, Exists, Failed };
NewFile WriteNewFile(const std::string& hostName, std::string_view contents);
// WriteNewFile under the first free one of the 8.3 name and its numbered names (NumberedDosName,
// up to 99). A name the caller knows is taken, or that Windows keeps for a device, is passed
// over; one found taken at the claim (another program was quicker) too. Written with the name;
// Failed with the name whose write failed; Exists when no name was free.
struct FreeNameWrite {
  NewFile Result = NewFile::Exists;
  std::string Name;
};
FreeNameWrite WriteUnderFreeName(const std::string& name, std::string_view contents,
                                 const std::function<bool(const std::string&)>& taken);

// Directory search (int 21h 4Eh/4Fh) over the current directory.
constexpr uint8_t faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faVolumeID = 0x08,
                  faDirectory = 0x10, faArchive = 0x20, faAnyFile = 0x3F;
struct SearchRec {
  std::string Name;  // as DOS lists it: upper case, name, dot, extension
  uint8_t Attr = 0;
  uint32_t Size = 0;
  // The search in progress.
  std::string Pattern;
  uint8_t Want = 0;
  size_t Next = 0;
  void* Entries = nullptr;
};
int16_t FindFirst(std::string_view pattern, uint8_t attr, SearchRec& rec);  // 0: found
int16_t FindNext(SearchRec& rec);                                           // 0: found
void FindClose(SearchRec& rec);
std::string FExpand(std::string_view path);
void FSplit(std::string_view path, std::string& dir, std::string& name, std::string& ext);
int16_t GetFAttr(std::string_view path, uint8_t& attr);  // 0: found

// Test seam: makes creates, writes or reads fail as a full or broken disk would.
struct FileFaults {
  bool FailCreate = false;
  long FailWriteAfterBytes = -1;  // >= 0: a write fails once this many bytes were written
  bool FailRename = false;
  bool FailRead = false;
};
extern FileFaults FileFault;
void FilesReset();
size_t FolderReads();  // how often the directory was read, for tests of when it is
void ForgetFolder();   // the next name resolved reads the directory again
