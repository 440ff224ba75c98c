#pragma once
// The limit on a picture's size that every picture reader checks from the header alone.

// The longest side a picture may have: the row buffer of the frame writer holds this many
// pixels. Larger pictures are refused from their header, before any large allocation.
inline constexpr int kMaxPictureSide = 8196;

// Raises EInvalidGraphic with the Chinese size message when a side is larger than
// kMaxPictureSide.
void CheckPictureSize(long long Width, long long Height);
