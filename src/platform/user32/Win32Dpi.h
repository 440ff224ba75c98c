#pragma once
// The window is laid out in pixels at 96 dots per inch; the system's DPI scales them.

// Pixels at 96 dots per inch to the system's DPI and back.
int Scale(int Pixels);
int Unscale(int Pixels);
