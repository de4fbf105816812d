/*
 * Names a pugi type while including only project headers, not pugixml.hpp itself.
 */
#include "client/reader.h"

#include "foundation/xml_tree.h"

int childCount(pugi::xml_node node);
