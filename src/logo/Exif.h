#pragma once
// The orientation a JPEG's EXIF data asks for: tag 0x0112 of the first image file directory
// in the APP1 "Exif" segment. A strict reader of our own: every offset and count is checked
// against the segment it lies in, so that any bytes give an answer and nothing is read outside.
#include <cstddef>
#include <cstdint>
#include <string>

// 1 to 8 as EXIF defines them (1: as stored; 2: mirrored left to right; 3: turned by 180;
// 4: mirrored top to bottom; 5: mirrored along the main diagonal; 6: to be turned 90 degrees
// clockwise; 7: mirrored along the other diagonal; 8: to be turned 90 degrees anticlockwise).
// 0 when there is none or it cannot be trusted: no JPEG start, no APP1 "Exif\0\0" segment
// before the picture data (the first one decides), a TIFF header that is neither "II" nor
// "MM" with 42, an offset or count outside the segment, a tag of another type or count, or a
// value outside 1 to 8. Data holds the file from its start; a prefix that holds the segments
// up to the EXIF one is enough.
int ExifOrientation(const std::uint8_t* Data, std::size_t Size);

// The bytes ExifOrientationOfFile reads from a file's start: room for the start marker, a
// JFIF segment and an EXIF segment of the largest size, which is where EXIF puts its segment.
inline constexpr std::size_t kExifHeadSize = 2 + 2 * (2 + 65535);

// ExifOrientation of the file's first kExifHeadSize bytes. 0 for a file that cannot be
// opened or read: the picture object that reads it reports that.
int ExifOrientationOfFile(const std::string& FileName);
