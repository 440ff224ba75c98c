#pragma once
// What a toolkit backend provides for the controls besides the member functions of Controls.h
// that it defines. Only the toolkit's own sources include this.
class TControl;

// Shows the control's font colour (TControl::FontColor).
void BackendApplyFontColor(TControl& Control);
