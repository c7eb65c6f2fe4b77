#include "QtCommonDialog.h"
