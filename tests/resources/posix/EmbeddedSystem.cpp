// The resources' references on Linux: Qt's resource system holds the glyph, Debian's gzip
// inflates, glibc's iconv decodes GBK.
#include "embedded_test_support.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace u830::test {

std::string readEmbeddedGlyph() {
  QFile file(QStringLiteral(":/glyph/arrow.bmp"));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open :/glyph/arrow.bmp");
  const QByteArray data = file.readAll();
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// gzip -dc on exactly the member's bytes: it checks the CRC and the length in the trailer.
Inflated inflateWithReference(const std::string& member) {
  QProcess gzip;
  gzip.start(QStringLiteral(U830_GZIP_FILE), {QStringLiteral("-dc")});
  if (!gzip.waitForStarted()) return {false, 0, "gzip did not start"};
  gzip.write(member.data(), static_cast<qint64>(member.size()));
  gzip.closeWriteChannel();
  QByteArray out;
  while (gzip.state() != QProcess::NotRunning) {
    gzip.waitForReadyRead(10000);
    out += gzip.readAllStandardOutput();
  }
  out += gzip.readAllStandardOutput();
  const bool ok = gzip.exitStatus() == QProcess::NormalExit && gzip.exitCode() == 0;
  return {ok, static_cast<size_t>(out.size()), gzip.readAllStandardError().toStdString()};
}

std::string gbkToUtf8(const std::string& gbk) {
  using Handle = std::unique_ptr<void, decltype(&iconv_close)>;
  const Handle cd(iconv_open("UTF-8", "GBK"), &iconv_close);
  if (cd.get() == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no GBK");
  std::string in = gbk;
  std::string out(gbk.size() * 2 + 16, '\0');
  char* inp = in.data();
  size_t inLeft = in.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  if (iconv(cd.get(), &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
    throw std::runtime_error("not GBK at byte " + std::to_string(in.size() - inLeft) + " (errno " +
                             std::to_string(errno) + ")");
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace u830::test

namespace {
TEST(EmbeddedFiles, ResourceInitialiserIsLinkedFromTheStaticLibrary) {
  // Nothing here calls Q_INIT_RESOURCE: the files must be there all the same.
  EXPECT_TRUE(QFile::exists(":/FILE/LOGO_NEW"));
  EXPECT_TRUE(QFile::exists(":/glyph/arrow.bmp"));
}

// What the lookup names, Qt's resource system holds.
TEST(EmbeddedFiles, TheLookedUpPathsExistInQtsResources) {
  for (const char* name : {"MengHu", "logo_new", "Zip", "Supk"})
    EXPECT_TRUE(QFile::exists(QString::fromStdString(EmbeddedFilePath(name)))) << name;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(EmbeddedFilePath("version512"))));
}
}  // namespace
