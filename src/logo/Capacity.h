#pragma once
// The logo slot's capacities and the choice among them from the radio buttons and the
// compressed frame's size L.
#include "LogoFormat.h"

#include <cstdint>
#include <string>

struct TCapacityChoice {
  bool Accepted;
  // Accepted: the capacity to use. Refused: the largest capacity the buttons allow, whose
  // limit the refusal message names.
  TCapacity Capacity;
};

// The checked states of rbauto, RB256 and rb160, tested in that order (rb128 is never read:
// with none of the three checked only "128K" is allowed). The smallest allowed capacity whose
// limit L is below is taken, so a frame of exactly a limit moves on to the next allowed
// capacity and always leaves at least one 0xFF byte behind it; it is refused only where no
// capacity is left.
TCapacityChoice ChooseCapacity(bool AutoChecked, bool Rb256Checked, bool Rb160Checked, std::int64_t L);

// "文件太大了，压缩后需要小于" + limit + "\r" + "现尺寸为" + L.
std::string TooLargeMessage(std::int64_t PayloadLimit, std::int64_t L);
