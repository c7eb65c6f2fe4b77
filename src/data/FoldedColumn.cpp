#include "FoldedColumn.h"
