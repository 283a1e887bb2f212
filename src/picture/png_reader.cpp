// libpng reports an error by calling back, and the callback may not return: it jumps back to
// ReadRows's setjmp. So that the jump skips no destructor and leaves no local indeterminate,
// everything the reading changes lives in a PngRead that ReadPng owns, and ReadRows holds no
// object with one.
#include <png.h>
#include <setjmp.h>

#include "picture/readers.h"

namespace picture {

namespace {

// The rows of an interlaced picture sampled take the whole row each pass; no more than this
// for all of them.
constexpr size_t kMostInterlacedBytes = 64 << 20;

struct PngRead {
  FILE* file;
  Taken* taken;
  jmp_buf jump;
  std::string message;  // the library's, or ours
  bool ended = false;   // the file ran out before the picture did
  std::vector<uint8_t> scratch;
  std::vector<std::vector<uint8_t>> rows;  // the rows sampled, for an interlaced picture
};

void OnError(png_structp png, png_const_charp message) {
  PngRead* read = static_cast<PngRead*>(png_get_error_ptr(png));
  read->message = message;
  longjmp(read->jump, 1);
}

// libpng's warnings (a chunk it does not know, a gamma it ignores) change nothing here.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, size_t length) {
  PngRead* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (fread(data, 1, length, read->file) != length) {
    read->ended = feof(read->file) != 0;
    png_error(png, read->ended ? "the file ends early" : "the file cannot be read");
  }
}

// Every row passes through, for the library to check and inflate; the sampled ones are kept.
// Returns false where the library gave up.
bool ReadRows(png_structp png, png_infop info, PngRead* read) {
  if (setjmp(read->jump) != 0) return false;
  png_set_read_fn(png, read, OnRead);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  read->taken->width = static_cast<int>(width);
  read->taken->height = static_cast<int>(height);
  int color_type = png_get_color_type(png, info);
  // Every kind of PNG as 8-bit RGB or RGBA.
  png_set_strip_16(png);
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  int channels = png_get_channels(png, info);
  size_t row_bytes = png_get_rowbytes(png, info);
  if (channels != 3 && channels != 4) png_error(png, "an unexpected number of channels");
  Spread columns(width, width < kSampleSide ? width : kSampleSide);
  uint64_t sampled = height < kSampleSide ? height : kSampleSide;
  if (passes > 1 && sampled * row_bytes > kMostInterlacedBytes) {
    sampled = kMostInterlacedBytes / row_bytes > 0 ? kMostInterlacedBytes / row_bytes : 1;
  }
  Spread rows(height, sampled);
  read->scratch.resize(row_bytes);
  // An interlaced picture's rows are filled in over its passes: each sampled row keeps its
  // own buffer throughout, the others all share the scratch one.
  if (passes > 1) read->rows.assign(sampled, std::vector<uint8_t>(row_bytes, 0));
  for (int pass = 0; pass < passes; ++pass) {
    uint64_t next = 0;
    for (png_uint_32 y = 0; y < height; ++y) {
      bool kept = next < rows.count() && rows.At(next) == y;
      uint8_t* row = kept && passes > 1 ? read->rows[next].data() : read->scratch.data();
      png_read_row(png, row, nullptr);
      if (kept && passes == 1) read->taken->TakeRow(row, channels, columns);
      if (kept) ++next;
    }
  }
  for (const std::vector<uint8_t>& row : read->rows) {
    read->taken->TakeRow(row.data(), channels, columns);
  }
  // Through to the end, so that a file cut after its last row is still found truncated.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool ReadPng(FILE* file, Taken* taken, std::string* problem) {
  PngRead read;
  read.file = file;
  read.taken = taken;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnError, OnWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *problem = "cannot be read: out of memory";
    return false;
  }
  bool done = ReadRows(png, info, &read);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!done) {
    *problem = read.ended ? "ends early: the PNG picture is truncated"
                          : "is not a readable PNG picture: " + read.message;
  }
  return done;
}

}  // namespace picture
