#include "backoffice/history_state.h"

#include "client/pos_reads.h"
#include "foundation/xml_tree.h"
