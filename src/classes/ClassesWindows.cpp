#include "ClassesWindows.h"

#include "shell/AppContext.h"
#include "shell/WindowRegistry.h"
#include "ui/Dialogs.h"

void registerClassesWindows(WindowRegistry&, AppContext&, Dialogs&) {}
