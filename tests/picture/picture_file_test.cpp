// Pictures read back as the samples of their colours: each kind of PNG and JPEG that the
// writers make, and the files a reader must refuse before it allocates for them.
#include "picture/picture_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "picture/test_pictures.h"

namespace {

using picture_test::Image;

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/picture_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Put(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    picture_test::WriteFile(path, bytes);
    return path;
  }
  std::string folder_;
};

TEST(PictureKind, IsToldByTheFirstBytes) {
  struct Case {
    std::string bytes;
    picture::Kind kind;
  };
  const Case kCases[] = {
      {"\x89PNG\r\n\x1a\n", picture::Kind::kPng},
      {"\x89PNG\r\n\x1a", picture::Kind::kNone},    // one byte short
      {"\x89PNG\n\x1a\n\n", picture::Kind::kNone},  // its line ends turned into text's
      {"\xff\xd8\xff\xe0", picture::Kind::kJpeg},
      {"\xff\xd8\x00", picture::Kind::kNone},
      {"color0 #000000\n", picture::Kind::kNone},
      {"", picture::Kind::kNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(picture::KindOf(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
              c.kind);
  }
}

bool Near(platform::Rgb8 color, int r, int g, int b, int within) {
  return abs(color.red - r) <= within && abs(color.green - g) <= within &&
         abs(color.blue - b) <= within;
}

// A flat colour comes through each kind the writers make as that colour, in every sample;
// transparent pixels are left out while there are others.
TEST_F(Pictures, EachKindReadsAsItsColours) {
  const Image flat = picture_test::Flat(300, 200, 200, 120, 40);
  Image half = flat;  // its left half transparent in the RGBA form, and black
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width / 2; ++x) half.Set(x, y, 0, 0, 0);
  }
  picture_test::PngOptions interlaced, sixteen, indexed, gray, alpha;
  interlaced.interlaced = true;
  sixteen.sixteen_bits = true;
  indexed.palette = true;
  gray.gray = true;
  alpha.alpha = true;
  struct Case {
    const char* what;
    std::string bytes;
    int r, g, b, within;
  };
  const Case kCases[] = {
      {"PNG", picture_test::PngBytes(flat), 200, 120, 40, 0},
      {"interlaced PNG", picture_test::PngBytes(flat, interlaced), 200, 120, 40, 0},
      {"16-bit PNG", picture_test::PngBytes(flat, sixteen), 200, 120, 40, 0},
      {"indexed PNG", picture_test::PngBytes(flat, indexed), 200, 120, 40, 0},
      {"grey PNG", picture_test::PngBytes(flat, gray), 120, 120, 120, 0},
      {"RGBA PNG", picture_test::PngBytes(half, alpha), 200, 120, 40, 0},
      {"JPEG", picture_test::JpegBytes(flat), 200, 120, 40, 4},
      // libjpeg's grey is the luma of the colour: .299 R + .587 G + .114 B.
      {"grey JPEG", picture_test::JpegBytes(flat, 90, true), 135, 135, 135, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    picture::Sample sample;
    std::string problem;
    ASSERT_TRUE(picture::ReadPicture(Put("it", c.bytes).c_str(), &sample, &problem)) << problem;
    EXPECT_EQ(sample.width, 300);
    EXPECT_EQ(sample.height, 200);
    ASSERT_FALSE(sample.pixels.empty());
    EXPECT_LE(sample.pixels.size(), 256u * 200u);
    for (const platform::Rgb8& pixel : sample.pixels) {
      ASSERT_TRUE(Near(pixel, c.r, c.g, c.b, c.within))
          << int{pixel.red} << "," << int{pixel.green} << "," << int{pixel.blue};
    }
  }
}

// The samples are spread over the whole picture in its order: across a gradient each row of
// them rises from black to the colour, in a large JPEG decoded at an eighth and in an
// interlaced PNG whose rows are filled in over seven passes alike.
TEST_F(Pictures, SamplesSpreadAcrossThePicture) {
  picture_test::PngOptions interlaced;
  interlaced.interlaced = true;
  struct Case {
    const char* what;
    std::string bytes;
    int width, height;
  };
  const Case kCases[] = {
      {"interlaced PNG",
       picture_test::PngBytes(picture_test::Gradient(700, 300, 255, 0, 0), interlaced), 700, 300},
      {"JPEG of 4000 x 3000",
       picture_test::JpegBytes(picture_test::Gradient(4000, 3000, 255, 0, 0)), 4000, 3000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    picture::Sample sample;
    std::string problem;
    ASSERT_TRUE(picture::ReadPicture(Put("it", c.bytes).c_str(), &sample, &problem)) << problem;
    EXPECT_EQ(sample.width, c.width);
    EXPECT_EQ(sample.height, c.height);
    const size_t columns = picture::kSampleSide;
    ASSERT_EQ(sample.pixels.size() % columns, 0u);
    EXPECT_GE(sample.pixels.size() / columns, 200u) << "rows sampled";
    for (size_t row = 0; row < sample.pixels.size(); row += columns) {
      EXPECT_LE(sample.pixels[row].red, 8);
      EXPECT_GE(sample.pixels[row + columns - 1].red, 247);
      for (size_t i = row + 1; i < row + columns; ++i) {
        ASSERT_GE(sample.pixels[i].red + 6, sample.pixels[i - 1].red) << "column " << i - row;
      }
    }
  }
}

TEST_F(Pictures, BadPicturesAreRefusedSayingWhy) {
  const Image photo = picture_test::Photo(200, 150, 7);
  const std::string png = picture_test::PngBytes(photo);
  const std::string jpeg = picture_test::JpegBytes(photo);
  std::string bad_crc = png;
  bad_crc[bad_crc.find("IDAT") + 10] ^= 0x55;  // in the data, so the chunk's CRC fails
  std::filesystem::create_directory(folder_ + "/folder");
  struct Case {
    const char* what;
    std::string name, bytes;  // bytes written to `name`, unless it is "folder" or "none"
    const char* problem;
  };
  const Case kCases[] = {
      {"text", "it", "color0 #000000\n", "is not a PNG or JPEG picture"},
      {"empty", "it", "", "is not a PNG or JPEG picture"},
      {"PNG cut in half", "it", png.substr(0, png.size() / 2), "the PNG picture is truncated"},
      {"PNG without its end", "it", png.substr(0, png.size() - 12), "the PNG picture is truncated"},
      {"PNG's signature alone", "it", png.substr(0, 8), "the PNG picture is truncated"},
      {"PNG with a bad CRC", "it", bad_crc, "is not a readable PNG picture: "},
      {"JPEG cut in half", "it", jpeg.substr(0, jpeg.size() / 2), "the JPEG picture is truncated"},
      {"JPEG without its end", "it", jpeg.substr(0, jpeg.size() - 2),
       "the JPEG picture is truncated"},
      {"JPEG's first marker alone", "it", jpeg.substr(0, 3), "the JPEG picture is truncated"},
      {"PNG of 0 x 0", "it", picture_test::PngHeaderOnly(0, 0),
       "is a PNG picture of 0 x 0 pixels, which has no colours to take"},
      {"PNG of 100000 x 0", "it", picture_test::PngHeaderOnly(100000, 0), "0 pixels"},
      {"JPEG of 0 x 0", "it", picture_test::JpegClaiming(0, 0), "a JPEG picture of no pixels"},
      {"PNG of 100000 x 100000", "it", picture_test::PngHeaderOnly(100000, 100000),
       "is 100000 x 100000 pixels, 10000 megapixels: pictures of up to 100 megapixels are read"},
      {"PNG one pixel over", "it", picture_test::PngHeaderOnly(10000, 10001),
       "100 megapixels are read"},
      {"JPEG of 65000 x 65000", "it", picture_test::JpegClaiming(65000, 65000),
       "is 65000 x 65000 pixels, 4225 megapixels"},
      {"a folder", "folder", "", "is not a regular file"},
      {"missing", "none", "", "cannot be opened: No such file or directory"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string path = folder_ + "/" + c.name;
    if (c.name == "it") Put(c.name, c.bytes);
    picture::Sample sample;
    std::string problem;
    EXPECT_FALSE(picture::ReadPicture(path.c_str(), &sample, &problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

// Exactly 100 megapixels is still read: the header says so, and the limit is not what
// refuses it (the picture itself is tiny, so the data ends early instead).
TEST_F(Pictures, TheLimitIsOneHundredMegapixelsExactly) {
  picture::Sample sample;
  std::string problem;
  EXPECT_FALSE(picture::ReadPicture(Put("it", picture_test::PngHeaderOnly(10000, 10000)).c_str(),
                                    &sample, &problem));
  EXPECT_EQ(problem.find("megapixels"), std::string::npos) << problem;
}

}  // namespace
