// libjpeg ends the process on an error unless told otherwise: its error manager here jumps
// back to ReadScanlines's setjmp instead, and keeps quiet about warnings, which it would print.
// As in the PNG reader, what the reading changes lives in a JpegRead that ReadJpeg owns.
#include <setjmp.h>
#include <stdio.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "picture/readers.h"

namespace picture {

namespace {

// A progressive JPEG keeps every coefficient of the picture until its last scan: two bytes a
// sample, 600 MB for 100 megapixels without chroma subsampling. No more than this, so that a
// hostile header cannot take the machine's memory.
constexpr long kMostMemory = 640L << 20;

struct JpegRead {
  jpeg_error_mgr manager;  // first, so that the library's pointer to it is one to this
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
  int code = 0;            // the library's message number
  bool too_large = false;  // refused from the header
  Taken* taken = nullptr;
  std::vector<uint8_t> row;
};

[[noreturn]] void Fail(j_common_ptr info) {
  JpegRead* read = reinterpret_cast<JpegRead*>(info->err);
  read->code = read->manager.msg_code;
  read->manager.format_message(info, read->message);
  longjmp(read->jump, 1);
}

void OnErrorExit(j_common_ptr info) { Fail(info); }

// Level -1 is a warning about the data. The stdio source's "premature end" comes when the
// file runs out, and the library would go on with grey in place of the missing picture: a
// truncated picture, refused. Other damage it works round, and the colours stay the picture's.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) Fail(info);
}

void OnOutput(j_common_ptr) {}

// An Adobe CMYK picture stores its inks inverted, as most that are CMYK at all are.
Rgb8 FromInks(const uint8_t* inks, bool inverted) {
  auto channel = [&](int ink) {
    int c = inverted ? inks[ink] : 255 - inks[ink];
    int k = inverted ? inks[3] : 255 - inks[3];
    return static_cast<uint8_t>((c * k + 127) / 255);
  };
  return Rgb8{channel(0), channel(1), channel(2)};
}

bool ReadScanlines(jpeg_decompress_struct* info, JpegRead* read, FILE* file) {
  if (setjmp(read->jump) != 0) return false;
  jpeg_create_decompress(info);
  info->mem->max_memory_to_use = kMostMemory;
  jpeg_stdio_src(info, file);
  jpeg_read_header(info, TRUE);
  Taken* taken = read->taken;
  taken->width = static_cast<int>(info->image_width);
  taken->height = static_cast<int>(info->image_height);
  if (!SizeProblem("JPEG", info->image_width, info->image_height).empty()) {
    read->too_large = true;
    return false;
  }
  // Decoded at 1/2, 1/4 or 1/8 of its size where the shorter side keeps a sample's worth:
  // the scaled inverse DCT skips most of the work, so a 24-megapixel photo costs little more
  // than reading its file.
  unsigned shorter =
      info->image_width < info->image_height ? info->image_width : info->image_height;
  unsigned denominator = 8;
  while (denominator > 1 && shorter / denominator < static_cast<unsigned>(kSampleSide)) {
    denominator /= 2;
  }
  info->scale_num = 1;
  info->scale_denom = denominator;
  info->dct_method = JDCT_IFAST;
  info->do_fancy_upsampling = FALSE;
  bool inks = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = inks ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(info);
  int components = info->output_components;
  read->row.resize(static_cast<size_t>(info->output_width) * components);
  uint64_t width = info->output_width, height = info->output_height;
  Spread columns(width, width < kSampleSide ? width : kSampleSide);
  Spread rows(height, height < kSampleSide ? height : kSampleSide);
  uint64_t next = 0;
  while (info->output_scanline < info->output_height) {
    uint64_t y = info->output_scanline;
    JSAMPROW row = read->row.data();
    jpeg_read_scanlines(info, &row, 1);
    if (next < rows.count() && rows.At(next) == y) {
      ++next;
      if (!inks) {
        taken->TakeRow(read->row.data(), 3, columns);
        continue;
      }
      for (uint64_t i = 0; i < columns.count(); ++i) {
        taken->opaque.push_back(
            FromInks(read->row.data() + columns.At(i) * 4, info->saw_Adobe_marker));
      }
    }
  }
  // To the end of the picture, so that one cut after its last row is still found truncated.
  jpeg_finish_decompress(info);
  return true;
}

}  // namespace

bool ReadJpeg(FILE* file, Taken* taken, std::string* problem) {
  jpeg_decompress_struct info;
  JpegRead read;
  read.taken = taken;
  info.err = jpeg_std_error(&read.manager);
  read.manager.error_exit = OnErrorExit;
  read.manager.emit_message = OnMessage;
  read.manager.output_message = OnOutput;
  bool done = ReadScanlines(&info, &read, file);
  jpeg_destroy_decompress(&info);
  if (done) return true;
  if (read.too_large) {
    *problem = SizeProblem("JPEG", static_cast<uint32_t>(taken->width),
                           static_cast<uint32_t>(taken->height));
  } else if (read.code == JWRN_JPEG_EOF) {
    *problem = "ends early: the JPEG picture is truncated";
  } else if (read.code == JERR_NO_BACKING_STORE || read.code == JERR_OUT_OF_MEMORY) {
    *problem = "needs more memory than the " + std::to_string(kMostMemory >> 20) +
               " MB that a picture may take";
  } else if (read.code == JERR_EMPTY_IMAGE) {
    *problem = "is a JPEG picture of no pixels, which has no colours to take";
  } else {
    *problem = std::string("is not a readable JPEG picture: ") + read.message;
  }
  return false;
}

}  // namespace picture
