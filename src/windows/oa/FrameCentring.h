#pragma once

class QWidget;

// Moves a work window's sub-window to the middle of the main frame's work area, as the OA
// windows open. Nothing happens outside the frame.
void centreInFrame(QWidget* window);
