// The embedded data files, stored through Qt's resource system.
#include "Classes.h"

#include "Exceptions.h"
#include "FileNames.h"

#include <QFile>

// ResType must be FILE, and the name is looked up upper-cased under ":/FILE/". An empty name, one
// containing '/', or a resource that cannot be opened raises EResNotFound.
TResourceStream::TResourceStream(const std::string& ResName, const std::string& ResType) {
  if (UpperCase(ResType) != "FILE") throw EResNotFound(ResName);
  QFile Resource(QString::fromStdString(":/FILE/" + UpperCase(ResName)));
  if (ResName.empty() || ResName.find('/') != std::string::npos || !Resource.open(QIODevice::ReadOnly))
    throw EResNotFound(ResName);
  const QByteArray Bytes = Resource.readAll();
  FData.assign(Bytes.begin(), Bytes.end());
}
