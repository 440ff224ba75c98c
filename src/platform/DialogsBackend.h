#pragma once
// What a toolkit backend provides for the boxes and dialogs of Dialogs.h: the platform's own,
// which the shared code calls when no test seam answers. Only the toolkit's own sources
// include this.
#include <string>

class TForm;
class TOpenPictureDialog;
class TColorDialog;
struct TWindowHandleTag;

// A modal box owned by Owner (nullptr: the application).
int BackendMessageBox(TWindowHandleTag* Owner, const std::string& Text, const std::string& Caption, unsigned Type);
// The platform's open dialog for Dialog; true with Dialog.FileName set when a file was chosen.
bool BackendOpenDialog(TOpenPictureDialog& Dialog, TForm* Owner);
// The platform's colour dialog, starting at Dialog.Color; true with Dialog.Color set when a
// colour was chosen.
bool BackendColorDialog(TColorDialog& Dialog, TForm* Owner);
// Opens an address with the desktop's handler (Operation null), or starts a program.
int BackendShellExecute(TWindowHandleTag* Owner, const char* Operation, const std::string& File, const char* Parameters,
                        const char* Directory, int ShowCmd);
