/*
 * Checks that the bundled libraries link and work. libjpeg encodes and then decodes a small image
 * in memory, libpng round-trips exact pixels through its simplified API, libzip writes and rereads
 * a deflated entry, and std::thread runs.
 */
#include <array>
#include <cstdio>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zip.h>

TEST(Toolchain, JpegRoundTrip) {
  // One mid-gray RGB row of 16 pixels at 3 bytes each, written for all 8 rows.
  std::vector<unsigned char> Row(16 * 3, 0x80);
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  jpeg_compress_struct C{};
  jpeg_error_mgr E{};
  C.err = jpeg_std_error(&E);
  jpeg_create_compress(&C);
  // jpeg_mem_dest allocates Buffer and sets Size when compression finishes; the buffer is freed
  // with free after decoding.
  jpeg_mem_dest(&C, &Buffer, &Size);
  C.image_width = 16;
  C.image_height = 8;
  C.input_components = 3;
  C.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the image fields must be set before it.
  jpeg_set_defaults(&C);
  jpeg_start_compress(&C, TRUE);
  while (C.next_scanline < C.image_height) {
    JSAMPROW R = Row.data();
    jpeg_write_scanlines(&C, &R, 1);
  }
  jpeg_finish_compress(&C);
  jpeg_destroy_compress(&C);

  jpeg_decompress_struct D{};
  D.err = jpeg_std_error(&E);
  jpeg_create_decompress(&D);
  jpeg_mem_src(&D, Buffer, Size);
  // Only the header is read, which shows that the encoder produced a valid JPEG of the right size.
  ASSERT_EQ(jpeg_read_header(&D, TRUE), JPEG_HEADER_OK);
  EXPECT_EQ(D.image_width, 16u);
  EXPECT_EQ(D.image_height, 8u);
  jpeg_destroy_decompress(&D);
  std::free(Buffer);
}

TEST(Toolchain, PngRoundTrip) {
  const std::array<unsigned char, 2 * 3 * 3> Rgb{1, 2, 3, 40, 50, 60, 255, 0, 128, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = 3;
  Image.height = 2;
  Image.format = PNG_FORMAT_RGB;
  png_alloc_size_t Size = 0;
  // The first call with a null buffer only measures: Size gets the encoded length, and the second
  // call writes into a vector of that size.
  ASSERT_TRUE(png_image_write_to_memory(&Image, nullptr, &Size, 0, Rgb.data(), 0, nullptr));
  std::vector<unsigned char> File(Size);
  ASSERT_TRUE(png_image_write_to_memory(&Image, File.data(), &Size, 0, Rgb.data(), 0, nullptr));
  png_image Read{};
  Read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&Read, File.data(), Size));
  // Set after the header is read so that the decoder returns RGB. PNG is lossless, so all 18 bytes
  // of 3 by 2 pixels must match exactly.
  Read.format = PNG_FORMAT_RGB;
  std::array<unsigned char, 2 * 3 * 3> Back{};
  ASSERT_TRUE(png_image_finish_read(&Read, nullptr, Back.data(), 0, nullptr));
  EXPECT_EQ(Back, Rgb);
}

TEST(Toolchain, ZipWritesAndReadsADeflatedEntry) {
  const char* Path = "toolchain_check.zip";
  // ZIP_EXCL makes zip_open fail on an existing file, so a leftover from an earlier run is removed
  // first.
  std::remove(Path);
  int Error = 0;
  zip_t* Archive = zip_open(Path, ZIP_CREATE | ZIP_EXCL, &Error);
  ASSERT_NE(Archive, nullptr);
  static const char Text[] = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
  // sizeof counts the terminating NUL too, and the stored size is checked against it.
  zip_source_t* Source = zip_source_buffer(Archive, Text, sizeof Text, 0);
  ASSERT_GE(zip_file_add(Archive, "a.txt", Source, ZIP_FL_ENC_UTF_8), 0);
  // Nothing reaches disk until zip_close writes the archive.
  ASSERT_EQ(zip_close(Archive), 0);
  Archive = zip_open(Path, ZIP_RDONLY, &Error);
  ASSERT_NE(Archive, nullptr);
  zip_stat_t St;
  ASSERT_EQ(zip_stat(Archive, "a.txt", 0, &St), 0);
  EXPECT_EQ(St.size, sizeof Text);
  EXPECT_EQ(St.comp_method, ZIP_CM_DEFLATE);
  // zip_discard closes the read-only archive without writing.
  zip_discard(Archive);
  std::remove(Path);
}

TEST(Toolchain, ThreadsRun) {
  int Value = 0;
  std::thread T([&] { Value = 3; });
  T.join();
  EXPECT_EQ(Value, 3);
}
