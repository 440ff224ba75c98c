// The picture intake over bytes that nobody controls: the picture object reads them from
// memory, the run draws the picture into the 24-bit working bitmap, every row becomes
// RGB565 words as the raw frame would hold them, and the picture is fitted to the screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Graphics.h"

// Loads Data into Picture, then checks what the run relies on. A refusal through the
// platform's exceptions is a fine answer; anything else (a crash, a sanitizer report, an
// escaping exception of another kind, a broken invariant) is a fault.
void FuzzPictureIntake(TGraphic& Picture, const std::uint8_t* Data, std::size_t Size);
