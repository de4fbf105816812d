#pragma once

#include "foundation/clock.h"
#include "ui/screen.h"
