// Opening a file (InspectBytes) over any bytes: the file the owner opens may be a package, a
// logo image or a backup from anywhere, or none of them.
#include <cstddef>
#include <cstdint>

#include "Inspect.h"
#include "LogoFormat.h"
#include "fuzz_check.h"

// Runs InspectBytes once and checks that its answer holds together: a refusal must be EUnknownFile
// carrying the shared message prefix, and an accepted file must report its size, slots and install
// verdict consistently.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TInspection R;
  try {
    R = InspectBytes(Data, Size);
  } catch (const EUnknownFile& E) {
    FUZZ_CHECK(E.Message().starts_with(kUnknownFileMessage));
    return 0;
  }
  FUZZ_CHECK(R.FileSize == static_cast<std::int64_t>(Size));
  // The install verdict and an empty problem list must agree both ways.
  FUZZ_CHECK(R.WouldInstall == R.Problems.empty());
  if (R.Kind != TInspection::Package) FUZZ_CHECK(R.ImageSize == R.FileSize);
  if (R.Kind == TInspection::Backup) FUZZ_CHECK(R.WouldInstall && R.ImageSize > kLogoImageSize);
  FUZZ_CHECK(R.ImageSize <= kMaxInspectedFileSize);
  std::size_t Decoded = 0;
  std::int64_t Last = -1;
  for (const TSlotInfo& S : R.Slots) {
    // Offsets rise strictly, sit on the slot alignment and start inside the image; Last begins at
    // -1 so a first slot at offset 0 passes.
    FUZZ_CHECK(S.Offset > Last && S.Offset % kSlotAlignment == 0 && S.Offset < R.ImageSize);
    Last = S.Offset;
    FUZZ_CHECK(S.MemberSize >= 0 && S.MemberSize <= 0xFFFFFFFFll);
    FUZZ_CHECK(S.Decoded == (S.Picture != nullptr));
    if (S.Decoded) {
      ++Decoded;
      // A decoded slot's header and member both fit inside the image.
      FUZZ_CHECK(S.Offset + kLogoHeaderSize + S.MemberSize <= R.ImageSize);
      FUZZ_CHECK(S.Picture->Width() == 320 && S.Picture->Height() == 480 && S.Picture->PixelFormat() == pf24bit);
    } else {
      FUZZ_CHECK(!S.Problem.empty());
    }
  }
  FUZZ_CHECK(Decoded <= kMaxDecodedSlots);
  // An installable file starts with a decoded slot at offset 0.
  if (R.WouldInstall) FUZZ_CHECK(!R.Slots.empty() && R.Slots.front().Offset == 0 && R.Slots.front().Decoded);
  return 0;
}
