// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// JPEG through libjpeg, row by row, at a reduced scale where the picture is far larger than the
// screen. The file is read through a buffer of our own, never mapped: a file cut short while it
// is read (a copy still running, a stick pulled out) only ends the data early.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "photos/decode.hpp"
#include "photos/load_image.hpp"

namespace {

// libjpeg holds the whole coefficient set of a progressive JPEG; more than this is refused.
constexpr long kJpegMemoryLimit = 400L << 20;

struct JpegState {
  jpeg_error_mgr Mgr;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  bool CutShort = false;
  bool TooManyScans = false;
  int Orientation = 0;  // 0 until an EXIF block has been read
  // Here rather than in the marker reader, which a longjmp may leave.
  std::vector<uint8_t> Segment;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegState*>(cinfo->err);
  cinfo->err->format_message(cinfo, e->Message);
  std::longjmp(e->Jump, 1);
}

// Warnings pass, except those that mean the data ran out: the rest of the picture would be grey.
void JpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
    reinterpret_cast<JpegState*>(cinfo->err)->CutShort = true;
    JpegFail(cinfo);
  }
}

// Every scan of a progressive file is a pass over all its coefficients: a file of many scans takes
// time in proportion, and libjpeg sets no limit of its own.
void JpegProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > JpegMaxScans) {
    auto* e = reinterpret_cast<JpegState*>(cinfo->err);
    e->TooManyScans = true;
    std::snprintf(e->Message, sizeof e->Message, "more than %d scans", JpegMaxScans);
    std::longjmp(e->Jump, 1);
  }
}

// The source: a large buffer, so libjpeg's fast entropy decoder (which wants the next few
// kilobytes at hand) runs almost everywhere.
constexpr size_t kReadBuffer = 1u << 20;
struct JpegSource {
  jpeg_source_mgr Pub;
  FILE* File;
  std::vector<JOCTET> Buffer;
};

void SourceInit(j_decompress_ptr) {}
void SourceTerm(j_decompress_ptr) {}

boolean SourceFill(j_decompress_ptr cinfo) {
  auto* s = reinterpret_cast<JpegSource*>(cinfo->src);
  size_t n = std::fread(s->Buffer.data(), 1, s->Buffer.size(), s->File);
  if (n == 0) {
    // As libjpeg's own sources do: a warning (which ends the decoding here) and an end marker.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    s->Buffer[0] = 0xFF;
    s->Buffer[1] = JPEG_EOI;
    n = 2;
  }
  s->Pub.next_input_byte = s->Buffer.data();
  s->Pub.bytes_in_buffer = n;
  return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    SourceFill(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

int NextByte(j_decompress_ptr cinfo) {
  if (cinfo->src->bytes_in_buffer == 0) SourceFill(cinfo);
  --cinfo->src->bytes_in_buffer;
  return *cinfo->src->next_input_byte++;
}

// APP1 segments: the first EXIF block gives the orientation. Read here, a segment at a time, so
// no number of segments adds to memory.
boolean ReadApp1(j_decompress_ptr cinfo) {
  long length = NextByte(cinfo) << 8;
  length += NextByte(cinfo);
  length -= 2;
  auto* state = reinterpret_cast<JpegState*>(cinfo->err);
  if (length > 6 && state->Orientation == 0) {
    std::vector<uint8_t>& data = state->Segment;
    data.resize(static_cast<size_t>(length));
    for (uint8_t& b : data) b = static_cast<uint8_t>(NextByte(cinfo));
    if (std::memcmp(data.data(), "Exif\0\0", 6) == 0)
      state->Orientation = ExifOrientation(data.data() + 6, data.size() - 6);
    return TRUE;
  }
  SourceSkip(cinfo, length);
  return TRUE;
}

}  // namespace

std::string DecodeJpeg(FILE* f, RowTarget& target) {
  jpeg_decompress_struct cinfo;
  JpegState state;
  cinfo.err = jpeg_std_error(&state.Mgr);
  state.Mgr.error_exit = JpegFail;
  state.Mgr.emit_message = JpegMessage;
  state.Message[0] = '\0';
  JpegSource source;
  source.File = f;
  source.Buffer.resize(kReadBuffer);
  jpeg_progress_mgr progress;
  progress.progress_monitor = JpegProgress;
  if (setjmp(state.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (state.CutShort) return std::string(kCutShort) + " (" + state.Message + ")";
    if (state.TooManyScans)
      return "the JPEG has more than " + std::to_string(JpegMaxScans) +
             " scans (a progressive file would take too long to decode); refused";
    if (state.Mgr.msg_code == JERR_NO_BACKING_STORE)
      return "the JPEG would need more than " + std::to_string(kJpegMemoryLimit >> 20) +
             " MB to decode (a progressive file this large); refused";
    return std::string("cannot decode the JPEG: ") + state.Message;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
  cinfo.progress = &progress;
  source.Pub.init_source = SourceInit;
  source.Pub.fill_input_buffer = SourceFill;
  source.Pub.skip_input_data = SourceSkip;
  source.Pub.resync_to_restart = jpeg_resync_to_restart;
  source.Pub.term_source = SourceTerm;
  source.Pub.bytes_in_buffer = 0;
  source.Pub.next_input_byte = nullptr;
  cinfo.src = &source.Pub;
  jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, ReadApp1);
  // The frame header is found wherever it lies: libjpeg reads marker by marker up to it, and
  // its numbers are the ones checked.
  jpeg_read_header(&cinfo, TRUE);
  if (std::string why = CheckSize(cinfo.image_width, cinfo.image_height); !why.empty()) {
    jpeg_destroy_decompress(&cinfo);
    return why;
  }
  target.SetOrientation(state.Orientation == 0 ? 1 : state.Orientation);
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  bool inverted = cmyk && cinfo.saw_Adobe_marker;  // Adobe's CMYK files store 255 - value
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  cinfo.scale_num =
      static_cast<unsigned>(target.ScaleEighths(cinfo.image_width, cinfo.image_height));
  cinfo.scale_denom = 8;
  jpeg_start_decompress(&cinfo);
  int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
  target.Start(width, height);
  if (PhotoReadHook != nullptr) PhotoReadHook();
  int rows = std::max(1, cinfo.rec_outbuf_height);
  JSAMPARRAY buffer = (*cinfo.mem->alloc_sarray)(
      reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
      static_cast<JDIMENSION>(width * cinfo.output_components), static_cast<JDIMENSION>(rows));
  JSAMPARRAY rgbRow = (*cinfo.mem->alloc_sarray)(
      reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, static_cast<JDIMENSION>(width * 3), 1);
  int first = target.FirstRow(), last = target.LastRow();
  // Rows the picture does not show are skipped (entropy-decoded only, so damage still shows).
  if (first > 0) jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(first));
  while (cinfo.output_scanline < cinfo.output_height &&
         static_cast<int>(cinfo.output_scanline) <= last) {
    int y0 = static_cast<int>(cinfo.output_scanline);
    int got = static_cast<int>(jpeg_read_scanlines(&cinfo, buffer, static_cast<JDIMENSION>(rows)));
    for (int i = 0; i < got; ++i) {
      const uint8_t* row = buffer[i];
      if (cmyk) {
        uint8_t* out = rgbRow[0];
        for (int x = 0; x < width; ++x) {
          const uint8_t* p = row + x * 4;
          uint32_t k = inverted ? p[3] : 255u - p[3];
          for (int c = 0; c < 3; ++c) {
            uint32_t v = inverted ? p[c] : 255u - p[c];
            out[x * 3 + c] = static_cast<uint8_t>((v * k + 127) / 255);
          }
        }
        row = out;
      }
      target.Row(y0 + i, row);
    }
  }
  if (cinfo.output_scanline < cinfo.output_height)
    jpeg_skip_scanlines(&cinfo, cinfo.output_height - cinfo.output_scanline);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return {};
}
