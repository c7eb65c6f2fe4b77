#include "RecordingPrintSink.h"
