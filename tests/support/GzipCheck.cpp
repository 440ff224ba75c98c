/*
 * Checks, inflates and makes gzip data with zlib. InflateAll walks a file member by member through
 * InflateMember, requiring the gzip magic bytes before each member and allowing only zero bytes
 * after the last. ZlibGzipTest runs it without keeping output, and ZlibGunzip keeps the members'
 * output joined.
 */
#include "GzipCheck.h"

#include <algorithm>
#include <zlib.h>

namespace {
// Inflates the member at In[At...]; At moves past it. False when it is damaged or cut short.
bool InflateMember(const TBytes& In, std::size_t& At, TBytes* Out) {
  z_stream Z{};
  // 16 + MAX_WBITS makes zlib read a gzip wrapper and check the CRC-32 and length in its trailer.
  if (inflateInit2(&Z, 16 + MAX_WBITS) != Z_OK) return false;
  Z.next_in = const_cast<Bytef*>(In.data() + At);
  Z.avail_in = static_cast<uInt>(In.size() - At);
  std::uint8_t Buffer[65536];
  int Rc = Z_OK;
  do {
    Z.next_out = Buffer;
    Z.avail_out = sizeof Buffer;
    // Inflates in 64 KiB pieces until zlib returns anything but Z_OK; input that runs out
    // mid-member gives Z_BUF_ERROR and so a failure.
    Rc = inflate(&Z, Z_NO_FLUSH);
    if (Out) Out->insert(Out->end(), Buffer, Buffer + (sizeof Buffer - Z.avail_out));
  } while (Rc == Z_OK);
  // zlib stops at the member's end, so the unread input tells where the next member starts.
  At = In.size() - Z.avail_in;
  inflateEnd(&Z);
  return Rc == Z_STREAM_END;
}

bool InflateAll(const TBytes& In, TBytes* Out) {
  if (In.size() < 2) return false;
  std::size_t At = 0;
  do {
    if (In.size() - At < 2 || In[At] != 0x1F || In[At + 1] != 0x8B) return false;
    if (!InflateMember(In, At, Out)) return false;
  } while (At < In.size() && In[At] != 0);
  return std::all_of(In.begin() + static_cast<std::ptrdiff_t>(At), In.end(), [](std::uint8_t B) { return B == 0; });
}
}  // namespace

bool ZlibGzipTest(const TBytes& File) { return InflateAll(File, nullptr); }

TBytes ZlibGunzip(const TBytes& File) {
  TBytes Out;
  return InflateAll(File, &Out) ? Out : TBytes{};
}

TBytes ZlibGzip(const TBytes& Data, int Level) {
  z_stream Z{};
  // Window bits of 16 + MAX_WBITS write a gzip header and trailer around the deflate data.
  deflateInit2(&Z, Level, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  TBytes Out(deflateBound(&Z, static_cast<uLong>(Data.size())) + 64);
  Z.next_in = const_cast<Bytef*>(Data.data());
  Z.avail_in = static_cast<uInt>(Data.size());
  Z.next_out = Out.data();
  Z.avail_out = static_cast<uInt>(Out.size());
  deflate(&Z, Z_FINISH);
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Out;
}
