/*
 * Assembles zip archives in memory. Each entry gets a local header followed by its data, while its
 * central directory record is collected separately; all records are appended after the data,
 * followed by the end-of-central-directory record and the comment. The CRC and sizes come from the
 * real data and body; the entry's deltas, method override and local name are then applied, so
 * tests can corrupt one field at a time. Deflated bodies come from deflateRaw.
 */
#include "zip_builder.h"

#include <stdexcept>
#include <zlib.h>

namespace {

// Writes little-endian, the byte order zip uses; only the low 16 bits of v are written.
void put16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t v)
{
    // Writing the low half first keeps the 32-bit value little-endian.
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void putBytes(std::vector<uint8_t> &out, const std::string &s)
{
    out.insert(out.end(), s.begin(), s.end());
}

} // namespace

std::vector<uint8_t> deflateRaw(const std::vector<uint8_t> &data)
{
    z_stream zs{};
    // Negative window bits make zlib produce raw deflate data with no zlib header or trailer, the
    // form zip stores for method 8.
    if (deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound is the most the data can grow to, so a single Z_FINISH call can complete the
    // stream.
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(data.size())));
    zs.next_in = const_cast<Bytef *>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    // Trimmed to what was produced; deflateEnd runs before the check, so the stream is released
    // even when this throws.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

std::vector<uint8_t> buildZip(const std::vector<ZipItem> &entries, const std::string &comment)
{
    std::vector<uint8_t> out, central;
    for (const ZipItem &e : entries) {
        std::vector<uint8_t> body = e.deflate ? deflateRaw(e.data) : e.data;
        // The CRC always covers the uncompressed data, whatever method is written.
        uint32_t crc =
            static_cast<uint32_t>(crc32(0, e.data.data(), static_cast<uInt>(e.data.size())));
        // Deltas wrap as unsigned values, so −1 on a size of 0 gives 0xffffffff; both headers
        // receive the same value.
        crc += static_cast<uint32_t>(e.crcDelta);
        uint32_t size = static_cast<uint32_t>(e.data.size()) + static_cast<uint32_t>(e.sizeDelta);
        uint32_t csize =
            static_cast<uint32_t>(body.size()) + static_cast<uint32_t>(e.compressedDelta);
        // 0xffff means no override: 8 for a deflated body, 0 for a stored one.
        uint16_t method = e.method != 0xffff ? e.method : (e.deflate ? 8 : 0);
        // Offset of this entry's local header, which its central record points back to.
        uint32_t offset = static_cast<uint32_t>(out.size());
        // An empty localName keeps both headers agreeing on the name.
        const std::string &lname = e.localName.empty() ? e.name : e.localName;

        put32(out, 0x04034b50);
        // Version 20 is needed to extract, then come flags and method; the two zero fields are the
        // modification time and date.
        put16(out, 20);
        put16(out, e.flags);
        put16(out, method);
        put16(out, 0);
        put16(out, 0);
        put32(out, crc);
        put32(out, csize);
        put32(out, size);
        put16(out, static_cast<uint32_t>(lname.size()));
        // No extra field, so the data follows the name directly.
        put16(out, 0);
        putBytes(out, lname);
        out.insert(out.end(), body.begin(), body.end());

        put32(central, 0x02014b50);
        // Version made by, then version needed to extract; the zeros after the name length are the
        // extra, comment, disk number and internal attribute fields, and the 32-bit zero is the
        // external attributes.
        put16(central, 0x031e);
        put16(central, 20);
        put16(central, e.flags);
        put16(central, method);
        put16(central, 0);
        put16(central, 0);
        put32(central, crc);
        put32(central, csize);
        put32(central, size);
        put16(central, static_cast<uint32_t>(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        putBytes(central, e.name);
    }
    // The central directory starts where the last entry's data ends.
    uint32_t cdOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054b50);
    // Both disk numbers are 0 and both entry counts equal entries.size(), as in a single-disk
    // archive; with an empty comment this record is the archive's last 22 bytes.
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, cdOffset);
    put16(out, static_cast<uint32_t>(comment.size()));
    putBytes(out, comment);
    return out;
}
