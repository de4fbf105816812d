#pragma once

#include "client/reads.h"
