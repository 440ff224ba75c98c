// The embedded data files, stored through Qt's resource system (resources/CMakeLists.txt).
#include "Classes.h"

#include "Exceptions.h"
#include "FileNames.h"

#include <QFile>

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
  QFile Resource(QString::fromStdString(Path));
  if (Path.empty() || !Resource.open(QIODevice::ReadOnly)) throw EResNotFound(ResName);
  const QByteArray Bytes = Resource.readAll();
  FData.assign(Bytes.begin(), Bytes.end());
}
