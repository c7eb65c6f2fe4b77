#pragma once
// Centres a window on the primary screen; the splash and most dialogs call it
// as they open.

class QWidget;

void CenterForm(QWidget* window);
