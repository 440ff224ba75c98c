// The start-up benchmark's yardstick on Linux: a bare Qt window of the program's size that says
// "painted" on standard output after its first paint, as u830logo --log-first-paint does.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
class TBareWindow : public QWidget {
protected:
  void paintEvent(QPaintEvent* Event) override {
    QWidget::paintEvent(Event);
    if (FTold) return;
    FTold = true;
    QTimer::singleShot(0, this, [] {
      std::fputs("painted\n", stdout);
      std::fflush(stdout);
    });
  }

private:
  bool FTold = false;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  TBareWindow Window;
  Window.resize(799, 612);
  Window.setWindowTitle("bare window");
  Window.show();
  return App.exec();
}
