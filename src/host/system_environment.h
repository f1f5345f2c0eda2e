#pragma once
#include "records/environment.h"

// The process's own environment: the one place the door reads it.
const Environment& systemEnvironment();
