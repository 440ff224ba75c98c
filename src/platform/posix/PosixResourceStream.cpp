// The embedded data files, stored through Qt's resource system (resources/CMakeLists.txt).
#include "Classes.h"

#include "Exceptions.h"
#include "FileNames.h"

#include <QFileInfo>
#include <QResource>

std::string EmbeddedFilePath(std::string_view Name) {
  // A separator would let the name climb out of the folder (Qt cleans "..").
  if (Name.empty() || Name.find_first_of("/\\") != std::string_view::npos) return {};
  // Only ASCII letters: a full Unicode upper-casing would turn "ß" into "SS" and so find a
  // different file than the name asked for.
  return ":/FILE/" + UpperCase(Name);
}

TResourceStream::TResourceStream(const std::string& ResName, const std::string& ResType) {
  if (UpperCase(ResType) != "FILE") throw EResNotFound(ResName);
  const std::string Path = EmbeddedFilePath(ResName);
  if (Path.empty()) throw EResNotFound(ResName);
  const QString Name = QString::fromStdString(Path);
  const QResource Resource(Name);
  if (!Resource.isValid() || QFileInfo(Name).isDir()) throw EResNotFound(ResName);
  if (Resource.compressionAlgorithm() == QResource::NoCompression) {
    // Copied straight out of the program's memory.
    const auto* Data = reinterpret_cast<const std::uint8_t*>(Resource.data());
    FData.assign(Data, Data + Resource.size());
    return;
  }
  const QByteArray Bytes = Resource.uncompressedData();
  FData.assign(Bytes.begin(), Bytes.end());
}
