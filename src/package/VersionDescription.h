#pragma once
// The software version in a version description ("version.xml"): line 3,
// `    <software version="VALUE"/>`. The capacity descriptions hold "     128k", "     160k" and
// "     256K"; a restore package's holds kRestoreSoftwareVersion.
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kRestoreSoftwareVersion = "     restore";
// What a restore package calls its capacity.
inline constexpr std::string_view kRestoreLabel = "restore";

// VALUE of the first `<software version="VALUE"` in Description; none when it holds no such
// attribute closed by a quote.
std::optional<std::string> SoftwareVersionOf(std::string_view Description);

// The capacity label for a software version: "128K", "160K" or "256K" where it is the value of
// the embedded description of that capacity, kRestoreLabel for kRestoreSoftwareVersion, ""
// for anything else.
std::string LabelOfSoftwareVersion(std::string_view Value);

// The embedded "version128" description with its software version value replaced by
// kRestoreSoftwareVersion; everything else stays byte for byte.
std::string RestoreVersionDescription();
