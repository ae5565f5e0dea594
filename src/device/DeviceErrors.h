#pragma once
#include "common/Exceptions.h"

// A failure of the serial port or of the device link itself.
KORVAN_DECLARE_ERROR(EDeviceError);
