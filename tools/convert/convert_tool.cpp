// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "convert_tool.hpp"

#include <filesystem>

#include "menus/picturemenu.hpp"
#include "photos/convert_image.hpp"
#include "photos/import_photo.hpp"
#include "photos/utf8_path.hpp"
#include "platform/shown_name.hpp"

namespace {

// Parses the converter's command line, has ConvertPhotoFile do the work, and reports the result as
// text and an exit status. Arguments are read left to right into an input name, an output name and
// a ConvertOptions; the format is settled next, because a default output name depends on it. After
// a successful write, the output's extension and folder are checked, and a picture the game would
// not list earns a note on err while the status stays 0.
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
    "                       picture of the same name in another case or in the other\n"
    "                       format is in its folder\n"
    "  -h, --help           this text\n"
    "  --version            the version\n";

// The game lists the pictures of the folder it runs in: the written file's folder is looked at
// the game's way, from inside it.
bool MenuListsOutput(const std::string& output) {
  // Filesystem calls report through ec instead of throwing. The working directory belongs to the
  // whole process, so it is saved here and put back before the result is returned.
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  std::filesystem::path folder = Utf8Path(output).parent_path();
  // The comma expression changes folder first and then tests ec. If the check cannot be made the
  // answer is true, so no note is printed about something unknown.
  if (ec || (!folder.empty() && (std::filesystem::current_path(folder, ec), ec))) return true;
  // Only the file name is passed, since the working directory is already the output's folder.
  bool listed = PictureMenuLists(Utf8Name(Utf8Path(output).filename()));
  if (!folder.empty()) std::filesystem::current_path(here, ec);
  return listed;
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters stay as they are:
// "É.SCR" becomes "É.scr".
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::ostream& err) {
  return RunConvert(args, err, err);
}

// A repeated option overrides the earlier one, so "--fit --fill" fills; a second input name is an
// error instead.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string input, output;
  ConvertOptions options;
  bool formatGiven = false, force = false;
  // Returns the status 2 so that a parsing branch can report and leave in one statement.
  auto bad = [&](const std::string& why) {
    err << "mirako-convert: " << ShownName(why) << "\n" << kUsage << "\n";
    return 2;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so the loop's own ++i then steps past it. The next argument is taken
    // whatever it looks like: "-o --fit" names the output "--fit".
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "-o" || a == "--output") {
      // An empty name is refused because an empty output later means that none was given.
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
      // Records an explicit choice, which options.Format alone cannot show: "--format pcx -o
      // A.SCR" keeps Pcx.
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
      // Leaves at once, so no input is needed and later arguments go unchecked.
      out << kUsage << "\n" << kHelp;
      return 0;
    } else if (a == "--version") {
      out << "mirako-convert " << MIRAKO_VERSION << "\n";
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short to reach this branch and counts as a file name.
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
    // Lowering the extension lets "A.SCR" and "a.scr" both select Scr; other endings leave the
    // format unchanged.
    std::string ext = Lower(Utf8Name(Utf8Path(output).extension()));
    if (ext == ".scr") options.Format = ConvertFormat::Scr;
  }
  if (output.empty()) output = DefaultOutputName(input, options.Format);
  // An empty string means success; otherwise it holds the reason, and status 1 sets a failed
  // conversion apart from a bad command line.
  if (std::string why = ConvertPhotoFile(input, output, options, force); !why.empty()) {
    err << "mirako-convert: " << ShownName(why) << "\n";
    return 1;
  }
  out << "mirako-convert: wrote " << ShownName(output)
      << (options.Format == ConvertFormat::Pcx ? " (PCX, the standard 16 colours)\n"
                                               : " (SCR, 16 colours chosen for the picture)\n");
  // Read again because output may have been filled in by DefaultOutputName since the earlier
  // check.
  std::string ext = Lower(Utf8Name(Utf8Path(output).extension()));
  if (ext != ".pcx" && ext != ".scr") {
    err << "mirako-convert: note: the game lists only names ending in .pcx or .scr (in any "
           "case)\n";
  } else if (!MenuListsOutput(output)) {
    err << "mirako-convert: note: the picture menu lists only the first " << MaxPictures
        << " pictures by name, and not this one\n";
  }
  return 0;
}
