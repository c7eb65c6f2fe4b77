#include "BookTable.h"
