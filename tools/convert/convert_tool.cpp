// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "convert_tool.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "convert_image.hpp"
#include "load_image.hpp"

namespace {

const char kUsage[] =
    "usage: mirako-convert INPUT [-o OUTPUT] [--format pcx|scr] [--fit|--fill] [--dither "
    "fs|ordered|none] "
    "[--force]";

const char kHelp[] =
    "Turns a photo (PNG, JPEG, BMP, GIF, WebP or TIFF) into a 640 x 350, 16-colour picture\n"
    "for mirako.\n"
    "  -o, --output OUTPUT  the file to write; without it the input's name, upper-cased and\n"
    "                       cut to 8 characters, with .PCX or .SCR, in the current folder\n"
    "  --format pcx|scr     pcx (the default): the standard 16 EGA colours; scr: the 16 of\n"
    "                       the 64 EGA colours that suit this picture (also chosen by an\n"
    "                       OUTPUT ending in .scr)\n"
    "  --fill               fill the screen, cutting off what does not fit (the default)\n"
    "  --fit                show the whole photo, with black bars where it does not fill it\n"
    "  --dither fs|ordered|none\n"
    "                       error diffusion (the default), an ordered 8 x 8 pattern, or the\n"
    "                       nearest colour alone\n"
    "  -f, --force          replace OUTPUT if it is a regular file, and write it even when a\n"
    "                       picture of the same name in the other format is in its folder\n"
    "  -h, --help           this text\n";

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Something other than a regular file under that name (a device, a FIFO, a folder, a link):
// replacing it could reach beyond the picture folder or destroy what was not a picture.
bool OtherThanRegularFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

const char kNotRegular[] = "not a regular file; only a regular file is ever replaced";

// The picture of the same name in the other format in the output's folder, if there is one:
// the game would list both names and open only one of them.
std::string OtherFormatTwin(const std::string& output, ConvertFormat format) {
  std::filesystem::path target(output);
  std::string wanted = target.stem().string() + (format == ConvertFormat::Pcx ? ".scr" : ".pcx");
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == wanted) return target.has_parent_path() ? (dir / name).string() : name;
  }
  return {};
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                                bool force) {
  if (!force && Exists(path)) return "already exists (use --force to replace it)";
  std::filesystem::path target(path);
  std::filesystem::path dir =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return std::string("cannot write: ") + std::strerror(errno);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string why = std::strerror(n < 0 ? errno : ENOSPC);
      close(fd);
      unlink(name.data());
      return "cannot write: " + why;
    }
    done += static_cast<size_t>(n);
  }
  fchmod(fd, 0644);
  if (close(fd) != 0) {
    std::string why = std::strerror(errno);
    unlink(name.data());
    return "cannot write: " + why;
  }
  if (force) {
    // Looked at again just before the rename, which would put the file in place of anything.
    if (OtherThanRegularFile(path)) {
      unlink(name.data());
      return kNotRegular;
    }
    if (rename(name.data(), path.c_str()) != 0) {
      std::string why = std::strerror(errno);
      unlink(name.data());
      return "cannot write: " + why;
    }
    return {};
  }
  // A hard link fails if the name appeared meanwhile; file systems without links get a rename
  // after one more look.
  if (link(name.data(), path.c_str()) == 0) {
    unlink(name.data());
    return {};
  }
  int linkError = errno;
  if (linkError == EEXIST || Exists(path)) {
    unlink(name.data());
    return "already exists (use --force to replace it)";
  }
  if (rename(name.data(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    unlink(name.data());
    return "cannot write: " + why;
  }
  return {};
}

int RunConvert(const std::vector<std::string>& args, std::ostream& err) {
  return RunConvert(args, err, err);
}

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string input, output;
  ConvertOptions options;
  bool formatGiven = false, force = false;
  auto bad = [&](const std::string& why) {
    err << "mirako-convert: " << why << "\n" << kUsage << "\n";
    return 2;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "-o" || a == "--output") {
      if (!value(output) || output.empty()) return bad("-o needs a file name");
    } else if (a == "--format") {
      std::string f;
      if (!value(f)) return bad("--format needs pcx or scr");
      f = Lower(f);
      if (f == "pcx")
        options.Format = ConvertFormat::Pcx;
      else if (f == "scr")
        options.Format = ConvertFormat::Scr;
      else
        return bad("unknown format '" + f + "' (pcx or scr)");
      formatGiven = true;
    } else if (a == "--fit") {
      options.Fit = ConvertFitMode::Fit;
    } else if (a == "--fill") {
      options.Fit = ConvertFitMode::Fill;
    } else if (a == "--dither") {
      std::string d;
      if (!value(d)) return bad("--dither needs fs, ordered or none");
      if (d == "fs")
        options.Dither = ConvertDither::Diffusion;
      else if (d == "ordered")
        options.Dither = ConvertDither::Ordered;
      else if (d == "none")
        options.Dither = ConvertDither::None;
      else
        return bad("unknown dither '" + d + "' (fs, ordered or none)");
    } else if (a == "--force" || a == "-f") {
      force = true;
    } else if (a == "-h" || a == "--help") {
      out << kUsage << "\n" << kHelp;
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      return bad("unknown option '" + a + "'");
    } else if (input.empty()) {
      input = a;
    } else {
      return bad("one input at a time");
    }
  }
  if (input.empty()) return bad("no input file");

  // An output name ending in .scr or .pcx chooses the format when --format does not.
  if (!output.empty() && !formatGiven) {
    std::string ext = Lower(std::filesystem::path(output).extension().string());
    if (ext == ".scr") options.Format = ConvertFormat::Scr;
  }
  if (output.empty()) output = DefaultOutputName(input, options.Format);
  if (OtherThanRegularFile(output)) {
    err << "mirako-convert: " << output << ": " << kNotRegular << "\n";
    return 1;
  }
  if (!force && Exists(output)) {
    err << "mirako-convert: " << output << ": already exists (use --force to replace it)\n";
    return 1;
  }
  if (std::string twin = OtherFormatTwin(output, options.Format); !force && !twin.empty()) {
    err << "mirako-convert: " << output << ": " << twin
        << " has the same name; the game would list both and open only one (use --force to "
           "write it anyway)\n";
    return 1;
  }

  std::vector<float> linear;
  std::string why = LoadImageForEga(input, options.Fit, linear);
  if (!why.empty()) {
    err << "mirako-convert: " << input << ": " << why << "\n";
    return 1;
  }
  EgaImage ega = ConvertLinearToEga(linear, options);
  std::vector<uint8_t> bytes = EncodeEgaImage(ega, options.Format);
  if (bytes.empty()) {
    err << "mirako-convert: " << output << ": the picture could not be encoded\n";
    return 1;
  }
  why = WriteFileAtomically(output, bytes, force);
  if (!why.empty()) {
    err << "mirako-convert: " << output << ": " << why << "\n";
    return 1;
  }
  out << "mirako-convert: wrote " << output
      << (options.Format == ConvertFormat::Pcx ? " (PCX, the standard 16 colours)\n"
                                               : " (SCR, 16 colours chosen for the picture)\n");
  std::string ext = std::filesystem::path(output).extension().string();
  if (ext != ".PCX" && ext != ".SCR")
    err << "mirako-convert: note: the game lists only names ending in .PCX or .SCR\n";
  return 0;
}
