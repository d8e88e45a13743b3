// Dialog utilities shared by the main window and its panels: those of the
// host utility layer.
#pragma once

#include "app/host/DialogUtilities.h"
