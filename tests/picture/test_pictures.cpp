#include "picture/test_pictures.h"

#include <math.h>
#include <png.h>
#include <stdio.h>
#include <zlib.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

namespace picture_test {

void Image::Set(int x, int y, int r, int g, int b) {
  uint8_t* pixel = &rgb[3 * (static_cast<size_t>(y) * width + x)];
  pixel[0] = static_cast<uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
  pixel[1] = static_cast<uint8_t>(g < 0 ? 0 : g > 255 ? 255 : g);
  pixel[2] = static_cast<uint8_t>(b < 0 ? 0 : b > 255 ? 255 : b);
}

namespace {

Image Blank(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  return image;
}

// HSV with s and v 0..1, h 0..360.
void FromHsv(double h, double s, double v, int* r, int* g, int* b) {
  double c = v * s, x = c * (1 - fabs(fmod(h / 60, 2) - 1)), m = v - c;
  double rgb[3];
  int sector = static_cast<int>(h / 60) % 6;
  const double table[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
  for (int i = 0; i < 3; ++i) rgb[i] = (table[sector][i] + m) * 255;
  *r = static_cast<int>(lround(rgb[0]));
  *g = static_cast<int>(lround(rgb[1]));
  *b = static_cast<int>(lround(rgb[2]));
}

}  // namespace

Image Rainbow(int width, int height) {
  Image image = Blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int r, g, b;
      FromHsv(360.0 * x / width, 0.85, 0.25 + 0.75 * y / height, &r, &g, &b);
      image.Set(x, y, r, g, b);
    }
  }
  return image;
}

Image Gradient(int width, int height, int r, int g, int b) {
  Image image = Blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double f = width > 1 ? static_cast<double>(x) / (width - 1) : 1;
      image.Set(x, y, static_cast<int>(r * f), static_cast<int>(g * f), static_cast<int>(b * f));
    }
  }
  return image;
}

Image Flat(int width, int height, int r, int g, int b) {
  Image image = Blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Set(x, y, r, g, b);
  }
  return image;
}

Image OnlyBlues(int width, int height) {
  Image image = Blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int r, g, b;
      FromHsv(215 + 15.0 * x / width, 0.8 - 0.3 * y / height, 0.2 + 0.8 * x / width, &r, &g, &b);
      image.Set(x, y, r, g, b);
    }
  }
  return image;
}

Image Photo(int width, int height, uint32_t seed) {
  Image image = Blank(width, height);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  struct Blob {
    double x, y, radius, h, s, v;
  };
  std::vector<Blob> blobs;
  for (int i = 0; i < 24; ++i) {
    blobs.push_back(Blob{unit(random) * width, unit(random) * height,
                         (0.05 + 0.12 * unit(random)) * width, 360 * unit(random),
                         0.4 + 0.6 * unit(random), 0.3 + 0.7 * unit(random)});
  }
  std::normal_distribution<double> noise(0, 8);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A sky above, a ground below, then the blobs over them.
      int r, g, b;
      if (y < height / 2) {
        FromHsv(210, 0.5, 0.9 - 0.4 * y / height, &r, &g, &b);
      } else {
        FromHsv(35, 0.5, 0.2 + 0.3 * (height - y) / height, &r, &g, &b);
      }
      for (const Blob& blob : blobs) {
        double dx = x - blob.x, dy = y - blob.y;
        if (dx * dx + dy * dy < blob.radius * blob.radius) {
          FromHsv(blob.h, blob.s, blob.v, &r, &g, &b);
        }
      }
      image.Set(x, y, r + static_cast<int>(noise(random)), g + static_cast<int>(noise(random)),
                b + static_cast<int>(noise(random)));
    }
  }
  return image;
}

namespace {

void AppendToString(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

}  // namespace

std::string PngBytes(const Image& image, const PngOptions& options) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the test's picture");
  }
  png_set_write_fn(png, &out, AppendToString, nullptr);
  int type = options.gray      ? PNG_COLOR_TYPE_GRAY
             : options.alpha   ? PNG_COLOR_TYPE_RGB_ALPHA
             : options.palette ? PNG_COLOR_TYPE_PALETTE
                               : PNG_COLOR_TYPE_RGB;
  int depth = options.sixteen_bits ? 16 : 8;
  png_set_IHDR(png, info, image.width, image.height, depth, type,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::map<uint32_t, int> indices;
  std::vector<png_color> colors;
  if (options.palette) {
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
      uint32_t key = image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2];
      if (indices.emplace(key, static_cast<int>(colors.size())).second) {
        colors.push_back(png_color{image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]});
      }
    }
    if (colors.size() > 256) throw std::runtime_error("too many colours for a palette");
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  }
  png_write_info(png, info);
  int channels = options.gray || options.palette ? 1 : options.alpha ? 4 : 3;
  int bytes = depth / 8;
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * channels * bytes);
  int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* pixel = &image.rgb[3 * (static_cast<size_t>(y) * image.width + x)];
        uint8_t values[4] = {pixel[0], pixel[1], pixel[2],
                             static_cast<uint8_t>(x < image.width / 2 ? 0 : 255)};
        if (options.gray) values[0] = pixel[1];
        if (options.palette) {
          values[0] = static_cast<uint8_t>(indices[pixel[0] << 16 | pixel[1] << 8 | pixel[2]]);
        }
        for (int c = 0; c < channels; ++c) {
          for (int k = 0; k < bytes; ++k) row[(x * channels + c) * bytes + k] = values[c];
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string JpegBytes(const Image& image, int quality, bool gray) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  if (gray) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(&image.rgb[3 * static_cast<size_t>(info.next_scanline) * image.width]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return out;
}

namespace {

void AppendChunk(const char* type, const std::string& data, std::string* out) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::string body = std::string(type, 4) + data;
  *out += be32(static_cast<uint32_t>(data.size())) + body +
          be32(static_cast<uint32_t>(
              crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

std::string PngHeaderOnly(uint32_t width, uint32_t height) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  for (uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>(v >> shift);
  }
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  AppendChunk("IHDR", header, &out);
  AppendChunk("IEND", "", &out);
  return out;
}

std::string JpegClaiming(uint16_t width, uint16_t height) {
  std::string bytes = JpegBytes(Flat(16, 16, 200, 100, 50));
  // The baseline frame header: FF C0, its length, the precision, then height and width.
  size_t frame = bytes.find("\xff\xc0");
  if (frame == std::string::npos) throw std::runtime_error("no frame header");
  bytes[frame + 5] = static_cast<char>(height >> 8);
  bytes[frame + 6] = static_cast<char>(height);
  bytes[frame + 7] = static_cast<char>(width >> 8);
  bytes[frame + 8] = static_cast<char>(width);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace picture_test
