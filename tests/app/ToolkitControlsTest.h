#pragma once
// A form of its own for the toolkit's controls, beside the program's window, and what a drop
// of files from the desktop looks like on each toolkit.
#include "AppTestSupport.h"

#include "Controls.h"
#include "Dialogs.h"

#include <memory>
#include <string>
#include <vector>

class ToolkitControlsTest : public WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    StartProgram();
    Form = std::make_unique<TForm>();
    Form->SetBounds(100, 100, 420, 300);
    Form->SetFont("宋体", 12);
  }
  void TearDown() override {
    Form.reset();
    WindowFixture::TearDown();
  }
  std::unique_ptr<TForm> Form;
};

// Full paths of files, with a space and Chinese characters in their names, as the form
// reports them on this system.
std::vector<std::string> DropPaths();
// Drops the files on the form through the toolkit's own way (a drop event, WM_DROPFILES).
void DropFiles(TForm& Form, const std::vector<std::string>& Paths);
