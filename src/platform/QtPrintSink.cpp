#include "QtPrintSink.h"
