// Saving a canvas as an indexed PNG with exactly the 16 palette colours.
#pragma once

#include <string>

#include "platform/graphics.h"

namespace platform {

bool SavePng(const Canvas& canvas, const std::string& path);

}  // namespace platform
