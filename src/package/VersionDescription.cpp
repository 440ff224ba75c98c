/*
 * Reads and rewrites the software version attribute of the version descriptions kept as embedded
 * resources. The value is found by plain text search, not by parsing XML. The restore description
 * is the 128K one with only that value swapped.
 */
#include "VersionDescription.h"

#include "Assembly.h"
#include "Classes.h"
#include "Exceptions.h"
#include "LogoFormat.h"

namespace {
constexpr std::string_view kAttribute = "<software version=\"";

std::string EmbeddedDescription(const std::string& Name) {
  TResourceStream Stream(Name, "file");
  return std::string(reinterpret_cast<const char*>(Stream.Memory()), static_cast<std::size_t>(Stream.Size()));
}
}  // namespace

std::optional<std::string> SoftwareVersionOf(std::string_view Description) {
  const std::size_t Start = Description.find(kAttribute);
  if (Start == std::string_view::npos) return std::nullopt;
  const std::size_t ValueAt = Start + kAttribute.size();
  const std::size_t End = Description.find('"', ValueAt);
  if (End == std::string_view::npos) return std::nullopt;
  return std::string(Description.substr(ValueAt, End - ValueAt));
}

std::string LabelOfSoftwareVersion(std::string_view Value) {
  if (Value == kRestoreSoftwareVersion) return std::string(kRestoreLabel);
  for (const TCapacity& C : {kCapacity128K, kCapacity160K, kCapacity256K})
    if (SoftwareVersionOf(EmbeddedDescription(VersionDescriptionName(C.PayloadLimit))) == Value)
      return std::string(C.Label);
  return "";
}

std::string RestoreVersionDescription() {
  const std::string Base = EmbeddedDescription(VersionDescriptionName(kCapacity128K.PayloadLimit));
  const std::optional<std::string> Value = SoftwareVersionOf(Base);
  if (!Value) throw Exception("程序自带的版本说明 version128 中没有软件版本");
  // Searched again for its position; the check above guarantees the attribute is present. Skipping
  // the old value's length keeps the closing quote and everything after it, so a 9-character value
  // is replaced by the 12-character restore value.
  const std::size_t At = Base.find(kAttribute) + kAttribute.size();
  return Base.substr(0, At) + std::string(kRestoreSoftwareVersion) + Base.substr(At + Value->size());
}
