#pragma once
// What a toolkit backend provides besides the member functions of Forms.h, Controls.h and
// Dialogs.h that it defines: the native halves of the shared code in Forms.cpp, Controls.cpp
// and Dialogs.cpp. Only the toolkit's own sources include this.
#include "Controls.h"
#include "Dialogs.h"

#include <string>
#include <vector>

// The program file's full path (the system backend's) and the default title made of it.
std::string DefaultApplicationTitle(const std::string& ExeName);

// Puts the focusable controls into this order for Tab.
void BackendApplyTabOrder(TForm& Form, const std::vector<TControl*>& Order);
// Shows the control's font colour (TControl::FontColor).
void BackendApplyFontColor(TControl& Control);
// A modal box owned by Owner (nullptr: the application).
int BackendMessageBox(TWindowHandle Owner, const std::string& Text, const std::string& Caption, unsigned Type);
// The platform's open dialog for Dialog; true with Dialog.FileName set when a file was chosen.
bool BackendOpenDialog(TOpenPictureDialog& Dialog, TForm* Owner);
// Opens an address with the desktop's handler (Operation null), or starts a program.
int BackendShellExecute(TWindowHandle Owner, const char* Operation, const std::string& File, const char* Parameters,
                        const char* Directory, int ShowCmd);
