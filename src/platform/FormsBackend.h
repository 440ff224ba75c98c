#pragma once
// What a toolkit backend provides for the application and the form besides the member
// functions of Forms.h that it defines. Only the toolkit's own sources include this.
#include <string>
#include <vector>

class TForm;
class TControl;

// The default title made of the program file's full path: its file name up to the first dot.
std::string DefaultApplicationTitle(const std::string& ExeName);

// Puts the focusable controls into this order for Tab.
void BackendApplyTabOrder(TForm& Form, const std::vector<TControl*>& Order);
