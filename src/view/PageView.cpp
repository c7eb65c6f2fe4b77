#include "PageView.h"
