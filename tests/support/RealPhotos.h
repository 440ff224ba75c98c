#pragma once
// Real photos that a Debian package ships (lomiri-wallpapers-16.04, installed by
// scripts/install-deps.sh), brought to the phone's 320 × 480 as a user would crop them.
#include "TestFiles.h"

#include <string>
#include <vector>

// The photos by file name, in /usr/share/backgrounds/; each is a camera photo of several
// megapixels, whose frame compresses to 55 to 175 KB.
const std::vector<std::string>& RealPhotoNames();
// A photo whose frame is denser than those (about 210 KB).
inline const std::string kDenseRealPhoto = "life_by_Aitzol_Berasategi.jpg";

// The photo scaled down by area averaging until it covers Width × Height, and its centre cut
// out: Width × Height pixels of R, G, B bytes, the top row first. Zoom 2 cuts the centre of a
// twice larger scaling, as a user who wants a detail of the photo would. Empty when the file cannot
// be read (the package is missing). The folder is looked up as /usr/share/backgrounds/ and,
// for the Windows build under Wine, as Z:/usr/share/backgrounds/.
TBytes LoadRealPhoto(const std::string& Name, int Zoom = 1, int Width = 320, int Height = 480);
