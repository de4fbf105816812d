#include "client/reader.h"

#include <pugixml.hpp>
