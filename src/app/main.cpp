#include "Unit1.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  // The start-up benchmark's option: "painted" on standard output once the window has been
  // painted for the first time.
  const bool LogFirstPaint = argc > 1 && std::strcmp(argv[1], "--log-first-paint") == 0;
  TApplication App;
  // A main window that cannot be created is shown in an error box, and the program ends with
  // TApplication::kStartFailed.
  return App.Execute([LogFirstPaint] {
    Application->Initialize();
    Application->CreateForm(Form1);
    if (LogFirstPaint)
      Form1->OnFirstPaint = [](TObject*) {
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
      };
  });
}
