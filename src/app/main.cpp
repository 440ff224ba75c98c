#include "Unit1.h"

int main() {
  TApplication App;
  // A main window that cannot be created is shown in an error box, and the program ends with
  // TApplication::kStartFailed.
  return App.Execute([] {
    Application->Initialize();
    Application->CreateForm(Form1);
  });
}
