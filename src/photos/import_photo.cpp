// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "photos/import_photo.hpp"

#include <cctype>
#include <filesystem>

#include "photos/load_image.hpp"
#include "photos/utf8_path.hpp"
#include "platform/dos_names.hpp"

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(Utf8Path(path), ec).type() != fs::file_type::not_found && !ec;
}

// Something other than a regular file under that name (a device, a FIFO, a folder, a link):
// replacing it could reach beyond the picture folder or destroy what was not a picture.
bool OtherThanRegularFile(const std::string& path) {
  std::error_code ec;
  fs::file_type type = fs::symlink_status(Utf8Path(path), ec).type();
  return !ec && type != fs::file_type::not_found && type != fs::file_type::regular;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A picture in the output's folder that the game would take for the same one: the same name in
// another case (the game folds case, and would list it once), or the same name in the other
// format (the game would list both and open only one). Empty when there is none; otherwise the
// entry and why.
std::string SameNameInFolder(const std::string& output, ConvertFormat format) {
  fs::path target = Utf8Path(output);
  std::string exact = Utf8Name(target.filename());
  std::string same = Upper(exact);
  std::string twin =
      Upper(Utf8Name(target.stem()) + (format == ConvertFormat::Pcx ? ".scr" : ".pcx"));
  fs::path dir = target.has_parent_path() ? target.parent_path() : ".";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = Utf8Name(it->path().filename());
    std::string shown = target.has_parent_path() ? Utf8Name(dir / Utf8Path(name)) : name;
    if (name != exact && Upper(name) == same)
      return shown + " has the same name in another case; the game would list only one";
    if (Upper(name) == twin)
      return shown + " has the same name; the game would list both and open only one";
  }
  return {};
}

// Why output cannot be written now, or empty. The hints name the tool's option.
std::string NameRefused(const std::string& output, ConvertFormat format, bool force, bool hints) {
  if (OtherThanRegularFile(output))
    return "not a regular file; only a regular file is ever replaced";
  if (!force && Exists(output))
    return std::string("already exists") + (hints ? " (use --force to replace it)" : "");
  if (std::string same = SameNameInFolder(output, format); !force && !same.empty())
    return same + (hints ? " (use --force to write it anyway)" : "");
  return {};
}

// The photo decoded, converted and encoded: empty, or the reason with the file it is about.
std::string MakePicture(const std::string& input, const std::string& output,
                        const ConvertOptions& options, std::vector<uint8_t>& bytes) {
  std::vector<float> linear;
  std::string why = LoadImageForEga(input, options.Fit, linear);
  if (!why.empty()) return input + ": " + why;
  EgaImage ega = ConvertLinearToEga(linear, options);
  bytes = EncodeEgaImage(ega, options.Format);
  if (bytes.empty()) return output + ": the picture could not be encoded";
  return {};
}

std::string ConvertInto(const std::string& input, const std::string& output,
                        const ConvertOptions& options, bool force, bool hints) {
  if (std::string why = NameRefused(output, options.Format, force, hints); !why.empty())
    return output + ": " + why;
  std::vector<uint8_t> bytes;
  if (std::string why = MakePicture(input, output, options, bytes); !why.empty()) return why;
  if (std::string why = WriteFileAtomically(output, bytes, force); !why.empty()) {
    if (!hints && why.rfind("already exists", 0) == 0) why = "already exists";
    return output + ": " + why;
  }
  return {};
}

}  // namespace

std::string ConvertPhotoFile(const std::string& input, const std::string& output,
                             const ConvertOptions& options, bool force) {
  return ConvertInto(input, output, options, force, true);
}

std::string ConvertPhotoToBytes(const std::string& photo, std::string& name,
                                std::vector<uint8_t>& bytes) {
  const ConvertOptions options;
  name = DefaultOutputName(photo, options.Format);
  return MakePicture(photo, name, options, bytes);
}

PhotoImport ImportPhoto(const std::string& photo, const std::string& folder, bool freeName) {
  const ConvertOptions options;
  std::string name = DefaultOutputName(photo, options.Format);
  auto inFolder = [&](const std::string& n) { return Utf8Name(Utf8Path(folder) / Utf8Path(n)); };
  PhotoImport result;
  if (!freeName) {
    result.Error = ConvertInto(photo, inFolder(name), options, false, false);
    if (result.Error.empty()) result.Name = name;
    return result;
  }
  std::vector<uint8_t> bytes;
  result.Error = MakePicture(photo, inFolder(name), options, bytes);
  if (!result.Error.empty()) return result;
  for (int n = 1; n <= 99; ++n) {
    std::string candidate = NumberedDosName(name, n);
    std::string path = inFolder(candidate);
    if (!NameRefused(path, options.Format, false, false).empty()) continue;
    std::string why = WriteFileAtomically(path, bytes, false);
    if (why.rfind("already exists", 0) == 0) continue;  // taken meanwhile
    if (!why.empty()) {
      result.Error = path + ": " + why;
      return result;
    }
    result.Name = candidate;
    return result;
  }
  result.Error = inFolder(name) + ": no free name (it and its numbered names up to 99 are taken)";
  return result;
}
